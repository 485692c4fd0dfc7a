/*
 * Builds a whole AVI file in memory, from the inside out. Each chunk's data is complete before
 * Chunk puts the tag and size in front, so no size has to be patched afterwards. EncodeAvi makes
 * the header lists first, then the movi data and its index side by side, and wraps them all in one
 * RIFF chunk. The frame rate and channel count must not be zero, as both end up as divisors.
 */
#include "AviFile.h"

#include <algorithm>

#include "LittleEndianBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kHasIndex = 0x10;
constexpr uint32_t kInterleaved = 0x100;
// A flag of an index entry, not of the main header, so it may share its value with kHasIndex.
constexpr uint32_t kKeyFrame = 0x10;
constexpr uint16_t kSoundBits = 16;

void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The cast keeps the bit pattern: 0xFFFFFFFF goes out as four FF bytes.
void U32(LittleEndianBytes& out, uint32_t v) {
    out.I32(static_cast<int32_t>(v));
}

// A RIFF chunk, padded to an even length.
Bytes Chunk(const std::string& tag, const Bytes& data) {
    LittleEndianBytes head;
    head.Raw(tag);
    U32(head, static_cast<uint32_t>(data.size()));
    Bytes out = head.Take();
    Append(out, data);
    // The size field leaves out the pad byte: 5 bytes of data give a size of 5 but a chunk of 8 +
    // 5 + 1 = 14 bytes.
    if (data.size() & 1) {
        out.push_back(0);
    }
    return out;
}

// The type is part of the chunk's data, so the list's size is 4 more than its body.
Bytes List(const std::string& type, const Bytes& body) {
    Bytes data(type.begin(), type.end());
    Append(data, body);
    return Chunk("LIST", data);
}

size_t Largest(const std::vector<Bytes>& pieces) {
    size_t largest = 0;
    for (const Bytes& piece : pieces) {
        largest = std::max(largest, piece.size());
    }
    return largest;
}

// strh: type, handler, flags, priority and language, initial frames, scale,
// rate, start, length, buffer size, quality, sample size, frame rectangle.
Bytes StreamHeader(const std::string& type, const std::string& handler, uint32_t scale, uint32_t rate,
                   uint32_t length, size_t bufferSize, uint32_t sampleSize, int32_t width, int32_t height) {
    LittleEndianBytes out;
    out.Raw(type);
    out.Raw(handler);
    // Rate divided by scale is the units per second. The third zero stands for initial frames, and
    // quality 0xFFFFFFFF asks for the default.
    for (uint32_t v : {0u, 0u, 0u, scale, rate, 0u, length, static_cast<uint32_t>(bufferSize), 0xFFFFFFFFu,
                       sampleSize}) {
        U32(out, v);
    }
    for (int32_t v : {0, 0, width, height}) {
        out.U16(static_cast<uint32_t>(v));
    }
    return out.Take();
}

Bytes SoundFormat(const AviStreams& s) {
    // Bytes of one sample over all channels: 2 for mono, 4 for stereo.
    const uint32_t block = s.soundChannels * kSoundBits / 8;
    LittleEndianBytes out;
    out.U16(1);  // PCM
    out.U16(s.soundChannels);
    U32(out, s.soundRate);
    U32(out, s.soundRate * block);
    out.U16(block);
    out.U16(kSoundBits);
    out.U16(0);  // no extra bytes
    return out.Take();
}

}  // namespace

std::vector<uint8_t> EncodeAvi(const AviStreams& s) {
    const auto frameCount = static_cast<uint32_t>(s.frames.size());
    const uint32_t block = s.soundChannels * kSoundBits / 8;
    size_t soundBytes = 0;
    for (const Bytes& piece : s.soundPieces) {
        soundBytes += piece.size();
    }

    LittleEndianBytes main;
    const uint32_t bytesPerSecond =
        static_cast<uint32_t>(Largest(s.frames)) * s.framesPerSecond + s.soundRate * block;
    // Microseconds per frame, cut to a whole number: 25 frames give 40000, 30 give 33333. The
    // exact rate stands in the video's strh. The 2 is the number of streams.
    for (uint32_t v : {1000000u / s.framesPerSecond, bytesPerSecond, 0u, kHasIndex | kInterleaved, frameCount,
                       0u, 2u, static_cast<uint32_t>(Largest(s.frames) + Largest(s.soundPieces)),
                       static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height), 0u, 0u, 0u, 0u}) {
        U32(main, v);
    }
    Bytes video = Chunk("strh", StreamHeader("vids", s.videoHandler, 1, s.framesPerSecond, frameCount,
                                             Largest(s.frames), 0, s.width, s.height));
    Append(video, Chunk("strf", s.videoFormat));
    // The handler must be four real zero bytes, or every later field would shift. Scale is block
    // and rate is bytes per second, so the length counts samples, not bytes.
    Bytes sound = Chunk("strh", StreamHeader("auds", std::string(4, '\0'), block, s.soundRate * block,
                                             static_cast<uint32_t>(soundBytes / block),
                                             Largest(s.soundPieces), block, 0, 0));
    Append(sound, Chunk("strf", SoundFormat(s)));
    Bytes header = Chunk("avih", main.Take());
    // The order numbers the streams: video is 0 and sound 1, which the ids 00dc and 01wb below
    // rely on.
    Append(header, List("strl", video));
    Append(header, List("strl", sound));

    // Offsets in the index count from the movi list's form type.
    Bytes movi;
    LittleEndianBytes index;
    auto add = [&](const char* id, const Bytes& data) {
        index.Raw(id);
        U32(index, kKeyFrame);
        // Taken before the chunk is appended, so it points at the chunk's own header. The first
        // entry is 4; after a chunk of 5 data bytes, 14 in all, the next is 18.
        U32(index, static_cast<uint32_t>(4 + movi.size()));
        U32(index, static_cast<uint32_t>(data.size()));
        Append(movi, Chunk(id, data));
    };
    for (size_t n = 0; n < s.frames.size(); ++n) {
        add("00dc", s.frames[n]);
        // Frames past the last sound piece stand alone.
        if (n < s.soundPieces.size()) {
            add("01wb", s.soundPieces[n]);
        }
    }
    Bytes body = {'A', 'V', 'I', ' '};
    Append(body, List("hdrl", header));
    Append(body, List("movi", movi));
    Append(body, Chunk("idx1", index.Take()));
    return Chunk("RIFF", body);
}
