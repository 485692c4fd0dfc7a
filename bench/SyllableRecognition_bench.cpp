// Real-time factor of a recognition through libPhonalyze.so on about ten
// seconds of held-out espeak-ng speech, for the trained model set and for
// one whose smaller codebooks were grown to 256 Gaussians, against the
// front end alone on the same wave. Gaussians in the set: what a frame
// costs at most, when the beams keep every phone model active. "rtf" is
// shown as a time: seconds of work per second of speech.
//
// BM_HeldOutSet recognises the whole held-out set the trainer wrote (voices,
// variants and rates it never trained on; syllables said one by one, and
// phrases read with commas and without; connected phrases of a quarter of
// the voices again under each held-out recording condition: noise, a room,
// a telephone's band, a small microphone, clipping, levels) once and prints
// per voice and style, then per row of the held-out report (HeldOutRows.h:
// family and style, the breathy and Klatt variants, each rate, each
// condition), the syllables, substitutions, deletions, insertions, syllable
// error rate, mean boundary error in frames of the syllables heard right,
// the real-time factor and the recordings heard without an error.
//
// BM_PeakMemoryByLength recognises the benchmark wave repeated 1 and n
// times (up to three and a half minutes), each in a process of its own, and
// shows the resident memory the longer run added at its peak and what each
// second of speech beyond the shorter one added to it: that stays the same
// at every n while memory grows linearly with the recording.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Feature.h"
#include "GenoneMgr.h"
#include "HeldOutRows.h"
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

void BM_PhonalyzeScaled256(benchmark::State& state) {
    Recognise(state, kWork + "/Scaled256.cfg", kWork + "/Scaled256");
}

void BM_HeldOutSet(benchmark::State& state) {
    const std::vector<heldout::Recording> speech = heldout::LoadAll(kWork + "/heldout");
    if (speech.empty() || VREInit((kSet + "/Phonalyze.cfg").c_str()) != 0) {
        state.SkipWithError("no held-out set or VREInit failed");
        return;
    }
    const std::vector<heldout::Row> rows = heldout::ReportRows(speech);
    std::vector<heldout::Tally> tallies(rows.size());
    std::map<std::string, heldout::Tally> voices;  // "<family> <style> <voice>", recorded cleanly
    heldout::Tally all;
    for (auto _ : state) {
        for (const heldout::Recording& r : speech) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<SyllableResult> heard = heldout::Hear(r.wave);
            const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const heldout::Score s = heldout::Compare(r.syllables, heard);
            std::vector<heldout::Tally*> into{&all};
            if (r.condition == "clean") into.push_back(&voices[r.family + " " + r.style + " " + r.voice]);
            for (size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].holds(r)) into.push_back(&tallies[i]);
            }
            for (heldout::Tally* t : into) t->Add(s, r.seconds, work);
        }
    }
    VREDestroy();
    printf("\n");
    heldout::PrintHeader(stdout);
    for (const auto& [name, tally] : voices) heldout::PrintRow(stdout, name, tally);
    printf("\n");
    heldout::PrintHeader(stdout);
    for (size_t i = 0; i < rows.size(); ++i) {
        heldout::PrintRow(stdout, rows[i].name, tallies[i]);
        std::string counter = rows[i].name + "_ser_percent";
        for (char& c : counter) c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
        state.counters[counter] = 100.0 * tallies[i].score.ErrorRate();
    }
    state.counters["rtf"] = all.work / all.seconds;
}

// The benchmark wave's samples repeated, as a wave in the current folder.
std::string RepeatedWave(int repeats) {
    std::ifstream in(kWave, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= 44) return "";
    const std::string data = bytes.substr(44);
    std::string out = bytes.substr(0, 44);
    for (int i = 0; i < repeats; ++i) out += data;
    const uint32_t dataBytes = uint32_t(data.size()) * uint32_t(repeats), riffBytes = dataBytes + 36;
    memcpy(&out[4], &riffBytes, 4);
    memcpy(&out[40], &dataBytes, 4);
    const std::string name = "repeated_" + std::to_string(repeats) + ".wav";
    std::ofstream(name, std::ios::binary) << out;
    return name;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
long StatusKib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = -1;
    while (status >> name) {
        if (name == std::string(key) + ":") {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// What a process forked from this one adds to its resident memory at its
// peak, in KiB, to initialise the recognizer and recognise the wave; -1
// when that failed.
long PeakKibOfRecognition(const std::string& wave) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const long before = StatusKib("VmRSS");
        const bool ok = VREInit((kSet + "/Phonalyze.cfg").c_str()) == 0 && VREPhonalyze(wave.c_str()) > 0;
        const long added = ok && before >= 0 ? StatusKib("VmHWM") - before : -1;
        const bool written = write(pipeFds[1], &added, sizeof added) == ssize_t(sizeof added);
        _exit(written ? 0 : 1);
    }
    close(pipeFds[1]);
    long added = -1;
    if (pid < 0 || read(pipeFds[0], &added, sizeof added) != ssize_t(sizeof added)) added = -1;
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return added;
}

void BM_PeakMemoryByLength(benchmark::State& state) {
    const int repeats = int(state.range(0));
    const std::string one = RepeatedWave(1), many = RepeatedWave(repeats);
    long shortPeak = 0, longPeak = 0;
    for (auto _ : state) {
        shortPeak = PeakKibOfRecognition(one);
        longPeak = PeakKibOfRecognition(many);
    }
    unlink(one.c_str());
    unlink(many.c_str());
    if (shortPeak < 0 || longPeak < 0) {
        state.SkipWithError("a recognition failed");
        return;
    }
    state.counters["seconds"] = WaveSeconds() * repeats;
    state.counters["peak_kib_at_1"] = double(shortPeak);
    state.counters["peak_kib"] = double(longPeak);
    state.counters["kib_per_second"] = double(longPeak - shortPeak) / (WaveSeconds() * (repeats - 1));
}

}  // namespace

BENCHMARK(BM_HeldOutSet)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FrontEndAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonalyzeTrained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonalyzeScaled256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryByLength)->Arg(4)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kSecond);
