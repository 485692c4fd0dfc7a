/*
 * Builds the archive in one pass over the members. Each is deflated first, so its sizes and
 * checksum are known when its local header is written, while a matching directory entry collects
 * in a second buffer. The directory and the end record follow the last member. If one member fails
 * to deflate, the whole archive is given up.
 */
#include "ZipArchive.h"

#include <zlib.h>

#include "LittleEndianBytes.h"

namespace {

// Written little-endian, each signature starts with the bytes "PK"; the local header's are 50 4B
// 03 04.
constexpr uint32_t kLocalHeader = 0x04034B50;
constexpr uint32_t kDirectoryEntry = 0x02014B50;
constexpr uint32_t kDirectoryEnd = 0x06054B50;
constexpr uint32_t kVersion = 20;  // 2.0: deflate
constexpr uint32_t kDeflated = 8;

// Raw deflate, as a ZIP member holds it; false when zlib fails.
bool Deflate(const std::vector<uint8_t>& data, std::vector<uint8_t>& packed) {
    z_stream stream{};
    // Negative window bits make zlib leave out its own header and checksum, which a ZIP member
    // must not contain.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // deflateBound gives the largest possible result, so a single call with Z_FINISH is enough and
    // anything but Z_STREAM_END is a failure.
    packed.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // Cuts the buffer from the bound to the bytes really produced; it has to precede deflateEnd,
    // which ends the stream's use.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return done;
}

// The fields that a local header and a directory entry share, from the
// version needed to the name's length, then the extra field's length.
void SharedFields(LittleEndianBytes& out, uint32_t crc, size_t packed, size_t size, size_t nameLength) {
    // These fields take 26 bytes, which with the signature makes a local header of 30 bytes before
    // the name.
    out.U16(kVersion);
    out.U16(0);  // flags
    out.U16(kDeflated);
    // One 32-bit zero fills both 16-bit fields; with no clock time in it, equal members give equal
    // archives.
    out.I32(0);  // time and date
    out.I32(static_cast<int32_t>(crc));
    out.I32(static_cast<int32_t>(packed));
    out.I32(static_cast<int32_t>(size));
    out.U16(static_cast<uint32_t>(nameLength));
    out.U16(0);
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

std::vector<uint8_t> ZipArchive(const std::vector<ZipMember>& members) {
    std::vector<uint8_t> archive;
    std::vector<uint8_t> directory;
    for (const auto& [name, data] : members) {
        std::vector<uint8_t> packed;
        if (!Deflate(data, packed)) {
            return {};
        }
        // The checksum covers the unpacked data, not the deflated bytes.
        const auto crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
        LittleEndianBytes local;
        local.I32(static_cast<int32_t>(kLocalHeader));
        SharedFields(local, crc, packed.size(), data.size(), name.size());
        local.Raw(name);

        LittleEndianBytes entry;
        entry.I32(static_cast<int32_t>(kDirectoryEntry));
        entry.U16(kVersion);  // made by
        SharedFields(entry, crc, packed.size(), data.size(), name.size());
        entry.U16(0);  // comment length
        entry.U16(0);  // disk
        entry.U16(0);  // internal attributes
        entry.I32(0);  // external attributes
        // The offset of this member's local header, so it must be read before the header is
        // appended. The first member gets 0; after a member named "head" with 100 packed bytes,
        // the next gets 30 + 4 + 100 = 134.
        entry.I32(static_cast<int32_t>(archive.size()));
        entry.Raw(name);

        Append(archive, local.Take());
        Append(archive, packed);
        Append(directory, entry.Take());
    }
    LittleEndianBytes end;
    end.I32(static_cast<int32_t>(kDirectoryEnd));
    end.U16(0);  // this disk
    end.U16(0);  // the directory's disk
    // Entries on this disk, then in all; the same number, as there is one disk.
    end.U16(static_cast<uint32_t>(members.size()));
    end.U16(static_cast<uint32_t>(members.size()));
    end.I32(static_cast<int32_t>(directory.size()));
    // The directory's offset, which is the archive's size as long as the directory has not yet
    // been appended.
    end.I32(static_cast<int32_t>(archive.size()));
    end.U16(0);  // comment length
    Append(archive, directory);
    Append(archive, end.Take());
    return archive;
}
