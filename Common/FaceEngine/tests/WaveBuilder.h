// Small RIFF WAVE files built byte by byte for the show data and media queue
// tests, so odd formats and broken files are easy to make.
#pragma once

#include <cstdint>
#include <vector>

// The defaults describe a valid wave. A value of -1 has MakeWave derive the field, while zero or
// more is written as given, even when it contradicts the other fields.
struct WaveSpec {
    uint16_t formatTag = 1;  // PCM
    uint16_t channels = 1;
    uint32_t rate = 16000;
    uint16_t bits = 16;
    int64_t bytesPerSecond = -1;  // -1: rate x block
    int32_t blockAlign = -1;      // -1: channels x bits / 8
    bool withData = true;
};

// Low byte first; `bytes` must not exceed 4, the width of `v`.
inline void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

inline std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    for (int16_t s : samples) {
        // The cast keeps the bit pattern of negative samples: -2 is written as FE FF.
        PutLe(b, static_cast<uint16_t>(s), 2);
    }
    return b;
}

inline std::vector<uint8_t> MakeWave(const WaveSpec& spec, const std::vector<uint8_t>& data) {
    uint16_t frame = static_cast<uint16_t>(spec.channels * spec.bits / 8);
    uint16_t block = spec.blockAlign >= 0 ? static_cast<uint16_t>(spec.blockAlign) : frame;
    // Derived from `frame`, so a chosen blockAlign does not change it: the default spec gives
    // 16000 x 2 = 32000.
    uint32_t perSecond = spec.bytesPerSecond >= 0 ? static_cast<uint32_t>(spec.bytesPerSecond)
                                                  : spec.rate * frame;
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutLe(body, 16, 4);
    PutLe(body, spec.formatTag, 2);
    PutLe(body, spec.channels, 2);
    PutLe(body, spec.rate, 4);
    PutLe(body, perSecond, 4);
    PutLe(body, block, 2);
    PutLe(body, spec.bits, 2);
    // Without data the file ends after the format chunk, and the RIFF size shrinks to match.
    if (spec.withData) {
        body.insert(body.end(), {'d', 'a', 't', 'a'});
        PutLe(body, static_cast<uint32_t>(data.size()), 4);
        body.insert(body.end(), data.begin(), data.end());
        // The pad byte counts in the RIFF size but not in the data size.
        if (data.size() & 1) {
            body.push_back(0);
        }
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutLe(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
