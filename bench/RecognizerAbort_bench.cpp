// How soon VREAbort ends a recognition through libPhonalyze.so with the
// staged model set: ten minutes of a voiced sound in syllable-long bursts,
// aborted at several moments after the call (milliseconds: the argument),
// from the copy of the wave into the temporary wave and its measurement to
// deep in the search. The time shown is from the call of VREAbort to the
// run's return (the goal: under 100 ms; "worst_ms" the longest); each
// aborted run must answer -1008. BM_WholeRun is the same recording without
// an abort, for scale.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Phonalyze.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kConfig = std::string(PV_STAGE_DIR) + "/Phonalyze/Phonalyze.cfg";
constexpr int kRate = 16000;
constexpr int kSeconds = 600;

// The recording and the recognizer's temporary waves go to a folder of the
// benchmark's own, removed at exit.
struct Scratch {
    std::string path;
    Scratch() {
        char pattern[] = "/tmp/recognizer_abort_bench_XXXXXX";
        if (mkdtemp(pattern) != nullptr && chdir(pattern) == 0) path = pattern;
    }
    ~Scratch() {
        if (path.empty()) return;
        unlink((path + "/ten-minutes.wav").c_str());
        if (chdir("/") == 0) rmdir(path.c_str());
    }
};
const Scratch kScratch;

void PutU32(FILE* f, uint32_t v) {
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    fwrite(b, 1, 4, f);
}

void PutU16(FILE* f, uint16_t v) {
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    fwrite(b, 1, 2, f);
}

// 200 ms of a 120 Hz buzz with two formant-like peaks, 50 ms of quiet, over
// and over: energy that rises and falls as speech does, so the recognition
// runs to the end of the recording.
std::string TenMinuteWave() {
    if (kScratch.path.empty()) return "";
    const std::string path = kScratch.path + "/ten-minutes.wav";
    constexpr int kPeriod = kRate / 4;  // a whole number of cycles of both tones
    const double pi = std::acos(-1.0);
    std::vector<int16_t> period(kPeriod);
    for (int i = 0; i < kPeriod; ++i) {
        const double t = double(i) / kRate;
        double v = 30.0 * std::sin(2 * pi * 1000.0 * t);  // the quiet
        if (t < 0.2) {
            double buzz = 0.0;
            for (int h = 1; h * 120 < 4000; ++h) {
                const double f = h * 120.0;
                const double weight = 1.0 / (1.0 + std::pow((f - 700.0) / 150.0, 2)) +
                                      0.5 / (1.0 + std::pow((f - 1200.0) / 200.0, 2));
                buzz += weight * std::sin(2 * pi * f * t);
            }
            v += 6000.0 * std::sin(pi * t / 0.2) * buzz;
        }
        period[size_t(i)] = int16_t(std::clamp(v, -32768.0, 32767.0));
    }
    std::vector<int16_t> samples;
    samples.reserve(size_t(kRate) * kSeconds);
    while (samples.size() < size_t(kRate) * kSeconds) samples.insert(samples.end(), period.begin(), period.end());
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return "";
    const uint32_t bytes = uint32_t(samples.size() * 2);
    fwrite("RIFF", 1, 4, f);
    PutU32(f, bytes + 36);
    fwrite("WAVEfmt ", 1, 8, f);
    PutU32(f, 16);
    PutU16(f, 1);
    PutU16(f, 1);
    PutU32(f, kRate);
    PutU32(f, kRate * 2);
    PutU16(f, 2);
    PutU16(f, 16);
    fwrite("data", 1, 4, f);
    PutU32(f, bytes);
    fwrite(samples.data(), 2, samples.size(), f);
    return fclose(f) == 0 ? path : "";
}

const std::string& Wave() {
    static const std::string wave = TenMinuteWave();
    return wave;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_AbortAfter(benchmark::State& state) {
    if (Wave().empty() || VREInit(kConfig.c_str()) != 0) {
        state.SkipWithError("no wave or no model set");
        return;
    }
    const auto moment = std::chrono::milliseconds(state.range(0));
    double worst = 0.0;
    for (auto _ : state) {
        std::atomic<int> result{0};
        const Clock::time_point start = Clock::now();
        std::thread run([&] { result = VREPhonalyze(Wave().c_str()); });
        std::this_thread::sleep_until(start + moment);
        const Clock::time_point abort = Clock::now();
        VREAbort();
        run.join();
        const double latency = Seconds(Clock::now() - abort);
        state.SetIterationTime(latency);
        worst = std::max(worst, latency);
        if (result != VRE_ERR_NO_RESULT) {
            state.SkipWithError("the run was not aborted");
            break;
        }
    }
    VREDestroy();
    state.counters["worst_ms"] = 1000.0 * worst;
}

void BM_WholeRun(benchmark::State& state) {
    if (Wave().empty() || VREInit(kConfig.c_str()) != 0) {
        state.SkipWithError("no wave or no model set");
        return;
    }
    int records = 0;
    for (auto _ : state) records = VREPhonalyze(Wave().c_str());
    VREDestroy();
    state.counters["records"] = records;
}

}  // namespace

BENCHMARK(BM_AbortAfter)->Arg(5)->Arg(20)->Arg(50)->Arg(200)->Arg(850)->Arg(3000)->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)->Iterations(1)->Unit(benchmark::kSecond);
