/*
 * Unpacks the members of an in-memory ZIP archive one after another into a single growing buffer.
 * Extract has ReadZipDirectory check and list the members, holds the sum of their stated sizes
 * against the cap, then copies or inflates each one at m_outputLength, the end of the bytes
 * written so far. A member's CRC is checked as soon as it is appended, and the first failure ends
 * the run. The buffer and its capacity outlive a call, so a second Extract reuses the room.
 */
#include "MemoryUnzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ZipDirectory.h"

namespace {

// Negative window bits make zlib read raw deflate data with a 32 KiB window; ZIP members have no
// zlib header or trailer.
constexpr int kRawDeflateWindowBits = -15;

}  // namespace

MemoryUnzip::MemoryUnzip(const uint8_t* source, int32_t size)
    : m_source(source),
      m_sourceSize(size),
      m_output(static_cast<uint8_t*>(std::malloc(kGrowStep))) {
    // When malloc fails, the capacity stays 0 and m_output null; a later realloc of null then acts
    // as the first allocation.
    if (m_output != nullptr) {
        m_outputCapacity = kGrowStep;
    }
}

MemoryUnzip::~MemoryUnzip() {
    std::free(m_output);
}

int32_t MemoryUnzip::GrowOutput() {
    if (m_outputCapacity > kMaxOutput - kGrowStep) {
        return 0;
    }
    // A failed realloc leaves the old block alive, so m_output is replaced only after success.
    void* grown = std::realloc(m_output, m_outputCapacity + kGrowStep);
    if (grown == nullptr) {
        return 0;
    }
    m_output = static_cast<uint8_t*>(grown);
    m_outputCapacity += kGrowStep;
    return 1;
}

int32_t MemoryUnzip::GrowOutputForMembers() {
    // Doubles the capacity, 64 KiB to 128 KiB to 256 KiB, up to the cap; at the cap, grown equals
    // the capacity and the call gives 0.
    uint64_t grown = static_cast<uint64_t>(m_outputCapacity) + std::max(kGrowStep, m_outputCapacity);
    grown = std::min<uint64_t>(grown, kMaxOutput);
    if (grown <= m_outputCapacity) {
        return 0;
    }
    void* moved = std::realloc(m_output, grown);
    if (moved == nullptr) {
        return 0;
    }
    m_output = static_cast<uint8_t*>(moved);
    m_outputCapacity = static_cast<uint32_t>(grown);
    return 1;
}

int32_t MemoryUnzip::Extract() {
    m_outputLength = 0;
    if (m_source == nullptr || m_sourceSize <= 0) {
        return 0;
    }
    std::vector<ZipMember> members;
    try {
        if (!ReadZipDirectory(m_source, static_cast<size_t>(m_sourceSize), members)) {
            return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }

    // Checked before anything is inflated; inflating holds each member to
    // its stated size, so the cap holds throughout.
    uint64_t total = 0;
    for (const ZipMember& member : members) {
        if (!member.directory) {
            total += member.size;
        }
    }
    if (total > kMaxOutput) {
        return 0;
    }

    // One z_stream serves all members and is reset for each. From here on inflateEnd has to run on
    // every path, which is why the loop below breaks on failure instead of returning.
    z_stream stream{};
    if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK) {
        return 0;
    }
    int32_t ok = 1;
    for (const ZipMember& member : members) {
        if (member.directory) {
            continue;
        }
        ok = member.method == kZipMethodStored ? ExtractStored(member)
                                               : ExtractDeflated(stream, member);
        if (!ok) {
            break;
        }
    }
    inflateEnd(&stream);
    return ok;
}

int32_t MemoryUnzip::ExtractStored(const ZipMember& member) {
    // One growth may not be enough: 300,000 bytes in a fresh 65,536-byte buffer take three, to
    // 131,072, 262,144 and 524,288.
    while (m_outputCapacity - m_outputLength < member.size) {
        if (!GrowOutputForMembers()) {
            return 0;
        }
    }
    uint32_t start = m_outputLength;
    // An empty member may meet a null m_output, which memcpy must not be given.
    if (member.size > 0) {
        std::memcpy(m_output + m_outputLength, member.data, member.size);
    }
    m_outputLength += member.size;
    return CheckCrc(start, member);
}

int32_t MemoryUnzip::ExtractDeflated(z_stream_s& stream, const ZipMember& member) {
    if (inflateReset(&stream) != Z_OK) {
        return 0;
    }
    stream.next_in = const_cast<Bytef*>(member.data);
    stream.avail_in = member.compressedSize;
    const uint32_t start = m_outputLength;
    uint32_t remaining = member.size;
    uint8_t noRoom;  // inflate's target, given no room, while there is no buffer
    for (;;) {
        if (remaining > 0 && m_outputLength == m_outputCapacity && !GrowOutputForMembers()) {
            return 0;
        }
        // Never more room than the stated size: a member that would inflate
        // to more stops here instead of growing the output.
        uint32_t room = std::min(m_outputCapacity - m_outputLength, remaining);
        stream.next_out = m_output != nullptr ? m_output + m_outputLength : &noRoom;
        stream.avail_out = room;
        // Called even with no room: an empty member, or one that has just reached its stated size,
        // may still have its end-of-block code to read before Z_STREAM_END comes.
        int result = inflate(&stream, Z_NO_FLUSH);
        uint32_t produced = room - stream.avail_out;
        m_outputLength += produced;
        remaining -= produced;
        if (result == Z_STREAM_END) {
            break;
        }
        // Z_OK made progress; anything else (Z_BUF_ERROR: out of input or of
        // stated size, Z_DATA_ERROR, ...) ends the member.
        if (result != Z_OK) {
            return 0;
        }
    }
    // Input left over means the stream ended before compressedSize bytes; a remainder means it
    // gave fewer than size bytes.
    if (stream.avail_in != 0 || remaining != 0) {
        return 0;
    }
    return CheckCrc(start, member);
}

int32_t MemoryUnzip::CheckCrc(uint32_t start, const ZipMember& member) const {
    uint32_t length = m_outputLength - start;
    uLong crc = crc32(0L, Z_NULL, 0);
    if (length > 0) {
        crc = crc32(crc, m_output + start, length);
    }
    return crc == member.crc ? 1 : 0;
}
