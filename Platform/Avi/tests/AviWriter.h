// Writes small AVI files for tests: one video stream whose strf chunk is the
// given format, each frame a 00dc chunk, and an idx1 pointing at them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ByteOrder.h"

namespace avitest {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& out, uint16_t v) {
    uint8_t b[2];
    StoreU16(b, v);
    out.insert(out.end(), b, b + 2);
}

inline void PutU32(Bytes& out, uint32_t v) {
    uint8_t b[4];
    StoreU32(b, v);
    out.insert(out.end(), b, b + 4);
}

inline void PutTag(Bytes& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

inline void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// A RIFF chunk with its pad byte.
inline Bytes RiffChunk(const char* tag, const Bytes& data) {
    Bytes out;
    PutTag(out, tag);
    PutU32(out, static_cast<uint32_t>(data.size()));
    Append(out, data);
    if (data.size() & 1) {
        out.push_back(0);
    }
    return out;
}

inline Bytes List(const char* type, const Bytes& body) {
    Bytes data;
    PutTag(data, type);
    Append(data, body);
    return RiffChunk("LIST", data);
}

// One idx1 entry.
inline void PutIndexEntry(Bytes& idx1, const char* id, uint32_t offset, uint32_t size) {
    PutTag(idx1, id);
    PutU32(idx1, 0x10);  // key frame
    PutU32(idx1, offset);
    PutU32(idx1, size);
}

// The file; `extraIndex` entries are appended to idx1 as they stand.
inline Bytes VideoAvi(const Bytes& format, const std::vector<Bytes>& frames, const char* handler,
                      bool index = true, const Bytes& extraIndex = {}) {
    uint32_t width = format.size() >= 12 ? LoadU32(&format[4]) : 0;
    uint32_t height = format.size() >= 12 ? LoadU32(&format[8]) : 0;
    Bytes avih;
    for (uint32_t v : {40000u, 0u, 0u, index ? 0x10u : 0u, static_cast<uint32_t>(frames.size()),
                       0u, 1u, 0u, width, height, 0u, 0u, 0u, 0u}) {
        PutU32(avih, v);
    }
    Bytes strh;
    PutTag(strh, "vids");
    PutTag(strh, handler);
    // flags, priority and language, initial frames, scale, rate, start,
    // length, buffer size, quality, sample size
    for (uint32_t v : {0u, 0u, 0u, 1u, 25u, 0u, static_cast<uint32_t>(frames.size()), 0u, 0u, 0u}) {
        PutU32(strh, v);
    }
    for (uint16_t v : {uint16_t{0}, uint16_t{0}, static_cast<uint16_t>(width),
                       static_cast<uint16_t>(height)}) {
        PutU16(strh, v);
    }
    Bytes strl = RiffChunk("strh", strh);
    Append(strl, RiffChunk("strf", format));
    Bytes hdrl = RiffChunk("avih", avih);
    Append(hdrl, List("strl", strl));

    Bytes movi, idx1;
    for (const Bytes& frame : frames) {
        // Offsets count from the movi form type.
        PutIndexEntry(idx1, "00dc", static_cast<uint32_t>(4 + movi.size()),
                      static_cast<uint32_t>(frame.size()));
        Append(movi, RiffChunk("00dc", frame));
    }
    Append(idx1, extraIndex);
    Bytes body;
    PutTag(body, "AVI ");
    Append(body, List("hdrl", hdrl));
    Append(body, List("movi", movi));
    if (index) {
        Append(body, RiffChunk("idx1", idx1));
    }
    return RiffChunk("RIFF", body);
}

}  // namespace avitest
