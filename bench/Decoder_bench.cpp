// A PV10 frame through the codec manager and the installed driver module
// against the bare head renderer drawing the same model with the same FAPs
// on the same device: the driver's cost per frame over the renderer's. The
// first begin (the header's unzip, the pictures' decoding, the model) is
// measured as well, to be counted in frames. On a shared machine run it with
// --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true and
// compare the medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CodecCalls.h"
#include "CodecManager.h"
#include "CpuPath.h"
#include "DecoderDevice.h"
#include "DefaultHead.h"
#include "Pv10Stream.h"

namespace {

using namespace decodertest;

constexpr int32_t kFrameCount = 50;

// Registries and a system folder of the benchmark's own, with the module
// installed, and one open codec that keeps the module loaded throughout.
struct Installed {
    Installed() {
        char folder[] = "/tmp/decoder_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::exit(1);
        }
        dir = folder;
        setenv("PV_REGISTRY_USER_DIR", (dir + "/user").c_str(), 1);
        setenv("PV_REGISTRY_MACHINE_DIR", (dir + "/machine").c_str(), 1);
        setenv("PV_SYSTEM_DIR", (dir + "/system").c_str(), 1);
        std::filesystem::create_directories(dir + "/system");
        std::filesystem::copy_file(PV_DRIVER_MODULE, dir + "/system/pvicm32.so");
        char description[] = "PuppetVoice Decompressor";
        if (ICInstall(ICTYPE_VIDEO, kFourCCPv10, reinterpret_cast<LPARAM>("pvicm32.so"),
                      description, ICINSTALL_DRIVER) != 1 ||
            (anchor = ICOpen(ICTYPE_VIDEO, kFourCCPv10, ICMODE_DECOMPRESS)) == nullptr) {
            std::fprintf(stderr, "cannot install the driver module\n");
            std::exit(1);
        }
        for (const FapFrame& faps : SchedulerFrames(kFrameCount)) {
            fapFrames.push_back(faps);
            chunks.push_back(pv10::CfpsAll(faps));
        }
    }
    ~Installed() {
        ICClose(anchor);
        std::filesystem::remove_all(dir);
    }

    std::string dir;
    HIC anchor = nullptr;
    std::vector<FapFrame> fapFrames;
    std::vector<Bytes> chunks;  // the same frames as CFPS chunks
};

Installed& TheInstall() {
    static Installed installed;
    return installed;
}

LRESULT DecodeOne(HIC codec, Bytes& header, const Bytes& chunk, BITMAPINFOHEADER& out,
                  std::vector<uint8_t>& pixels) {
    auto* in = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    in->biSizeImage = static_cast<DWORD>(chunk.size());
    return ICDecompress(codec, 0, in, const_cast<uint8_t*>(chunk.data()), &out, pixels.data());
}

void BM_DecoderFrame(benchmark::State& state) {
    Installed& installed = TheInstall();
    int32_t width = static_cast<int32_t>(state.range(0));
    int32_t height = static_cast<int32_t>(state.range(1));
    Bytes header = DefaultHeadHeader(width, height);
    BITMAPINFOHEADER out = pv10::OutputFormat(width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    HIC codec = ICOpen(ICTYPE_VIDEO, kFourCCPv10, ICMODE_DECOMPRESS);
    auto* in = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    if (codec == nullptr || ICDecompressBegin(codec, in, &out) != ICERR_OK ||
        DecodeOne(codec, header, installed.chunks[0], out, pixels) != ICERR_OK) {
        state.SkipWithError("the driver does not begin");
        return;
    }
    size_t n = 0;
    for (auto _ : state) {
        DecodeOne(codec, header, installed.chunks[n++ % kFrameCount], out, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    ICDecompressEnd(codec);
    ICClose(codec);
}
BENCHMARK(BM_DecoderFrame)->Args({256, 256})->Args({640, 480})->Unit(benchmark::kMicrosecond);

void BM_BareRendererFrame(benchmark::State& state) {
    Installed& installed = TheInstall();
    int32_t width = static_cast<int32_t>(state.range(0));
    int32_t height = static_cast<int32_t>(state.range(1));
    DirectHead head(DefaultHeadElements(), width, height,
                    CreateDecoderDevice(HasUsableSse()));
    if (!head.Loaded()) {
        state.SkipWithError("no default head");
        return;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    size_t n = 0;
    for (auto _ : state) {
        head.Draw(installed.fapFrames[n++ % kFrameCount], pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BareRendererFrame)->Args({256, 256})->Args({640, 480})->Unit(benchmark::kMicrosecond);

// Open, begin (the header's unzip), the first frame (the pictures and the
// model, then one frame), end and close.
void BM_FirstBeginAndFrame(benchmark::State& state) {
    Installed& installed = TheInstall();
    int32_t width = static_cast<int32_t>(state.range(0));
    int32_t height = static_cast<int32_t>(state.range(1));
    Bytes header = DefaultHeadHeader(width, height);
    auto* in = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    BITMAPINFOHEADER out = pv10::OutputFormat(width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (auto _ : state) {
        HIC codec = ICOpen(ICTYPE_VIDEO, kFourCCPv10, ICMODE_DECOMPRESS);
        if (codec == nullptr || ICDecompressBegin(codec, in, &out) != ICERR_OK ||
            DecodeOne(codec, header, installed.chunks[0], out, pixels) != ICERR_OK) {
            state.SkipWithError("the driver does not begin");
            break;
        }
        ICDecompressEnd(codec);
        ICClose(codec);
    }
}
BENCHMARK(BM_FirstBeginAndFrame)->Args({256, 256})->Args({640, 480})->Unit(benchmark::kMicrosecond);

}  // namespace
