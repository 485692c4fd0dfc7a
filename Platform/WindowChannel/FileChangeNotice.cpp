/*
 * Converts between a file change notice and its fixed-size record. Reading validates the record
 * before returning a notice; writing does not check the path's form or the type, so it can produce
 * a record that reading refuses.
 */
#include "FileChangeNotice.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"

std::optional<FileChangeNotice> ReadFileChangeNotice(std::span<const uint8_t> data) {
    if (data.size() != kFileChangeNoticeSize) return std::nullopt;
    // The search stops at the path field's end, so a zero byte in the type or flag cannot pass for
    // the terminator.
    const void* end = std::memchr(data.data(), 0, kFileChangeNoticePathSize);
    if (end == nullptr) return std::nullopt;
    FileChangeNotice notice;
    notice.path.assign(reinterpret_cast<const char*>(data.data()),
                       static_cast<const uint8_t*>(end) - data.data());
    notice.type = static_cast<int32_t>(LoadU32(data.data() + kFileChangeNoticePathSize));
    notice.refreshOnly = static_cast<int32_t>(LoadU32(data.data() + kFileChangeNoticePathSize + 4));
    if (notice.path.empty() || notice.path[0] != '/') return std::nullopt;
    if (notice.type < 0 || notice.type >= kFileChangeNoticeTypeCount) return std::nullopt;
    return notice;
}

std::string WriteFileChangeNotice(const FileChangeNotice& notice) {
    std::string record(kFileChangeNoticeSize, '\0');
    // The record starts zeroed and one byte is kept back: a path of 300 bytes is cut to 259 and
    // still ends in a NUL.
    const size_t length = std::min(notice.path.size(), kFileChangeNoticePathSize - 1);
    std::memcpy(record.data(), notice.path.data(), length);
    auto* bytes = reinterpret_cast<uint8_t*>(record.data());
    StoreU32(bytes + kFileChangeNoticePathSize, static_cast<uint32_t>(notice.type));
    StoreU32(bytes + kFileChangeNoticePathSize + 4, static_cast<uint32_t>(notice.refreshOnly));
    return record;
}
