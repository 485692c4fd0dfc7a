#include "ClipConverter.h"

bool ClipConverter::Accepts(const WaveFormat& format) {
    const uint16_t bits = format.bitsPerSample;
    if (format.formatTag != WAVE_FORMAT_PCM || (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        format.channels < 1 || format.channels > kMaxChannels || format.samplesPerSec < kMinRate ||
        format.samplesPerSec > kMaxRate) {
        return false;
    }
    const uint32_t block = uint32_t{format.channels} * (bits / 8);
    return format.blockAlign == block && format.avgBytesPerSec == format.samplesPerSec * block;
}

ClipConverter::ClipConverter(const WaveFormat& format)
    : m_rate(format.samplesPerSec),
      m_channels(format.channels),
      m_sampleBytes(format.bitsPerSample / 8),
      m_block(format.blockAlign) {}

bool ClipConverter::Averages() const {
    return m_rate >= kOutputRate;
}

uint64_t ClipConverter::Start(uint64_t position) {
    m_position = position;
    m_frame = Averages() ? (position == 0 ? 0 : FrameFromHalf(2 * position - 1)) : FrameOf(position);
    m_before = 0;
    m_after = 0;
    return m_frame;
}

uint64_t ClipConverter::FramesFor(uint32_t samples) const {
    if (samples == 0) {
        return 0;
    }
    // Averaging takes the frames up to half a sample after the last one;
    // interpolating, the frame after the last one as well.
    const uint64_t last = m_position + samples - 1;
    const uint64_t end = Averages() ? FrameFromHalf(2 * last + 1) : FrameOf(last) + 2;
    return end > m_frame ? end - m_frame : 0;
}

uint32_t ClipConverter::Convert(const uint8_t* data, uint64_t frames, bool last, uint32_t samples,
                                int16_t* out) {
    return Averages() ? Average(data, frames, last, samples, out)
                      : Interpolate(data, frames, last, samples, out);
}

int32_t ClipConverter::Value(const uint8_t* frame) const {
    int64_t sum = 0;
    for (uint16_t channel = 0; channel < m_channels; ++channel) {
        const uint8_t* s = frame + size_t{channel} * m_sampleBytes;
        switch (m_sampleBytes) {
            case 1:
                sum += (int32_t{s[0]} - 0x80) * 256;
                break;
            case 2:
                sum += static_cast<int16_t>(s[0] | s[1] << 8);
                break;
            case 3:
                sum += static_cast<int16_t>(s[1] | s[2] << 8);  // the top 16 of 24 bits
                break;
            default:
                sum += static_cast<int16_t>(s[2] | s[3] << 8);
                break;
        }
    }
    return static_cast<int32_t>(sum / m_channels);
}

uint32_t ClipConverter::Average(const uint8_t* data, uint64_t frames, bool last, uint32_t samples,
                                int16_t* out) {
    const uint64_t first = m_frame;
    uint32_t written = 0;
    for (; written < samples; ++written) {
        uint64_t end = FrameFromHalf(2 * m_position + 1);
        if (end - first > frames) {
            if (!last || m_frame - first == frames) {
                break;
            }
            end = first + frames;  // the data's last frames
        }
        // At a rate of 16 kHz or more every sample has a frame of its own.
        int64_t sum = 0;
        for (uint64_t f = m_frame; f < end; ++f) {
            sum += Value(data + (f - first) * m_block);
        }
        out[written] = static_cast<int16_t>(sum / static_cast<int64_t>(end - m_frame));
        m_frame = end;
        ++m_position;
    }
    return written;
}

uint32_t ClipConverter::Interpolate(const uint8_t* data, uint64_t frames, bool last,
                                    uint32_t samples, int16_t* out) {
    const uint64_t first = m_frame;
    uint32_t written = 0;
    for (; written < samples; ++written) {
        const uint64_t frame = FrameOf(m_position);
        // The frame at or before the sample and the one after it.
        for (; m_frame <= frame + 1; ++m_frame) {
            const bool given = m_frame - first < frames;
            if (!given && (!last || m_frame == frame)) {
                return written;
            }
            m_before = m_after;
            if (given) {
                m_after = Value(data + (m_frame - first) * m_block);
            }  // past the data's end its last frame stays
        }
        const int64_t into = static_cast<int64_t>(m_position * m_rate - frame * kOutputRate);
        out[written] = static_cast<int16_t>(m_before + (m_after - m_before) * into / kOutputRate);
        ++m_position;
    }
    return written;
}
