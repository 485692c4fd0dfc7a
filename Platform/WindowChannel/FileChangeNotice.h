// The record by which a program outside the suite reports a file it changed:
// 268 bytes, little-endian: the path (260 bytes, NUL-terminated), the file's
// type (int32) and the refresh-only flag (int32; non-zero re-reads the file's
// row, zero adds the file or re-reads its row). Every sender writes this
// layout, so it never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr size_t kFileChangeNoticeSize = 268;
inline constexpr size_t kFileChangeNoticePathSize = 260;
// The file types a notice may name: 0 project, 1 head definition pack,
// 2 head animation pack.
inline constexpr int32_t kFileChangeNoticeTypeCount = 3;

struct FileChangeNotice {
    std::string path;
    int32_t type = 0;
    int32_t refreshOnly = 0;
};

// The notice in `data`, or nothing when the record is not one: another size,
// a path that is empty, not absolute or not terminated within its 260 bytes,
// or a type outside 0..2.
std::optional<FileChangeNotice> ReadFileChangeNotice(std::span<const uint8_t> data);

// The record of a notice, as a sender writes it (the path cut to 259 bytes).
std::string WriteFileChangeNotice(const FileChangeNotice& notice);
