// What a head definition pack's thumbnail costs beyond its render: the whole
// maker (reading and extracting the pack, the model and face picture, the
// still and its BMP file) against RenderHeadStill alone on the same head at
// 128 x 128. The ratio of the two rows is the cost of reading the pack.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "HeadStill.h"
#include "PictureHeader.h"
#include "ShowPackage.h"
#include "ThumbnailMakers.h"

namespace {

const std::string kPack = std::string(PV_STAGE_DIR) + "/Default/Male.hdx";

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

}  // namespace
