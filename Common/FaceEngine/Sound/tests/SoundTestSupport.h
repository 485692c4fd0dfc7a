// What the sound tests share: wave files made by sox or byte by byte, and
// the device output they are looked for in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DiskAudio.h"
#include "WaveFormatEx.h"

namespace soundtest {

// The speech format of show playback.
inline const WAVEFORMATEX kPreviewFormat = Pcm(1, 16000, 16);

inline void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

struct Chunk {
    std::string id;
    std::vector<uint8_t> bytes;
};

// A RIFF file of the form type and chunks given, each chunk padded to even.
inline std::vector<uint8_t> Riff(const std::string& formType, const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> body(formType.begin(), formType.end());
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        PutLe(body, static_cast<uint32_t>(c.bytes.size()), 4);
        body.insert(body.end(), c.bytes.begin(), c.bytes.end());
        if (c.bytes.size() & 1) {
            body.push_back(0);
        }
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutLe(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The 16 bytes of a PCM format.
inline std::vector<uint8_t> FormatBytes(const WAVEFORMATEX& f) {
    std::vector<uint8_t> b;
    PutLe(b, f.wFormatTag, 2);
    PutLe(b, f.nChannels, 2);
    PutLe(b, f.nSamplesPerSec, 4);
    PutLe(b, f.nAvgBytesPerSec, 4);
    PutLe(b, f.nBlockAlign, 2);
    PutLe(b, f.wBitsPerSample, 2);
    return b;
}

inline std::vector<uint8_t> Wave(const WAVEFORMATEX& f, const std::vector<uint8_t>& data) {
    return Riff("WAVE", {{"fmt ", FormatBytes(f)}, {"data", data}});
}

// 16-bit samples 1, 2, ... that are never 0, so each byte's place shows,
// then `zeros` samples of silence: the stream stops at its duration by the
// wall clock, and a device running late must not cut the sound.
inline std::vector<uint8_t> RampData(uint32_t samples, uint32_t zeros = 0) {
    std::vector<uint8_t> b;
    for (uint32_t i = 0; i < samples; ++i) {
        PutLe(b, i % 30000 + 1, 2);
    }
    b.resize(b.size() + size_t{zeros} * 2, 0);
    return b;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool HaveSox() {
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

// The data bytes of a wave in the 44-byte layout sox writes for PCM.
inline std::vector<uint8_t> DataOf(const std::vector<uint8_t>& wave) {
    for (size_t i = 12; i + 8 <= wave.size();) {
        uint32_t size = wave[i + 4] | wave[i + 5] << 8 | wave[i + 6] << 16 |
                        static_cast<uint32_t>(wave[i + 7]) << 24;
        if (std::equal(wave.begin() + static_cast<std::ptrdiff_t>(i),
                       wave.begin() + static_cast<std::ptrdiff_t>(i) + 4, "data")) {
            size = std::min<uint32_t>(size, static_cast<uint32_t>(wave.size() - i - 8));
            return {wave.begin() + static_cast<std::ptrdiff_t>(i) + 8,
                    wave.begin() + static_cast<std::ptrdiff_t>(i + 8 + size)};
        }
        i += 8 + size + (size & 1);
    }
    return {};
}

// Where `data` was played in `output`: every place it starts, checking that
// the output holds nothing but silence and whole copies of it. Copies are
// found by their first byte that is not silence, so data may start and end
// with silence of its own.
inline std::vector<size_t> FindPlays(const std::vector<uint8_t>& output,
                                     const std::vector<uint8_t>& data, uint8_t silence) {
    std::vector<size_t> plays;
    auto isSound = [silence](uint8_t b) { return b != silence; };
    auto lead = std::find_if(data.begin(), data.end(), isSound);
    if (lead == data.end()) {
        ADD_FAILURE() << "the data is all silence";
        return plays;
    }
    auto tail = std::find_if(data.rbegin(), data.rend(), isSound).base();
    size_t leadAt = static_cast<size_t>(lead - data.begin());
    size_t soundBytes = static_cast<size_t>(tail - lead);
    size_t at = 0;
    for (;;) {
        auto next = std::find_if(output.begin() + static_cast<std::ptrdiff_t>(at), output.end(),
                                 isSound);
        if (next == output.end()) {
            return plays;
        }
        size_t found = static_cast<size_t>(next - output.begin());
        if (found < leadAt || found + soundBytes > output.size() ||
            !std::equal(lead, tail, next)) {
            auto differ = std::mismatch(lead, tail, next, output.end());
            ADD_FAILURE() << "sound at byte " << found << " that is no whole copy of the data: "
                          << "it differs from byte " << (differ.first - lead) << " of "
                          << soundBytes;
            return plays;
        }
        plays.push_back(found - leadAt);
        at = found + soundBytes;
    }
}

}  // namespace soundtest
