// Real-time factor of a recognition through libPhonalyze.so on about ten
// seconds of held-out espeak-ng speech, for the trained model set and for
// one whose codebooks were grown to 128 Gaussians, against the front end
// alone on the same wave. Gaussians in the set: what a frame costs at most,
// when the beams keep every phone model active. "rtf" is shown as a time:
// seconds of work per second of speech.
//
// BM_HeldOutSet recognises the whole held-out set the trainer wrote (voices,
// variants and rates it never trained on) once and prints per voice the
// syllables, substitutions, deletions, insertions, syllable error rate,
// mean boundary error in frames of the syllables heard right, and the
// real-time factor.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Feature.h"
#include "GenoneMgr.h"
#include "HeldOutScore.h"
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
    state.counters["gaussians"] = GaussiansOf(model);
    state.counters["rtf"] = benchmark::Counter(WaveSeconds(), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_PhonalyzeTrained(benchmark::State& state) {
    Recognise(state, kSet + "/Phonalyze.cfg", kSet + "/Model");
}

void BM_PhonalyzeScaled128(benchmark::State& state) {
    Recognise(state, kWork + "/Scaled128.cfg", kWork + "/Scaled128");
}

void PrintRow(const char* name, const heldout::Score& s, double seconds, double work) {
    printf("%-28s %5d %4d %4d %4d %7.2f%% %6.2f %8.4f %4d/%d\n", name, s.syllables, s.substitutions, s.deletions,
           s.insertions, 100.0 * s.ErrorRate(), s.boundaries > 0 ? double(s.boundaryFrames) / s.boundaries : 0.0,
           seconds > 0 ? work / seconds : 0.0, s.exact, s.recordings);
}

void BM_HeldOutSet(benchmark::State& state) {
    const std::vector<heldout::Recording> speech = heldout::LoadAll(kWork + "/heldout");
    if (speech.empty() || VREInit((kSet + "/Phonalyze.cfg").c_str()) != 0) {
        state.SkipWithError("no held-out set or VREInit failed");
        return;
    }
    struct Row {
        heldout::Score score;
        double seconds = 0, work = 0;
    };
    std::map<std::string, Row> rows;  // "<family> <voice>"
    Row espeak, festival;
    for (auto _ : state) {
        for (const heldout::Recording& r : speech) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<SyllableResult> heard = heldout::Hear(r.wave);
            const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const heldout::Score s = heldout::Compare(r.syllables, heard);
            for (Row* row : {&rows[r.family + " " + r.voice], r.family == "festival" ? &festival : &espeak}) {
                row->score.Add(s);
                row->seconds += r.seconds;
                row->work += work;
            }
        }
    }
    VREDestroy();
    printf("\n%-28s %5s %4s %4s %4s %8s %6s %8s %s\n", "held-out voice", "syl", "S", "D", "I", "SER",
           "bound", "rtf", "exact");
    for (const auto& [name, row] : rows) PrintRow(name.c_str(), row.score, row.seconds, row.work);
    PrintRow("all espeak-ng", espeak.score, espeak.seconds, espeak.work);
    PrintRow("all festival", festival.score, festival.seconds, festival.work);
    state.counters["espeak_ser_percent"] = 100.0 * espeak.score.ErrorRate();
    state.counters["festival_ser_percent"] = 100.0 * festival.score.ErrorRate();
    state.counters["rtf"] = (espeak.work + festival.work) / (espeak.seconds + festival.seconds);
}

}  // namespace

BENCHMARK(BM_HeldOutSet)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FrontEndAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonalyzeTrained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonalyzeScaled128)->Unit(benchmark::kMillisecond);
