/*
 * Checks two properties of whole frames on the generic path: separate surfaces look the same in
 * whatever order they are drawn, and culling removes triangles without disturbing the rest. Each
 * compared frame comes from a fresh device with depth testing on, so no colour or depth carries
 * over. The random generators have fixed seeds, which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "SceneCorpus.h"
#include "SoftRenderTestUtil.h"

namespace {

struct Quad {
    float depth, x, y, size;
    uint8_t r, g, b;
};

// The frustum's 2 : 1.5 opening matches the 96 x 72 viewport, so pixels are square. The modelview
// matrix stays identity, which lets the tests work out eye positions directly from the vertices
// they pass.
std::unique_ptr<SoftDevice> PerspectiveDevice(CpuPath path) {
    std::unique_ptr<SoftDevice> d = CreateSoftDevice(path);
    d->Viewport(0, 0, 96, 72);
    d->MatrixMode(SD_PROJECTION);
    d->Frustum(-1, 1, -0.75, 0.75, 1, 100);
    d->MatrixMode(SD_MODELVIEW);
    d->LoadIdentity();
    d->ClearColor(0, 0, 0, 0);
    d->Clear(SD_COLOR_BUFFER_BIT | SD_DEPTH_BUFFER_BIT);
    d->Enable(SD_DEPTH_TEST);
    return d;
}

void DrawQuad(SoftDevice& d, const Quad& q) {
    d.Color3ub(q.r, q.g, q.b);
    // The upper edge lies half a size farther away than the lower one, so depth varies across the
    // square.
    const float c[4][3] = {{q.x, q.y, -q.depth},
                           {q.x + q.size, q.y, -q.depth},
                           {q.x + q.size, q.y + q.size, -q.depth - 0.5f * q.size},
                           {q.x, q.y + q.size, -q.depth - 0.5f * q.size}};
    d.Begin(SD_TRIANGLES);
    // Two triangles share the diagonal from corner 0 to corner 2, both with the same winding.
    for (int i : {0, 1, 2, 0, 2, 3}) {
        d.TexCoord2d(c[i][0] / 4, c[i][1] / 4);
        d.Vertex3fv(c[i]);
    }
    d.End();
}

}  // namespace

TEST(Ordering, NonIntersectingSurfacesDrawTheSameInAnyOrder) {
    // Tilted squares stacked a whole unit apart in depth, overlapping on screen.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> place(-3.0f, 1.0f);
    std::vector<Quad> quads;
    for (int i = 0; i < 8; ++i) {
        // Square i covers depths 3 + 2i to 4.5 + 2i: the first ends at 4.5 and the second starts
        // at 5. None intersect, so the nearest surface at a pixel does not depend on drawing
        // order.
        quads.push_back({3.0f + 2.0f * i, place(rng), place(rng), 3.0f, uint8_t(30 * i + 10),
                         uint8_t(200 - 20 * i), uint8_t(17 * i)});
    }
    // Declared outside the loops because the device reads the caller's texels as it draws and
    // keeps no copy.
    const std::vector<uint32_t> texels = CorpusTexture();
    for (bool textured : {false, true}) {
        std::vector<uint32_t> reference;
        for (int round = 0; round < 6; ++round) {
            std::unique_ptr<SoftDevice> d = PerspectiveDevice(CPU_PATH_GENERIC);
            if (textured) {
                d->BindTexture(SD_TEXTURE_2D, 1);
                d->TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 64, 32, 0, SD_RGBA,
                              SD_UNSIGNED_BYTE, texels.data());
                d->Enable(SD_TEXTURE_2D);
            }
            for (const Quad& q : quads) {
                DrawQuad(*d, q);
            }
            std::vector<uint32_t> frame = ReadFrame(*d);
            // Each textured setting takes its own reference from round 0. The shuffle carries on
            // from one setting to the next, so the textured reference is already in a mixed order.
            if (round == 0) {
                reference = frame;
            } else {
                EXPECT_EQ(frame, reference) << "order " << round << (textured ? " textured" : "");
            }
            std::shuffle(quads.begin(), quads.end(), rng);
        }
    }
}

TEST(Ordering, CullingOnlyRemovesTrianglesItNeverChangesTheOthers) {
    // Random triangles of both windings: culling with either front-face mode
    // must equal drawing only the kept ones, in the same order, without culling.
    struct Tri {
        float v[3][3];
        uint8_t colour[3];
        bool counterClockwise;
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Tri> all;
    while (all.size() < 120) {
        Tri t;
        // Centres lie 4 to 8 units in front of the eye and corners at most 1 from them, so every
        // depth is within 3 to 9, clear of the near plane at 1.
        const float cx = 3 * unit(rng), cy = 2 * unit(rng), cz = -6 + 2 * unit(rng);
        for (auto& v : t.v) {
            v[0] = cx + unit(rng), v[1] = cy + unit(rng), v[2] = cz + unit(rng);
        }
        for (uint8_t& c : t.colour) {
            c = uint8_t(rng());
        }
        // The determinant of the eye positions (x, y, depth): identity modelview.
        auto e = [&](int i, int k) { return double(k == 2 ? -t.v[i][2] : t.v[i][k]); };
        // The triple product of the three corners; its sign tells the winding as seen from the
        // eye. Corners (0,0,5), (1,0,5), (0,1,5) give 5, which is counter-clockwise.
        double det = e(2, 0) * (e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) +
                     e(2, 1) * (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) +
                     e(2, 2) * (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0));
        if (std::abs(det) > 1e-3) {  // clear of the zero-area tie
            t.counterClockwise = det > 0;
            all.push_back(t);
        }
    }
    // With onlyMode 0 every triangle is sent; with SD_CCW or SD_CW only those of that winding,
    // still in list order.
    auto draw = [](SoftDevice& d, const std::vector<Tri>& tris, int onlyMode) {
        d.Begin(SD_TRIANGLES);
        for (const Tri& t : tris) {
            if (onlyMode != 0 && t.counterClockwise != (onlyMode == SD_CCW)) {
                continue;
            }
            d.Color3ub(t.colour[0], t.colour[1], t.colour[2]);
            for (const auto& v : t.v) {
                d.Vertex3fv(v);
            }
        }
        d.End();
    };
    for (int mode : {SD_CCW, SD_CW}) {
        std::unique_ptr<SoftDevice> culled = PerspectiveDevice(CPU_PATH_GENERIC);
        culled->Enable(SD_CULL_FACE);
        culled->FrontFace(mode);
        draw(*culled, all, 0);
        std::unique_ptr<SoftDevice> plain = PerspectiveDevice(CPU_PATH_GENERIC);
        draw(*plain, all, mode);
        std::vector<uint32_t> frame = ReadFrame(*culled);
        EXPECT_EQ(frame, ReadFrame(*plain)) << (mode == SD_CCW ? "ccw" : "cw");
        // Both frames being blank would also compare equal, so something must have been drawn.
        EXPECT_NE(frame, std::vector<uint32_t>(frame.size(), 0));
    }
}
