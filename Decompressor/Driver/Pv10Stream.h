// The PV10 stream: a format header whose extension carries the zipped head
// definition, and frames of FAPs with optional replacement head elements.
// Both are lists of chunks {tag[4], uint32 length, data}, little-endian,
// without padding; nothing in them is trusted beyond the bytes present.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FapFrame.h"
#include "WinTypes.h"

constexpr FOURCC kFourCCPv10 = mmioFOURCC('P', 'V', '1', '0');
constexpr FOURCC kFourCCVidc = mmioFOURCC('v', 'i', 'd', 'c');

constexpr FOURCC kTagMono = mmioFOURCC('M', 'O', 'N', 'O');  // the zipped head package
constexpr FOURCC kTagCfps = mmioFOURCC('C', 'F', 'P', 'S');  // one frame of FAPs
constexpr FOURCC kTagBgbk = mmioFOURCC('B', 'G', 'B', 'K');  // background block, not drawn

constexpr size_t kStreamChunkHeaderSize = 8;
constexpr size_t kFormatHeaderSize = 40;

// The head elements a header's package or a frame may carry, in the order
// the decoder keeps their buffers.
enum HeadElement : int32_t {
    kElementMesh,  // binary face model
    kElementFace,  // face picture, 256 x 256
    kElementMask,  // face mask, 256 x 256
    kElementBackground,  // 256 x 256
    kElementTopTeeth,     // 64 x 16
    kElementBottomTeeth,  // 64 x 16
    kHeadElementCount,
};

constexpr FOURCC kHeadElementTags[kHeadElementCount] = {
    mmioFOURCC('M', 'E', 'S', 'H'), mmioFOURCC('F', 'T', 'X', 'J'),
    mmioFOURCC('M', 'S', 'K', 'J'), mmioFOURCC('B', 'G', 'R', 'J'),
    mmioFOURCC('T', 'T', 'T', 'J'), mmioFOURCC('B', 'T', 'T', 'J'),
};

// The element a tag names, or -1.
int32_t HeadElementOfTag(FOURCC tag);

struct StreamChunk {
    FOURCC tag;
    uint32_t length;
    const uint8_t* data;
};

// Walks a chunk list in place.
class StreamChunkReader {
public:
    enum Result {
        kChunk,    // `chunk` holds the next chunk
        kEnd,      // the list ended exactly at the end of the bytes
        kShort,    // 1 to 7 bytes are left over: too few for a chunk head
        kOverrun,  // the next chunk claims more bytes than remain
    };

    StreamChunkReader(const uint8_t* data, size_t size) : m_next(data), m_remaining(size) {}

    Result Next(StreamChunk& chunk);

private:
    const uint8_t* m_next;
    size_t m_remaining;
};

constexpr size_t kFapMaskSize = sizeof(FapMask);

// Reads a CFPS chunk: its mask and, in ascending FAP order, one int32 per
// present FAP. A FAP whose value lies beyond the chunk counts as absent (its
// mask bit is cleared). False, with nothing changed, for a chunk shorter
// than its mask: such a chunk carries no FAPs.
bool ReadFapFrameChunk(const uint8_t* data, size_t length, FapMask& mask, FapFrame& values);
