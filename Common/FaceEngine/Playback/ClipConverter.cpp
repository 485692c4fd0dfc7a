/*
 * Averages a clip's PCM frames to mono and writes them as 16 kHz samples, either directly or
 * through libsoxr. Start must come before Convert: it works out the clip's length, the frame the
 * caller must move its source to and how many resampled samples to drop. Convert then takes one of
 * two paths: Copy pulls frames itself, while Resample asks soxr for output and soxr calls back
 * into SupplyFrames for input. Both paths read through Pull into one byte buffer and average with
 * Value. A failure while resampling sets m_failed, which IsReady reports from then on.
 */
#include "ClipConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

// The limits also protect later divisions: Start divides by the rate and Value by the channel
// count, so neither may be 0.
bool ClipConverter::Accepts(const WaveFormat& format) {
    const uint16_t bits = format.bitsPerSample;
    return format.formatTag == WAVE_FORMAT_PCM &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32) && format.channels >= 1 &&
           format.channels <= kMaxChannels && format.samplesPerSec >= kMinRate &&
           format.samplesPerSec <= kMaxRate;
}

uint32_t ClipConverter::FrameBytes(const WaveFormat& format) {
    return uint32_t{format.channels} * (format.bitsPerSample / 8);
}

// m_bytes can be sized from m_block because m_block is declared earlier, and members are
// initialised in declaration order. Failed allocations are not acted on here; they leave null
// pointers for IsReady to find.
ClipConverter::ClipConverter(const WaveFormat& format)
    : m_rate(format.samplesPerSec),
      m_channels(format.channels),
      m_sampleBytes(format.bitsPerSample / 8),
      m_block(FrameBytes(format)),
      m_bytes(new (std::nothrow) uint8_t[size_t{kChunkFrames} * m_block]) {
    if (m_rate == kOutputRate) {
        return;
    }
    m_frames.reset(new (std::nothrow) float[kChunkFrames]);
    m_out.reset(new (std::nothrow) float[kChunkFrames]);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    // With no I/O specification given, soxr takes and returns 32-bit floats, which is what
    // m_frames and m_out hold.
    m_resampler = soxr_create(m_rate, kOutputRate, 1, &error, nullptr, &quality, nullptr);
    if (error != nullptr) {
        soxr_delete(m_resampler);
        m_resampler = nullptr;
        return;
    }
    if (soxr_set_input_fn(m_resampler, &ClipConverter::SupplyFrames, this, kChunkFrames) !=
        nullptr) {
        soxr_delete(m_resampler);
        m_resampler = nullptr;
    }
}

ClipConverter::~ClipConverter() {
    soxr_delete(m_resampler);
}

bool ClipConverter::IsReady() const {
    return !m_failed && m_bytes &&
           (m_rate == kOutputRate || (m_frames && m_out && m_resampler != nullptr));
}

bool ClipConverter::Converts(const WaveFormat& format) const {
    return format.samplesPerSec == m_rate && format.channels == m_channels &&
           format.bitsPerSample / 8 == m_sampleBytes;
}

// The length is rounded up: 100 frames at 44,100 Hz span about 36.3 output samples and give 37. A
// return of 0 may also mean failure, so IsReady has to be asked afterwards.
uint64_t ClipConverter::Start(uint64_t frames, uint64_t position) {
    // Every output sample that starts within the data.
    m_length = (frames * kOutputRate + m_rate - 1) / m_rate;
    m_position = std::min(position, m_length);
    m_discard = 0;
    if (m_resampler == nullptr) {
        return m_position;  // a frame for each sample
    }
    // Afresh, keeping its filters (clearing forgets the input function).
    if (m_resamplerUsed && (soxr_clear(m_resampler) != nullptr ||
                            soxr_set_input_fn(m_resampler, &ClipConverter::SupplyFrames, this,
                                              kChunkFrames) != nullptr)) {
        m_failed = true;
        return 0;
    }
    m_resamplerUsed = true;
    // The resampler starts a little before the position, at a frame that
    // falls exactly on an output sample (a multiple of `step`), and the
    // samples up to the position are dropped: they then sound as if the clip
    // had been converted from its start.
    const uint64_t step = m_rate / std::gcd(m_rate, kOutputRate);
    // At 44,100 Hz `step` is 441 frames, or 160 output samples. For position 1,000 the lead is
    // 520, which gives frame 1,433, lowered to 1,323; that frame is output sample 480, so 520
    // samples are dropped.
    const uint64_t lead = m_position > kLeadSamples ? m_position - kLeadSamples : 0;
    uint64_t frame = lead * m_rate / kOutputRate;
    frame -= frame % step;
    m_discard = m_position - frame * kOutputRate / m_rate;
    return frame;
}

int64_t ClipConverter::Convert(uint32_t samples, int16_t* out, const FrameSource& source) {
    // m_position never passes m_length, so the subtraction cannot wrap; at the clip's end it
    // leaves 0 samples.
    samples = static_cast<uint32_t>(std::min<uint64_t>(samples, m_length - m_position));
    const int64_t written =
        m_resampler == nullptr ? Copy(samples, out, source) : Resample(samples, out, source);
    if (written > 0) {
        m_position += static_cast<uint64_t>(written);
    }
    return written;
}

int32_t ClipConverter::Value(const uint8_t* frame) const {
    int64_t sum = 0;
    for (uint16_t channel = 0; channel < m_channels; ++channel) {
        const uint8_t* s = frame + size_t{channel} * m_sampleBytes;
        switch (m_sampleBytes) {
            case 1:
                // 8-bit samples are unsigned around 0x80: 0 becomes -32768 and 255 becomes 32512,
                // on the same scale as the wider formats.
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
    // The average of 16-bit values fits 16 bits again, so the cast in Copy loses nothing.
    return static_cast<int32_t>(sum / m_channels);
}

int64_t ClipConverter::Pull(const FrameSource& source, uint32_t frames) {
    const int64_t read = source(m_bytes.get(), std::min(frames, kChunkFrames));
    // A failed read's -1 is the smaller value and passes through unchanged.
    return std::min<int64_t>(read, frames);
}

int64_t ClipConverter::Copy(uint32_t samples, int16_t* out, const FrameSource& source) {
    uint32_t written = 0;
    while (written < samples) {
        const int64_t read = Pull(source, samples - written);
        if (read < 0) {
            return -1;
        }
        if (read == 0) {
            // Convert then adds `written` to m_position, which makes Ended true: from position 100
            // with 30 samples written, both become 130.
            m_length = m_position + written;  // the data ended short: so does the clip
            break;
        }
        for (int64_t f = 0; f < read; ++f) {
            out[written++] = static_cast<int16_t>(Value(m_bytes.get() + f * m_block));
        }
    }
    return written;
}

// Runs inside soxr_output, so m_source must be set, as Resample does around its loop. At the end
// of the data it returns 0 with a non-null pointer, which soxr takes as the end of input and not
// as a failure.
size_t ClipConverter::SupplyFrames(void* converter, const void** data, size_t requested) {
    auto* self = static_cast<ClipConverter*>(converter);
    const int64_t read = self->Pull(
        *self->m_source, static_cast<uint32_t>(std::min<size_t>(requested, kChunkFrames)));
    if (read < 0) {
        self->m_sourceFailed = true;
        *data = nullptr;  // the resampler's sign of a failed input
        return 0;
    }
    for (int64_t f = 0; f < read; ++f) {
        self->m_frames[f] =
            static_cast<float>(self->Value(self->m_bytes.get() + f * self->m_block)) / 32768.0f;
    }
    *data = self->m_frames.get();
    return static_cast<size_t>(read);
}

int64_t ClipConverter::Resample(uint32_t samples, int16_t* out, const FrameSource& source) {
    m_source = &source;
    m_sourceFailed = false;
    uint32_t written = 0;
    bool ended = false;
    while (!ended && (m_discard > 0 || written < samples)) {
        // Samples to drop and samples to keep are asked for in separate calls, so `got` cannot
        // exceed m_discard.
        const uint64_t wanted = m_discard > 0 ? m_discard : samples - written;
        const size_t got =
            soxr_output(m_resampler, m_out.get(), std::min<uint64_t>(wanted, kChunkFrames));
        if (m_sourceFailed || soxr_error(m_resampler) != nullptr) {
            m_source = nullptr;
            m_failed = true;
            return -1;
        }
        ended = got == 0;  // the data and the filter's tail are used up
        if (m_discard > 0) {
            m_discard -= got;
            continue;
        }
        for (size_t i = 0; i < got; ++i) {
            const long value = std::lround(static_cast<double>(m_out[i]) * 32768.0);
            // The filter can overshoot, and even 1.0 scales to 32768, one more than 16 bits hold;
            // without the clamp the cast would wrap a loud peak to the opposite sign.
            out[written++] = static_cast<int16_t>(std::clamp<long>(value, -32768, 32767));
        }
    }
    m_source = nullptr;
    // The resampler may end a sample or so short of the clip's length.
    if (ended) {
        // Silence fills the rest, so the full count is returned and Convert can still bring
        // m_position up to the clip's length.
        std::fill(out + written, out + samples, int16_t{0});
        written = samples;
    }
    return written;
}
