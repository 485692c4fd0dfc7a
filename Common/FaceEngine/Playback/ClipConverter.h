// Turns the PCM frames of a sound clip, of any rate, channel count and
// sample width a wave may have, into samples of the speech's format (16 kHz,
// one channel, 16 bits), so that a clip mixes into the speech as it sounds.
//
// Channels are averaged. At a faster rate each output sample is the average
// of the frames within half a sample of it; at a slower one it lies on the
// line between the two frames around it. Positions count output samples
// from the start of the clip's data, so a clip read in pieces converts as if
// read whole.
#pragma once

#include <cstdint>

#include "WaveFile.h"

class ClipConverter {
public:
    static constexpr uint32_t kOutputRate = 16000;
    // Rates a clip may have, and its most channels.
    static constexpr uint32_t kMinRate = 1000;
    static constexpr uint32_t kMaxRate = 384000;
    static constexpr uint16_t kMaxChannels = 8;

    // PCM of 8 (unsigned), 16, 24 or 32 bits, 1 to kMaxChannels channels, a
    // rate within the limits, and a block alignment and byte rate that agree
    // with them.
    static bool Accepts(const WaveFormat& format);

    // `format` must be one Accepts takes.
    explicit ClipConverter(const WaveFormat& format);

    // Goes to output sample `position`; the frames before the one it needs
    // first, which the caller skips in the data.
    uint64_t Start(uint64_t position);
    // Frames of data the next `samples` output samples need.
    uint64_t FramesFor(uint32_t samples) const;
    // Converts the next output samples from `frames` whole frames of data
    // (the ones after those already given), at most `samples` of them; the
    // number written to `out`. With `last` no data follows them: the last
    // samples take what there is instead of waiting for more.
    uint32_t Convert(const uint8_t* data, uint64_t frames, bool last, uint32_t samples,
                     int16_t* out);

private:
    bool Averages() const;
    // The frame at or before output sample `position`.
    uint64_t FrameOf(uint64_t position) const { return position * m_rate / kOutputRate; }
    // The first frame at or after half-sample `half` (output sample half / 2).
    uint64_t FrameFromHalf(uint64_t half) const {
        return (half * m_rate + 2 * kOutputRate - 1) / (2 * kOutputRate);
    }
    // The frame's channels averaged, at 16 bits.
    int32_t Value(const uint8_t* frame) const;
    uint32_t Average(const uint8_t* data, uint64_t frames, bool last, uint32_t samples,
                     int16_t* out);
    uint32_t Interpolate(const uint8_t* data, uint64_t frames, bool last, uint32_t samples,
                         int16_t* out);

    uint32_t m_rate;
    uint16_t m_channels;
    uint16_t m_sampleBytes;
    uint16_t m_block;
    uint64_t m_position = 0;  // the next output sample
    uint64_t m_frame = 0;     // the next frame of data
    int32_t m_before = 0;     // the two frames before m_frame, when interpolating
    int32_t m_after = 0;
};
