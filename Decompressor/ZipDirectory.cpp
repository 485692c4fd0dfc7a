/*
 * Turns a ZIP archive in memory into a list of members whose data pointers point into the archive.
 * ReadZipDirectory searches backwards for the end record, takes the directory's place and entry
 * count from it, and reads the central headers in sequence; each leads through its local header to
 * the member's data. Sizes, method and CRC come from the central header, while the local header
 * settles where the data starts. The archive must lie in order: members, directory, end record.
 * One refused member empties the whole list.
 */
#include "ZipDirectory.h"

#include "ByteOrder.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;

constexpr size_t kEndSize = 22;
constexpr size_t kMaxCommentSize = 65535;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kNoCount16 = 0xFFFF;
constexpr uint32_t kNoValue32 = 0xFFFFFFFF;

// The end record sits in the last 22 + 65,535 bytes; the last signature
// whose comment fits inside the archive is taken. size when there is none.
size_t FindEndRecord(const uint8_t* archive, size_t size) {
    if (size < kEndSize) {
        return size;
    }
    // With 100 bytes the search runs from 78 down to 0; with 70,000 it runs from 69,978 down to
    // 4,443, the lowest place the longest comment allows.
    size_t lowest = size - kEndSize > kMaxCommentSize ? size - kEndSize - kMaxCommentSize : 0;
    // The condition compares before it subtracts, so the start is one too high, lowest itself is
    // still tried, and a lowest of 0 ends the loop without a read at a wrapped offset.
    for (size_t at = size - kEndSize + 1; at-- > lowest;) {
        if (LoadU32(archive + at) == kEndSignature &&
            at + kEndSize + LoadU16(archive + at + 20) <= size) {
            return at;
        }
    }
    return size;
}

// True when an extra-field block carries the ZIP64 field. A cut-off
// sub-field ends the walk: it cannot hold one.
bool HasZip64Extra(const uint8_t* extra, size_t length) {
    size_t at = 0;
    while (at + 4 <= length) {
        uint16_t id = LoadU16(extra + at);
        size_t fieldLength = LoadU16(extra + at + 2);
        if (id == kZip64ExtraId) {
            return true;
        }
        // A stated length past the end pushes at beyond length, and the loop condition stops the
        // walk before another read.
        at += 4 + fieldLength;
    }
    return false;
}

// Finds the member's data through its local header, which must lie with its
// data before the central directory and agree that nothing is encrypted or
// ZIP64.
bool LocateData(const uint8_t* archive, size_t membersEnd, uint32_t headerOffset,
                ZipMember& member) {
    // The unsigned subtraction is valid only once headerOffset is known not to exceed membersEnd,
    // so the order of the two tests matters.
    if (headerOffset > membersEnd || membersEnd - headerOffset < kLocalSize) {
        return false;
    }
    const uint8_t* local = archive + headerOffset;
    if (LoadU32(local) != kLocalSignature || (LoadU16(local + 6) & kFlagEncrypted) != 0 ||
        LoadU32(local + 18) == kNoValue32 || LoadU32(local + 22) == kNoValue32) {
        return false;
    }
    // The local header's own name and extra lengths place the data, as they may differ from the
    // central ones: a header at 0 with an 8-byte name and no extra field puts the data at 38.
    size_t nameLength = LoadU16(local + 26);
    size_t extraLength = LoadU16(local + 28);
    size_t dataOffset = headerOffset + kLocalSize + nameLength + extraLength;
    // dataOffset is tested first, which proves the extra field lies inside the archive before
    // HasZip64Extra reads it.
    if (dataOffset > membersEnd || membersEnd - dataOffset < member.compressedSize ||
        HasZip64Extra(local + kLocalSize + nameLength, extraLength)) {
        return false;
    }
    member.data = archive + dataOffset;
    return true;
}

// Reads the central header at `at` (inside [at, end)) and moves past it.
bool ReadCentralHeader(const uint8_t* archive, size_t& at, size_t end, size_t membersEnd,
                       ZipMember& member) {
    if (end - at < kCentralSize) {
        return false;
    }
    const uint8_t* header = archive + at;
    size_t nameLength = LoadU16(header + 28);
    size_t extraLength = LoadU16(header + 30);
    size_t commentLength = LoadU16(header + 32);
    if (LoadU32(header) != kCentralSignature ||
        end - at - kCentralSize < nameLength + extraLength + commentLength) {
        return false;
    }
    uint16_t flags = LoadU16(header + 8);
    member.method = LoadU16(header + 10);
    member.crc = LoadU32(header + 16);
    member.compressedSize = LoadU32(header + 20);
    member.size = LoadU32(header + 24);
    uint16_t startDisk = LoadU16(header + 34);
    uint32_t headerOffset = LoadU32(header + 42);
    const uint8_t* name = header + kCentralSize;
    member.directory = nameLength > 0 && name[nameLength - 1] == '/';
    at += kCentralSize + nameLength + extraLength + commentLength;

    if (startDisk != 0 || (flags & kFlagEncrypted) != 0 || member.compressedSize == kNoValue32 ||
        member.size == kNoValue32 || headerOffset == kNoValue32 ||
        HasZip64Extra(name + nameLength, extraLength)) {
        return false;
    }
    if (member.method != kZipMethodStored && member.method != kZipMethodDeflated) {
        return false;
    }
    // ExtractStored copies size bytes, while LocateData checks for compressedSize bytes, so the
    // two must agree.
    if (member.method == kZipMethodStored && member.compressedSize != member.size) {
        return false;
    }
    return LocateData(archive, membersEnd, headerOffset, member);
}

}  // namespace

bool ReadZipDirectory(const uint8_t* archive, size_t size, std::vector<ZipMember>& members) {
    members.clear();
    if (archive == nullptr) {
        return false;
    }
    size_t endAt = FindEndRecord(archive, size);
    if (endAt == size) {
        return false;
    }
    // A ZIP64 locator would end right where the end record starts; the first test keeps the
    // subtraction from wrapping.
    if (endAt >= kZip64LocatorSize &&
        LoadU32(archive + endAt - kZip64LocatorSize) == kZip64LocatorSignature) {
        return false;
    }
    const uint8_t* end = archive + endAt;
    uint16_t disk = LoadU16(end + 4);
    uint16_t directoryDisk = LoadU16(end + 6);
    uint16_t countOnDisk = LoadU16(end + 8);
    uint16_t count = LoadU16(end + 10);
    uint32_t directorySize = LoadU32(end + 12);
    uint32_t directoryOffset = LoadU32(end + 16);
    if (disk != 0 || directoryDisk != 0 || countOnDisk != count) {
        return false;  // one part of a multi-disk archive
    }
    if (count == kNoCount16 || directorySize == kNoValue32 || directoryOffset == kNoValue32) {
        return false;  // ZIP64
    }
    if (directoryOffset > endAt || endAt - directoryOffset < directorySize) {
        return false;
    }

    size_t at = directoryOffset;
    // The check above keeps this sum at or below endAt, so the directory cannot run into the end
    // record.
    size_t directoryEnd = static_cast<size_t>(directoryOffset) + directorySize;
    members.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        ZipMember member{};
        // directoryOffset is also the limit for member data, and each call moves at to the next
        // entry. A count of 0 skips the loop and gives true with no members.
        if (!ReadCentralHeader(archive, at, directoryEnd, directoryOffset, member)) {
            members.clear();
            return false;
        }
        members.push_back(member);
    }
    return true;
}
