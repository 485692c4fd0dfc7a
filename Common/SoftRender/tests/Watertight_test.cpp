#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "SoftRenderTestUtil.h"

namespace {

constexpr int kWidth = 61;
constexpr int kHeight = 47;

struct Point {
    float x, y, z;
};

// A grid of cells x cells quads over [x0, x1] x [y0, y1], inner points
// jittered by up to a quarter cell (so that no triangle is thin enough to
// fold over when its corners snap to whole pixels), each quad split along a
// random diagonal with a random winding.
std::vector<Point> JitteredMesh(std::mt19937& rng, int cells, float x0, float y0, float x1,
                                float y1, float (*depthAt)(float x, float y)) {
    std::uniform_real_distribution<float> jitter(-0.25f, 0.25f);
    std::vector<Point> grid;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            float x = x0 + (x1 - x0) * i / cells;
            float y = y0 + (y1 - y0) * j / cells;
            if (i > 0 && i < cells) {
                x += jitter(rng) * (x1 - x0) / cells;
            }
            if (j > 0 && j < cells) {
                y += jitter(rng) * (y1 - y0) / cells;
            }
            grid.push_back({x, y, depthAt(x, y)});
        }
    }
    std::bernoulli_distribution coin(0.5);
    std::vector<Point> triangles;
    auto at = [&](int i, int j) { return grid[size_t(j) * (cells + 1) + i]; };
    auto add = [&](Point a, Point b, Point c) {
        if (coin(rng)) {
            std::swap(b, c);
        }
        triangles.insert(triangles.end(), {a, b, c});
    };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (coin(rng)) {
                add(a, b, c);
                add(a, c, d);
            } else {
                add(a, b, d);
                add(b, c, d);
            }
        }
    }
    return triangles;
}

// How many triangles of the mesh cover each pixel, drawing one at a time.
std::vector<int> Coverage(SoftDevice& device, const std::vector<Point>& triangles) {
    std::vector<int> count(kWidth * kHeight, 0);
    device.Color3ub(255, 255, 255);
    for (size_t t = 0; t < triangles.size(); t += 3) {
        device.Clear(SD_COLOR_BUFFER_BIT);
        device.Begin(SD_TRIANGLES);
        for (size_t k = 0; k < 3; ++k) {
            const float v[3] = {triangles[t + k].x, triangles[t + k].y, triangles[t + k].z};
            device.Vertex3fv(v);
        }
        device.End();
        std::vector<uint32_t> frame = ReadFrame(device);
        for (size_t i = 0; i < frame.size(); ++i) {
            count[i] += frame[i] != 0 ? 1 : 0;
        }
    }
    return count;
}

// The counts as one digit per pixel and one string per row, for readable failures.
std::vector<std::string> CountPicture(const std::vector<int>& count) {
    std::vector<std::string> rows;
    for (int r = 0; r < kHeight; ++r) {
        std::string line;
        for (int c = 0; c < kWidth; ++c) {
            line += char('0' + std::min(count[size_t(r) * kWidth + c], 9));
        }
        rows.push_back(line);
    }
    return rows;
}

const std::vector<std::string> kOnce(kHeight, std::string(kWidth, '1'));

float FlatDepth(float, float) {
    return -5.0f;
}
float TiltedDepth(float x, float y) {
    return -(6.0f + 0.05f * x + 0.03f * y);
}
float ThroughNearPlane(float x, float) {
    return -(0.2f + 0.5f * (x + 10.0f));
}

}  // namespace

TEST(Watertight, ParallelMeshTilingTheFrameCoversEveryPixelOnce) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"exactly the frame", 0, 0, kWidth, kHeight},
        {"beyond every edge", -6.5f, -5.25f, kWidth + 7.75f, kHeight + 4.5f},
    };
    for (CpuPath path : {CPU_PATH_GENERIC, CPU_PATH_P4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::mt19937 rng(20261215);
            std::unique_ptr<SoftDevice> device = MakePixelDevice(path, kWidth, kHeight);
            std::vector<int> count =
                Coverage(*device, JitteredMesh(rng, 9, c.x0, c.y0, c.x1, c.y1, FlatDepth));
            EXPECT_EQ(CountPicture(count), kOnce);
        }
    }
}

TEST(Watertight, PerspectiveMeshCoversEveryPixelOnceAndNearClippingNeverTwice) {
    std::mt19937 rng(7);
    std::unique_ptr<SoftDevice> device = CreateSoftDevice(CPU_PATH_GENERIC);
    device->Viewport(0, 0, kWidth, kHeight);
    device->MatrixMode(SD_PROJECTION);
    device->Frustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
    device->MatrixMode(SD_MODELVIEW);
    device->LoadIdentity();
    device->ClearColor(0, 0, 0, 0);

    // A tilted plane between depth 6 and 12, wider than the view.
    std::vector<int> count = Coverage(*device, JitteredMesh(rng, 8, -12, -9, 12, 9, TiltedDepth));
    EXPECT_EQ(CountPicture(count), kOnce);

    // A plane from depth 0.2 to 10.2, cut by the near plane at depth 1.
    count = Coverage(*device, JitteredMesh(rng, 8, -10, -8, 10, 8, ThroughNearPlane));
    int covered = 0;
    for (int c : count) {
        EXPECT_LE(c, 1);
        covered += c;
    }
    EXPECT_GT(covered, kWidth * kHeight / 2);
}
