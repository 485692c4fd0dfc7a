// A bounds-checked reader of a PKZIP archive held in memory: the end record,
// the central directory and each member's local header.
//
// No field is trusted: every offset and size must stay inside the archive,
// and whatever this reader does not extract (several disks, ZIP64,
// encryption, methods other than stored and deflated) refuses the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t kZipMethodStored = 0;
constexpr uint16_t kZipMethodDeflated = 8;

// One member as the central directory states it.
struct ZipMember {
    const uint8_t* data;  // the member's compressed bytes, inside the archive
    uint32_t compressedSize;
    uint32_t size;
    uint32_t crc;
    uint16_t method;
    bool directory;  // a name ending in "/": holds no bytes to extract
};

// The members in central-directory order, or false (members emptied) when
// the archive is damaged or uses anything listed above. May throw
// std::bad_alloc.
bool ReadZipDirectory(const uint8_t* archive, size_t size, std::vector<ZipMember>& members);
