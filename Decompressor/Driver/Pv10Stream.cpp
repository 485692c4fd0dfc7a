/*
 * Looks up head elements by tag, walks chunk lists in place and unpacks FAP frames. The reader
 * checks a chunk against the bytes left before it hands out a pointer into the caller's data, so
 * that data must outlive the chunks. After kShort or kOverrun it has not moved, and another call
 * gives the same result.
 */
#include "Pv10Stream.h"

#include <cstring>

#include "ByteOrder.h"

int32_t HeadElementOfTag(FOURCC tag) {
    for (int32_t element = 0; element < kHeadElementCount; ++element) {
        if (kHeadElementTags[element] == tag) {
            return element;
        }
    }
    return -1;
}

StreamChunkReader::Result StreamChunkReader::Next(StreamChunk& chunk) {
    if (m_remaining == 0) {
        return kEnd;
    }
    if (m_remaining < kStreamChunkHeaderSize) {
        return kShort;
    }
    uint32_t length = LoadU32(m_next + 4);
    // The subtraction cannot wrap, as at least 8 bytes remain here; with 20 left, a length of 12
    // passes and 13 is kOverrun.
    if (length > m_remaining - kStreamChunkHeaderSize) {
        return kOverrun;
    }
    chunk.tag = LoadU32(m_next);
    chunk.length = length;
    chunk.data = m_next + kStreamChunkHeaderSize;
    m_next += kStreamChunkHeaderSize + length;
    m_remaining -= kStreamChunkHeaderSize + length;
    return kChunk;
}

bool ReadFapFrameChunk(const uint8_t* data, size_t length, FapMask& mask, FapFrame& values) {
    if (length < kFapMaskSize) {
        return false;
    }
    std::memcpy(mask.bytes, data, kFapMaskSize);
    values.fill(0);
    const uint8_t* next = data + kFapMaskSize;
    size_t remaining = length - kFapMaskSize;
    for (int entry = 0; entry < kFapCount; ++entry) {
        if (!mask.IsPresent(entry)) {
            continue;
        }
        if (remaining < 4) {
            // Values are packed without gaps for absent FAPs. Once fewer than 4 bytes remain,
            // every later present FAP loses its bit too: 9 bytes for three set bits give two
            // values and one cleared bit.
            mask.bytes[entry / 8] &= static_cast<uint8_t>(~(1u << (entry % 8)));
            continue;
        }
        values[entry] = static_cast<int32_t>(LoadU32(next));
        next += 4;
        remaining -= 4;
    }
    return true;
}
