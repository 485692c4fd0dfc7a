// Real-time factor of a recognition through libPhonalyze.so on about ten
// seconds of held-out espeak-ng speech, for the trained model set and for
// one whose codebooks were grown to 128 Gaussians, against the front end
// alone on the same wave. Gaussians per frame: every Gaussian of the set,
// since the set's open beams keep every phone model active and the caches
// evaluate each Gaussian once a frame. "rtf" is shown as a time: seconds of
// work per second of speech.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Feature.h"
#include "GenoneMgr.h"
#include "Phonalyze.h"
#include "Resource.h"

namespace {

const std::string kSet = PV_SYLLABLE_SET_DIR;
const std::string kWork = PV_SYLLABLE_WORK_DIR;
const std::string kWave = kWork + "/Bench.wav";

// The recognizer's temporary waves go to a folder of the benchmark's own.
const bool kInScratch = [] {
    char pattern[] = "/tmp/syllable_bench_XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
}();

double WaveSeconds() {
    FILE* f = fopen(kWave.c_str(), "rb");
    if (f == nullptr) return 0.0;
    fseek(f, 0, SEEK_END);
    const long bytes = ftell(f);
    fclose(f);
    return double(bytes - 44) / 2.0 / 16000.0;
}

int GaussiansOf(const std::string& modelFolder) {
    GenoneMgr genones((modelFolder + "/Genone").c_str());
    int total = 0;
    for (int g = 0; g < genones.Count(); ++g) total += genones.GetGenone(g)->NumGauss();
    return total;
}

void BM_FrontEndAlone(benchmark::State& state) {
    Feature feature(new Resource((kSet + "/Phonalyze.cfg").c_str()), true);
    feature.SetStartCondition(0, 1.01f);
    feature.SetEndCondition(1000, 1.02f);
    feature.SetInitialFrames(50);
    std::vector<float> v(size_t(feature.TotalDimension()));
    int frames = 0;
    for (auto _ : state) {
        feature.ComputeCepMean(kWave.c_str());
        feature.LoadWaveFile(kWave.c_str());
        int position = 0;
        frames = 0;
        while (feature.GetFeatureVector(0, v.data(), &position) == -1 && frames++ < 4) {
        }
        while (feature.GetFeatureVector(0, v.data(), &position) == 0) ++frames;
        feature.DeleteTempWave();
    }
    state.counters["frames"] = frames;
    state.counters["rtf"] = benchmark::Counter(WaveSeconds(), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void Recognise(benchmark::State& state, const std::string& config, const std::string& model) {
    if (VREInit(config.c_str()) != 0) {
        state.SkipWithError("VREInit failed");
        return;
    }
    int records = 0;
    for (auto _ : state) records = VREPhonalyze(kWave.c_str());
    VREDestroy();
    state.counters["records"] = records;
    state.counters["gaussians_per_frame"] = GaussiansOf(model);
    state.counters["rtf"] = benchmark::Counter(WaveSeconds(), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_PhonalyzeTrained(benchmark::State& state) {
    Recognise(state, kSet + "/Phonalyze.cfg", kSet + "/Model");
}

void BM_PhonalyzeScaled128(benchmark::State& state) {
    Recognise(state, kWork + "/Scaled128.cfg", kWork + "/Scaled128");
}

}  // namespace

BENCHMARK(BM_FrontEndAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonalyzeTrained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonalyzeScaled128)->Unit(benchmark::kMillisecond);
