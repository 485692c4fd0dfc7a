// What the head player adds to a frame: a player frame (the FAP values into
// the model, the deformation, the frame drawn into the player's DIB under its
// locks) against the same work on a bare software head renderer drawing into
// a buffer of its own, for the default head at two sizes. Rows are named
// <benchmark>/<width>/<height>; the overhead is the ratio of the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "CpuPath.h"
#include "FaceModelFiles.h"
#include "FaceModelWriter.h"
#include "HeadFrame.h"
#include "HeadMesh.h"
#include "HeadPictures.h"
#include "HeadPlayer.h"
#include "MemoryDC.h"
#include "SoftHeadRenderer.h"
#include "TextureImage.h"

namespace {

std::unique_ptr<TextureImage> Decode(const RgbImage& picture, int32_t alphaMode) {
    std::vector<uint8_t> jpeg = EncodeJpeg(picture);
    return std::make_unique<TextureImage>(jpeg.data(), jpeg.size(), alphaMode);
}

void SetSlot(FaceModel& model, const TextureImage& image, TextureSlot slot) {
    int32_t width = 0;
    int32_t height = 0;
    image.GetSize(width, height);
    model.SetTexture(image.GetPixels(), width, height, slot);
}

// The default head with its pictures and its neutral pose saved.
std::unique_ptr<FaceModel> MakeHead() {
    static const std::vector<uint8_t> bytes = EncodeBinaryFaceModel(BuildHeadMesh());
    std::unique_ptr<FaceModel> model(
        LoadBinaryFaceModel(bytes.data(), 1, 0, static_cast<int64_t>(bytes.size())));
    auto face = Decode(PaintFace(), 0);
    face->MergeMask(*Decode(PaintFaceMask(), 1));
    SetSlot(*model, *face, kTextureSlotFace);
    SetSlot(*model, *Decode(PaintTeeth(true), 0), kTextureSlotTopTeeth);
    SetSlot(*model, *Decode(PaintTeeth(false), 0), kTextureSlotBottomTeeth);
    SetSlot(*model, *Decode(PaintBackground(), 0), kTextureSlotBackground);
    model->SaveVertices(1);
    return model;
}

// Both sides apply the idle player's FAP values, all zero.
void BM_PlayerFrame(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    auto model = MakeHead();
    std::recursive_mutex renderLock;
    MemoryDC dc;
    HeadPlayer player(&renderLock, &dc, 0, 32, CPU_PATH_GENERIC, nullptr, nullptr, 0);
    player.GetReadyEvent().Wait(kWaitInfinite);
    player.SetModel(model.get());
    player.Resize(width, height);
    player.RequestRepaint();
    // The redraw that follows the resize makes the DIB drawn into from now on.
    auto hasSurface = [&] {
        std::lock_guard<std::recursive_mutex> guard(renderLock);
        return dc.GetSelectedBitmap() != nullptr;
    };
    while (!hasSurface()) {
        player.GetFrameDoneEvent().Wait(kWaitInfinite);
    }
    for (auto _ : state) {
        player.ApplyFapFrame();
        player.RenderFrame();
    }
}

void BM_BareRendererFrame(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    auto model = MakeHead();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    SoftHeadRenderer renderer(model.get(), CPU_PATH_GENERIC);
    renderer.SetPerspective(0);
    renderer.SetSquareOrtho(0);
    renderer.ResetCamera();
    renderer.SetViewport(width, height, pixels.data());
    for (auto _ : state) {
        for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
            model->SetFap(fap, 0);
        }
        model->ApplyFaps();
        DrawHeadFrame(renderer, true);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({256, 256})->Args({640, 480})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PlayerFrame)->Apply(Sizes);
BENCHMARK(BM_BareRendererFrame)->Apply(Sizes);

}  // namespace
