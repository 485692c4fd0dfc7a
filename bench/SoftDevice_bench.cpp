// Fill rate and triangle set-up rate of the software device, the three
// processor-path builds side by side. Rows are named
// <benchmark>/<mode>/z:<depth test>/<width>x<height>/<path>.
//
// Fill: two triangles of a floor that tilts away from the eye and covers the
// whole frame, drawn in perspective, so every textured pixel takes the
// perspective-correct runs. Set-up: a grid of small triangles facing the eye.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SoftDeviceFactory.h"

namespace {

enum class Mode { kFlat, kGouraud, kOpaque, kAlphaTest, kBlend };

const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::kFlat:
            return "flat";
        case Mode::kGouraud:
            return "gouraud";
        case Mode::kOpaque:
            return "opaque";
        case Mode::kAlphaTest:
            return "alphatest";
        case Mode::kBlend:
            return "blend";
    }
    return "?";
}

bool IsTextured(Mode mode) {
    return mode == Mode::kOpaque || mode == Mode::kAlphaTest || mode == Mode::kBlend;
}

struct Path {
    CpuPath path;
    const char* name;
};

const Path kPaths[] = {{CPU_PATH_GENERIC, "generic"}, {CPU_PATH_P3, "P3"}, {CPU_PATH_P4, "P4"}};

struct FrameSize {
    int width, height;
};

const FrameSize kFillSizes[] = {{640, 480}, {1920, 1080}};
const FrameSize kSetupSize = {640, 480};

constexpr int kTextureSide = 256;  // the size of the face picture
constexpr int kSetupCell = 8;      // frame pixels per grid cell: triangles of 32 pixels

// Eye coordinates (depth = -z), texture coordinate and normal of one corner.
struct Corner {
    float position[3];
    double s, t;
    float normal[3];
};

// 16 x 16 blocks of alpha 0xFF and 0x40, so that the alpha test passes half
// the texels in coherent runs and the blend meets two weights; colours vary
// with every texel.
std::vector<uint32_t> MakeTexture() {
    std::vector<uint32_t> texels(kTextureSide * kTextureSide);
    for (uint32_t r = 0; r < kTextureSide; ++r) {
        for (uint32_t c = 0; c < kTextureSide; ++c) {
            const uint32_t alpha = ((r / 16 + c / 16) & 1) ? 0xFFu : 0x40u;
            texels[r * kTextureSide + c] = alpha << 24 | c << 16 | r << 8 | (r ^ c);
        }
    }
    return texels;
}

// A device of the given size with the projection volume x -1..1 and the
// frame's aspect in y at the near distance 1; modelview identity, so corners
// are given in eye coordinates.
std::unique_ptr<SoftDevice> MakeDevice(CpuPath path, FrameSize size) {
    std::unique_ptr<SoftDevice> d = CreateSoftDevice(path);
    if (d == nullptr) {
        return d;
    }
    const double halfHeight = double(size.height) / size.width;
    d->Viewport(0, 0, size.width, size.height);
    d->MatrixMode(SD_PROJECTION);
    d->Frustum(-1.0, 1.0, -halfHeight, halfHeight, 1.0, 100.0);
    d->MatrixMode(SD_MODELVIEW);
    d->LoadIdentity();
    d->ClearColor(0, 0, 0, 0);
    d->Clear(SD_COLOR_BUFFER_BIT | SD_DEPTH_BUFFER_BIT);
    return d;
}

// The floor depth = 5 + y. Every viewing ray (x and y slopes within 1 and
// 0.75) meets it at a depth from 2.8 to 20, inside the quad's x -24..24 and
// y -3..17, so all of the quad's edges lie outside the frame. The texture
// repeats eight times each way.
std::vector<Corner> ScreenFloor() {
    auto corner = [](float x, float y) {
        return Corner{{x, y, -(5.0f + y)}, (x + 24.0) / 48.0 * 8.0, (y + 3.0) / 20.0 * 8.0,
                      {x / 48.0f, y / 40.0f, 1.0f}};
    };
    const Corner c[4] = {corner(-24, -3), corner(24, -3), corner(24, 17), corner(-24, 17)};
    return {c[0], c[1], c[2], c[0], c[2], c[3]};
}

// Two triangles per cell of kSetupCell pixels over the frame less a border
// cell, on the plane at depth 5 facing the eye; normals and texture
// coordinates vary from corner to corner.
std::vector<Corner> SmallTriangleGrid(FrameSize size) {
    const float depth = 5.0f;
    const float halfWidth = depth;
    const float halfHeight = depth * float(size.height) / float(size.width);
    auto corner = [&](int column, int row) {
        const float x = (2.0f * column / size.width - 1.0f) * halfWidth;
        const float y = (2.0f * row / size.height - 1.0f) * halfHeight;
        const float nx = 0.3f * std::sin(0.05f * column), ny = 0.3f * std::cos(0.07f * row);
        const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
        return Corner{{x, y, -depth},
                      column / 64.0,
                      row / 64.0,
                      {nx / length, ny / length, 1.0f / length}};
    };
    std::vector<Corner> corners;
    for (int row = kSetupCell; row + 2 * kSetupCell <= size.height; row += kSetupCell) {
        for (int column = kSetupCell; column + 2 * kSetupCell <= size.width;
             column += kSetupCell) {
            const Corner a = corner(column, row), b = corner(column + kSetupCell, row);
            const Corner c = corner(column + kSetupCell, row + kSetupCell);
            const Corner e = corner(column, row + kSetupCell);
            corners.insert(corners.end(), {a, b, c, a, c, e});
        }
    }
    return corners;
}

// Every corner carries a normal and a texture coordinate whatever the mode,
// so that all modes pay the same submission cost.
void Draw(SoftDevice& d, const std::vector<Corner>& corners) {
    d.Begin(SD_TRIANGLES);
    for (const Corner& c : corners) {
        d.Normal3fv(c.normal);
        d.TexCoord2d(c.s, c.t);
        d.Vertex3fv(c.position);
    }
    d.End();
}

// Pixels the corners cover: the count of pixels a flat white fill writes
// over a black frame. Leaves the frame cleared.
int64_t CoveredPixels(SoftDevice& d, FrameSize size, const std::vector<Corner>& corners) {
    d.ShadeModel(SD_FLAT);
    d.Disable(SD_DEPTH_TEST);
    d.Disable(SD_TEXTURE_2D);
    d.Disable(SD_LIGHTING);
    d.Color3ub(255, 255, 255);
    Draw(d, corners);
    std::vector<uint32_t> frame(size_t(size.width) * size_t(size.height));
    d.ReadPixels(0, 0, size.width, size.height, SD_RGBA, SD_UNSIGNED_BYTE, frame.data());
    int64_t covered = 0;
    for (uint32_t p : frame) {
        covered += p != 0 ? 1 : 0;
    }
    d.Clear(SD_COLOR_BUFFER_BIT | SD_DEPTH_BUFFER_BIT);
    return covered;
}

// The texels must outlive the device: it reads them in place.
void SetMode(SoftDevice& d, Mode mode, bool depthTest, const std::vector<uint32_t>& texels) {
    depthTest ? d.Enable(SD_DEPTH_TEST) : d.Disable(SD_DEPTH_TEST);
    d.ShadeModel(mode == Mode::kGouraud ? SD_SMOOTH : SD_FLAT);
    d.Color3ub(200, 120, 40);
    if (mode == Mode::kGouraud) {
        // Light 0 is white by default; lit normals give every corner its own colour.
        d.Enable(SD_LIGHTING);
        d.Enable(SD_LIGHT0);
    }
    if (IsTextured(mode)) {
        d.BindTexture(SD_TEXTURE_2D, 1);
        d.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, kTextureSide, kTextureSide, 0, SD_RGBA,
                     SD_UNSIGNED_BYTE, texels.data());
        d.Enable(SD_TEXTURE_2D);
        mode == Mode::kAlphaTest ? d.Enable(SD_ALPHA_TEST) : d.Disable(SD_ALPHA_TEST);
        mode == Mode::kBlend ? d.Enable(SD_BLEND) : d.Disable(SD_BLEND);
    }
}

// The Gouraud fill tests and writes the z-buffer whatever the depth-test
// switch says, so it is measured with the switch on only. Drawing with the
// z-buffer needs it cleared before each frame (an equal depth value fails);
// the clear is left out of the timing.
void DrawFrames(benchmark::State& state, SoftDevice& d, const std::vector<Corner>& corners,
                bool depthTest) {
    for (auto _ : state) {
        if (depthTest) {
            state.PauseTiming();
            d.Clear(SD_DEPTH_BUFFER_BIT);
            state.ResumeTiming();
        }
        Draw(d, corners);
        benchmark::ClobberMemory();
    }
}

void BM_Fill(benchmark::State& state, CpuPath path, Mode mode, bool depthTest, FrameSize size) {
    std::unique_ptr<SoftDevice> d = MakeDevice(path, size);
    if (d == nullptr) {
        state.SkipWithError("no device for this path");
        return;
    }
    const std::vector<uint32_t> texels = MakeTexture();
    const std::vector<Corner> floor = ScreenFloor();
    const int64_t pixels = CoveredPixels(*d, size, floor);
    if (pixels != int64_t(size.width) * size.height) {
        state.SkipWithError("the floor does not cover the frame");
        return;
    }
    SetMode(*d, mode, depthTest, texels);
    if (d->GetError() != SD_NO_ERROR) {
        state.SkipWithError("device set-up failed");
        return;
    }
    DrawFrames(state, *d, floor, depthTest);
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

void BM_TriangleSetup(benchmark::State& state, CpuPath path, Mode mode) {
    std::unique_ptr<SoftDevice> d = MakeDevice(path, kSetupSize);
    if (d == nullptr) {
        state.SkipWithError("no device for this path");
        return;
    }
    const std::vector<uint32_t> texels = MakeTexture();
    const std::vector<Corner> grid = SmallTriangleGrid(kSetupSize);
    SetMode(*d, mode, true, texels);
    if (d->GetError() != SD_NO_ERROR) {
        state.SkipWithError("device set-up failed");
        return;
    }
    DrawFrames(state, *d, grid, true);
    const double triangles = double(grid.size() / 3);
    state.counters["triangles/s"] =
        benchmark::Counter(triangles * double(state.iterations()), benchmark::Counter::kIsRate);
}

std::string RowName(const char* benchmark, Mode mode, bool depthTest, FrameSize size,
                    const Path& path) {
    return std::string(benchmark) + "/" + ModeName(mode) + "/z:" + (depthTest ? "1" : "0") + "/" +
           std::to_string(size.width) + "x" + std::to_string(size.height) + "/" + path.name;
}

// Rows of one mode, depth test and size sit together, one per path.
int RegisterAll() {
    const Mode fillModes[] = {Mode::kFlat, Mode::kGouraud, Mode::kOpaque, Mode::kAlphaTest,
                              Mode::kBlend};
    for (const FrameSize& size : kFillSizes) {
        for (Mode mode : fillModes) {
            for (bool depthTest : {false, true}) {
                if (mode == Mode::kGouraud && !depthTest) {
                    continue;
                }
                for (const Path& path : kPaths) {
                    benchmark::RegisterBenchmark(
                        RowName("BM_Fill", mode, depthTest, size, path).c_str(), BM_Fill,
                        path.path, mode, depthTest, size)
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
    for (Mode mode : {Mode::kFlat, Mode::kGouraud, Mode::kOpaque}) {
        for (const Path& path : kPaths) {
            benchmark::RegisterBenchmark(
                RowName("BM_TriangleSetup", mode, true, kSetupSize, path).c_str(),
                BM_TriangleSetup, path.path, mode)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

[[maybe_unused]] const int registered = RegisterAll();

}  // namespace
