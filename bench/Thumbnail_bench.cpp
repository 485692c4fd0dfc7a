// What a head definition pack's thumbnail costs beyond its render: the whole
// maker (reading and extracting the pack, the model and face picture, the
// still and its BMP file) against RenderHeadStill alone on the same head at
// 128 x 128. The ratio of the two rows is the cost of reading the pack.
//
// Also the head animation pack maker on the default pack and on a copy whose
// speech claims 429,496,729 bytes a second, and the speech part of the maker
// alone (the copy of the wave and its waveform BMP) on the two speeches; the
// peak resident size after each row (MiB) shows what the crafted speech
// costs in memory. Run the rows one at a time (--benchmark_filter) to read
// the peaks apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "HeadStill.h"
#include "PictureHeader.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "ThumbnailMakers.h"
#include "Waveform.h"

namespace {

const std::string kPack = std::string(PV_STAGE_DIR) + "/Default/Male.hdx";
const std::string kAnimation = std::string(PV_STAGE_DIR) + "/Default/Male.hax";

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 100 ms of 16 kHz mono speech whose header claims 429,496,729 bytes a second.
std::string WriteCraftedSpeech(const std::string& dir) {
    std::vector<char> wave(44 + 3200, 0);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wave[at + i] = static_cast<char>(value >> (8 * i));
    };
    std::memcpy(&wave[0], "RIFF", 4);
    std::memcpy(&wave[8], "WAVEfmt ", 8);
    std::memcpy(&wave[36], "data", 4);
    put(4, 36 + 3200, 4), put(16, 16, 4), put(20, 1, 2), put(22, 1, 2), put(24, 16000, 4);
    put(28, 429496729, 4), put(32, 2, 2), put(34, 16, 2), put(40, 3200, 4);
    const std::string speech = dir + "/crafted.wav";
    std::ofstream(speech, std::ios::binary).write(wave.data(), static_cast<std::streamsize>(wave.size()));
    return speech;
}

// The default head animation pack with the crafted speech.
bool WriteCraftedPack(const std::string& dir, std::string& pack) {
    const std::string speech = WriteCraftedSpeech(dir);
    ShowPackage package;
    pack = dir + "/crafted.hap";
    return package.ReadPack(kAnimation.c_str(), 0) && package.SetElementPath(speech.c_str(), ELEM_SPEECH, false) &&
           package.WritePackAs(pack.c_str(), 0);
}

void BM_MakeHDPThumbnail(benchmark::State& state) {
    char dir[] = "/tmp/thumbnail_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string bmp = std::string(dir) + "/still.bmp";
    for (auto _ : state) {
        if (!MakeHDPThumbnail(kPack.c_str(), 128, 128, bmp.c_str())) state.SkipWithError("no thumbnail");
    }
    unlink(bmp.c_str());
    rmdir(dir);
}
BENCHMARK(BM_MakeHDPThumbnail)->Unit(benchmark::kMillisecond);

void BM_RenderHeadStill(benchmark::State& state) {
    ShowPackage package;
    char mesh[kMaxPath] = "";
    if (package.ReadPack(kPack.c_str(), 1)) package.GetElementPath(mesh, sizeof mesh, ELEM_MESH, 0);
    std::unique_ptr<FaceModel> model(LoadBinaryFaceModel(mesh, 0, 0, 0));
    if (!model) {
        state.SkipWithError("the default pack does not read");
        return;
    }
    SetFaceTextureFromPackage(package, *model);
    const BITMAPINFOHEADER header = MakePictureHeader(128, 128);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> pixels;
        RenderHeadStill(*model, header, pixels);
        benchmark::DoNotOptimize(pixels.get());
    }
}
BENCHMARK(BM_RenderHeadStill)->Unit(benchmark::kMillisecond);

// arg 0: the default pack; arg 1: the crafted one (no thumbnail, at once).
void BM_MakeHAPThumbnail(benchmark::State& state) {
    char dir[] = "/tmp/thumbnail_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string pack = kAnimation;
    if (state.range(0) == 1 && !WriteCraftedPack(dir, pack)) state.SkipWithError("no crafted pack");
    const std::string bmp = std::string(dir) + "/waveform.bmp";
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeHAPThumbnail(pack.c_str(), 128, 128, bmp.c_str()));
    }
    state.counters["peak_MiB"] = PeakResidentMiB();
    unlink(bmp.c_str());
    if (pack != kAnimation) unlink(pack.c_str());
    unlink((std::string(dir) + "/crafted.wav").c_str());
    rmdir(dir);
}
BENCHMARK(BM_MakeHAPThumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// arg 0: the default pack's speech; arg 1: the crafted one (refused at once).
void BM_SpeechWaveformBmp(benchmark::State& state) {
    char dir[] = "/tmp/thumbnail_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ShowPackage package;  // holds the default speech's extracted file
    char speech[kMaxPath] = "";
    if (state.range(0) == 0) {
        if (package.ReadPack(kAnimation.c_str(), 0)) package.GetElementPath(speech, sizeof speech, ELEM_SPEECH, 0);
    } else {
        CopyBounded(speech, sizeof speech, WriteCraftedSpeech(dir).c_str());
    }
    const std::string bmp = std::string(dir) + "/waveform.bmp";
    for (auto _ : state) {
        ShowData show;
        if (!show.CopyWaveFile(speech)) state.SkipWithError("no speech");
        benchmark::DoNotOptimize(WriteWaveformBmp(show, 128, 128, bmp.c_str()));
    }
    state.counters["peak_MiB"] = PeakResidentMiB();
    unlink(bmp.c_str());
    unlink((std::string(dir) + "/crafted.wav").c_str());
    rmdir(dir);
}
BENCHMARK(BM_SpeechWaveformBmp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
