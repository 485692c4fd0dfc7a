// What turning a show's sound clip into the speech's 16 kHz mono costs
// against the clip's length: a 10 s chirp read through the media queue in
// the 40 ms steps of show playback, at the speech's own rate (a copy, the
// floor) and at the rates clips come in; and a 100 ms clip looping through
// the same 10 s, which starts the conversion afresh a hundred times. The
// counter "clip_s_per_s" is seconds of clip converted per second of work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MediaQueue.h"

namespace {

constexpr int32_t kSpanMs = 10000;
constexpr int32_t kStepMs = 40;

void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A folder of the benchmark's own, removed at exit.
const std::string& Folder() {
    static const struct Holder {
        std::string path;
        Holder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "pvclipbenchXXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) {
                path = pattern;
            }
        }
        ~Holder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } holder;
    return holder.path;
}

// A 16-bit PCM wave of a 300-2500 Hz chirp, the same in every channel.
std::string ChirpClip(uint32_t rate, uint16_t channels, int32_t ms) {
    const std::string path = Folder() + "/chirp-" + std::to_string(rate) + "-" +
                             std::to_string(channels) + "-" + std::to_string(ms) + ".wav";
    const uint32_t frames =
        static_cast<uint32_t>(uint64_t{rate} * static_cast<uint32_t>(ms) / 1000);
    const uint32_t block = channels * 2u;
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F'};
    PutLe(wave, 36 + frames * block, 4);
    wave.insert(wave.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(wave, 16, 4);
    PutLe(wave, 1, 2);
    PutLe(wave, channels, 2);
    PutLe(wave, rate, 4);
    PutLe(wave, rate * block, 4);
    PutLe(wave, block, 2);
    PutLe(wave, 16, 2);
    wave.insert(wave.end(), {'d', 'a', 't', 'a'});
    PutLe(wave, frames * block, 4);
    const double seconds = ms / 1000.0;
    for (uint32_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const double phase = 2.0 * M_PI * (300.0 * t + (2500.0 - 300.0) * t * t / (2.0 * seconds));
        const auto sample = static_cast<int16_t>(std::lround(16000.0 * std::sin(phase)));
        for (uint16_t c = 0; c < channels; ++c) {
            PutLe(wave, static_cast<uint16_t>(sample), 2);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(wave.data()),
               static_cast<std::streamsize>(wave.size()));
    return path;
}

// Reads the clip through its span as show playback does; false on a failure.
bool ReadThrough(MediaQueue& queue) {
    for (int32_t clock = 0; clock < kSpanMs; clock += kStepMs) {
        queue.AdvanceClock(clock - queue.GetClock());
        std::unique_ptr<int16_t[]> buffer;
        uint32_t size = 0;
        int32_t volume = 0;
        if (queue.ReadDueSound(kStepMs, buffer, size, volume) != 1 || size == 0) {
            return false;
        }
        benchmark::DoNotOptimize(buffer.get());
    }
    return true;
}

void BM_ClipConversion(benchmark::State& state) {
    const auto rate = static_cast<uint32_t>(state.range(0));
    const auto channels = static_cast<uint16_t>(state.range(1));
    const auto clipMs = static_cast<int32_t>(state.range(2));
    const std::string clip = ChirpClip(rate, channels, clipMs);
    for (auto _ : state) {
        MediaQueue queue;
        queue.AddSoundClip(clip.c_str(), 100, 0, kSpanMs);
        if (!ReadThrough(queue)) {
            state.SkipWithError("a step came back empty");
            break;
        }
    }
    state.counters["clip_s_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSpanMs / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClipConversion)
    ->ArgNames({"rate", "channels", "clip_ms"})
    ->Args({16000, 1, kSpanMs})
    ->Args({8000, 1, kSpanMs})
    ->Args({11025, 1, kSpanMs})
    ->Args({22050, 1, kSpanMs})
    ->Args({44100, 2, kSpanMs})
    ->Args({48000, 2, kSpanMs})
    ->Args({96000, 2, kSpanMs})
    ->Args({44100, 2, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
