// A growing byte string of little-endian values, for the binary files the
// generator writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class LittleEndianBytes {
public:
    void U16(uint32_t v) {
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void I32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        U16(u & 0xFFFF);
        U16(u >> 16);
    }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        I32(static_cast<int32_t>(u));
    }
    // The characters of s, without a terminating NUL.
    void Raw(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};
