/*
 * Serialises cue lists into track elements and samples into a WAVE file. Each track is a cue
 * count, a tag and then the cues, little-endian and without padding. Cues are written in the order
 * given, with no sorting or range check, so that is up to the caller.
 */
#include "ShowTracks.h"

#include "LittleEndianBytes.h"

namespace {

constexpr int32_t kCueTrackTag = 14;  // viseme, expression and motion tracks
constexpr int32_t kListTrackTag = 0;  // action and sound-clip tracks
constexpr uint16_t kActionBackground = 1;

}  // namespace

// A cue takes 2 + 3 * 4 = 14 bytes, so two cues make a track of 8 + 28 = 36 bytes.
std::vector<uint8_t> EncodeVisemeTrack(const std::vector<VisemeCueSpec>& cues) {
    LittleEndianBytes b;
    b.I32(static_cast<int32_t>(cues.size()));
    b.I32(kCueTrackTag);
    for (const VisemeCueSpec& c : cues) {
        b.U16(c.viseme);
        b.I32(c.start);
        b.I32(c.end);
        b.I32(c.value);
    }
    return b.Take();
}

std::vector<uint8_t> EncodeExpressionTrack(const std::vector<ExpressionCueSpec>& cues) {
    LittleEndianBytes b;
    b.I32(static_cast<int32_t>(cues.size()));
    b.I32(kCueTrackTag);
    for (const ExpressionCueSpec& c : cues) {
        b.U16(c.expression);
        b.I32(c.start);
        b.I32(c.end);
        b.I32(c.intensity);
    }
    return b.Take();
}

std::vector<uint8_t> EncodeMotionTrack(const std::vector<MotionCueSpec>& cues) {
    LittleEndianBytes b;
    b.I32(static_cast<int32_t>(cues.size()));
    b.I32(kCueTrackTag);
    for (const MotionCueSpec& c : cues) {
        // The casts keep the bit pattern of negative angles: -5 is written as 0xFFFB.
        b.U16(static_cast<uint16_t>(c.pitch));
        b.U16(static_cast<uint16_t>(c.yaw));
        b.U16(static_cast<uint16_t>(c.roll));
        b.I32(c.start);
        b.I32(c.end);
    }
    return b.Take();
}

// Cues vary in length here: 12 fixed bytes, then the name and its NUL. The name "Sea" has length 4
// and makes a cue of 16 bytes.
std::vector<uint8_t> EncodeActionTrack(const std::vector<BackgroundCueSpec>& cues) {
    LittleEndianBytes b;
    b.I32(static_cast<int32_t>(cues.size()));
    b.I32(kListTrackTag);
    for (const BackgroundCueSpec& c : cues) {
        b.I32(c.start);
        b.I32(c.end);
        b.U16(kActionBackground);
        b.U16(static_cast<uint32_t>(c.name.size() + 1));  // the length counts the NUL
        b.Raw(c.name);
        // Built with a count, since the literal "\0" would convert to an empty string.
        b.Raw(std::string(1, '\0'));
    }
    return b.Take();
}

std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int32_t sampleRate) {
    const int32_t dataBytes = static_cast<int32_t>(samples.size() * 2);
    LittleEndianBytes b;
    b.Raw("RIFF");
    // The RIFF size leaves out its own 8 bytes of the 44-byte header. For 100 samples dataBytes is
    // 200, this field 236 and the file 244 bytes.
    b.I32(36 + dataBytes);
    b.Raw("WAVE");
    b.Raw("fmt ");
    b.I32(16);
    b.U16(1);  // PCM
    b.U16(1);  // mono
    b.I32(sampleRate);
    // Bytes per second, then the 2 bytes of one sample frame; both follow from mono 16-bit samples
    // and must change with them.
    b.I32(sampleRate * 2);
    b.U16(2);
    b.U16(16);
    b.Raw("data");
    b.I32(dataBytes);
    for (int16_t s : samples) {
        b.U16(static_cast<uint16_t>(s));
    }
    return b.Take();
}
