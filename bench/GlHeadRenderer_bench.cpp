// A frame of the default head drawn by the OpenGL renderer on Mesa's
// llvmpipe (through OSMesa, into a DIB) against the software renderer's frame
// of the same head, at two sizes. Rows are named <benchmark>/<width>/<height>;
// the GL rows carry llvmpipe's thread setting as their label. llvmpipe reads
// LP_NUM_THREADS once per process, so run the program as is and again with
// LP_NUM_THREADS=0 (drawing on the calling thread); in each run the software
// rows are the yardstick, and the ratios of the rows compare the renderers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GlTestSupport.h"

namespace {

void BM_SoftFrame(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    auto model = gltest::MakeStagedHead();
    SoftHeadRenderer renderer(model.get(), CPU_PATH_GENERIC);
    renderer.SetPerspective(0);
    renderer.SetSquareOrtho(0);
    renderer.ResetCamera();
    gltest::Pixels pixels(static_cast<size_t>(width) * height);
    renderer.SetViewport(width, height, pixels.data());
    for (auto _ : state) {
        DrawHeadFrame(renderer, true);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SoftFrame)->Args({256, 256})->Args({640, 480})->Unit(benchmark::kMicrosecond);

void BM_GlFrame(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    auto model = gltest::MakeStagedHead();
    gltest::BitmapRenderer gl(model.get(), width, height);
    if (!gl.InitResult()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GlHeadRenderer& renderer = gl.Renderer();
    for (auto _ : state) {
        renderer.BeginFrame();
        DrawHeadFrameSteps(renderer, true);
        renderer.EndFrame();  // waits until the frame is in the DIB
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads != nullptr ? threads : "default"));
}
BENCHMARK(BM_GlFrame)->Args({256, 256})->Args({640, 480})->Unit(benchmark::kMicrosecond);

}  // namespace
