// Writing the generator's output files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to path; false when the file cannot be written in full.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

inline bool WriteFileBytes(const std::string& path, const std::string& text) {
    return WriteFileBytes(path, text.data(), text.size());
}
