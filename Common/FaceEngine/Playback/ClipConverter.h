// Turns the PCM frames of a sound clip, of any rate, channel count and
// sample width a wave may have, into samples of the speech's format (16 kHz,
// one channel, 16 bits), so that a clip mixes into the speech as it sounds.
//
// Channels are averaged. A clip at another rate goes through libsoxr's
// band-limited resampler: what lies above 8 kHz is filtered out, not folded
// down onto lower tones. Positions count output samples from the start of
// the clip's data; the converter pulls the frames it needs from the caller,
// so a clip read in pieces converts as if read whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "WaveFile.h"

struct soxr;

class ClipConverter {
public:
    static constexpr uint32_t kOutputRate = 16000;
    // Rates a clip may have, and its most channels.
    static constexpr uint32_t kMinRate = 1000;
    static constexpr uint32_t kMaxRate = 384000;
    static constexpr uint16_t kMaxChannels = 8;
    // Most frames pulled from the caller at once.
    static constexpr uint32_t kChunkFrames = 4096;
    // Output samples the resampler runs before a position it is started at,
    // so that its filter has the sound before it: more than half its length.
    static constexpr uint32_t kLeadSamples = 480;

    // Reads up to `frames` whole frames of the clip's data, the ones after
    // those already read, into `data`: the number read, 0 at the data's
    // end, -1 when a read fails.
    using FrameSource = std::function<int64_t(uint8_t* data, uint32_t frames)>;

    // PCM of 8 (unsigned), 16, 24 or 32 bits, 1 to kMaxChannels channels and
    // a rate within the limits. The byte rate and block alignment of the
    // header are not looked at: they follow from these.
    static bool Accepts(const WaveFormat& format);
    // Bytes of one frame: the channels times the bytes of a sample.
    static uint32_t FrameBytes(const WaveFormat& format);

    // `format` must be one Accepts takes.
    explicit ClipConverter(const WaveFormat& format);
    ~ClipConverter();

    ClipConverter(const ClipConverter&) = delete;
    ClipConverter& operator=(const ClipConverter&) = delete;

    // false when the resampler or the buffers could not be made, or the
    // resampler failed: such a converter is not used again.
    bool IsReady() const;

    // Whether it converts clips of this format (one Accepts takes).
    bool Converts(const WaveFormat& format) const;

    // Starts a read of a clip whose data holds `frames` whole frames at
    // output sample `position` (at most the clip's length); the frame of the
    // data the source must start at. A converter serves read after read;
    // IsReady says whether it could start.
    uint64_t Start(uint64_t frames, uint64_t position);
    // Writes the next output samples to `out`, at most `samples` of them and
    // fewer only at the clip's end, pulling frames from `source`. The number
    // written, or -1 when the source or the resampler failed.
    int64_t Convert(uint32_t samples, int16_t* out, const FrameSource& source);
    // Every output sample of the clip has been written.
    bool Ended() const { return m_position >= m_length; }

private:
    // The frame's channels averaged, at 16 bits.
    int32_t Value(const uint8_t* frame) const;
    // Pulls up to `frames` frames from `source` into m_bytes; as the source.
    int64_t Pull(const FrameSource& source, uint32_t frames);
    int64_t Copy(uint32_t samples, int16_t* out, const FrameSource& source);
    int64_t Resample(uint32_t samples, int16_t* out, const FrameSource& source);
    // The resampler's input function.
    static size_t SupplyFrames(void* converter, const void** data, size_t requested);

    uint32_t m_rate;
    uint16_t m_channels;
    uint16_t m_sampleBytes;
    uint32_t m_block;
    uint64_t m_length = 0;    // output samples of the whole clip
    uint64_t m_position = 0;  // the next output sample

    std::unique_ptr<uint8_t[]> m_bytes;     // kChunkFrames frames as read
    std::unique_ptr<float[]> m_frames;      // the same, mono, for the resampler
    std::unique_ptr<float[]> m_out;         // kChunkFrames resampled samples
    soxr* m_resampler = nullptr;            // only at another rate than kOutputRate
    uint64_t m_discard = 0;                 // resampled samples before the position
    const FrameSource* m_source = nullptr;  // while Convert runs
    bool m_sourceFailed = false;
    bool m_resamplerUsed = false;  // since it was made or last cleared
    bool m_failed = false;
};
