#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "FixedPoint.h"
#include "SoftDeviceGeneric.h"
#include "SoftRenderTestUtil.h"

namespace {

// A batch triangle over three eye positions (x, y, depth).
struct EyeTriangle {
    EyeTriangle(std::initializer_list<std::array<float, 3>> corners) {
        int i = 0;
        for (const auto& c : corners) {
            v[i].eyeX = c[0];
            v[i].eyeY = c[1];
            v[i].eyeZ = c[2];
            t.vertex[i] = &v[i];
            ++i;
        }
    }
    BatchVertex v[3];
    BatchTriangle t;
};

std::unique_ptr<SoftDevice> PerspectiveDevice(int width, int height) {
    std::unique_ptr<SoftDevice> d = CreateSoftDevice(CPU_PATH_GENERIC);
    d->Viewport(0, 0, width, height);
    d->MatrixMode(SD_PROJECTION);
    d->Frustum(-1, 1, -1, 1, 1, 100);
    d->MatrixMode(SD_MODELVIEW);
    d->ClearColor(0, 0, 0, 0);
    d->Clear(SD_COLOR_BUFFER_BIT | SD_DEPTH_BUFFER_BIT);
    d->Color3ub(255, 255, 255);
    return d;
}

int CountLit(const std::vector<uint32_t>& frame) {
    int n = 0;
    for (uint32_t p : frame) {
        n += (p & 0xFFFFFF) != 0;
    }
    return n;
}

}  // namespace

TEST(Pipeline, NearPlaneRejectsAndCuts) {
    // Every corner exactly at the near distance: dropped.
    std::unique_ptr<SoftDevice> d = PerspectiveDevice(32, 32);
    d->Begin(SD_TRIANGLES);
    for (const auto& v : {std::array<float, 3>{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}}) {
        d->Vertex3fv(v.data());
    }
    d->End();
    EXPECT_EQ(CountLit(ReadFrame(*d)), 0);

    // Partly nearer than the near plane: new corners lie exactly on it.
    Rasterizer r;
    std::vector<uint32_t> frame(64 * 64);
    r.SetViewport(1, 64, 64, -1, 1, -1, 1, 1.0f, 100.0f, frame.data());
    EyeTriangle t({{0, 0, 0.5f}, {1, 0, 3}, {0, 1, 3}});
    ClipPolygon out;
    EXPECT_EQ(r.ClipNear(t.t, out), 0);
    ASSERT_EQ(out.count, 4);
    int onPlane = 0;
    for (int i = 0; i < out.count; ++i) {
        EXPECT_GE(out.corner[i][2], 1.0f);
        onPlane += out.corner[i][2] == 1.0f;
    }
    EXPECT_EQ(onPlane, 2);
    EyeTriangle behind({{0, 0, 0.5f}, {1, 0, 0.9f}, {0, 1, 0.2f}});
    EXPECT_EQ(r.ClipNear(behind.t, out), 1);
}

TEST(Pipeline, CullingAndOrientation) {
    struct Case {
        bool cull;
        int frontFace;
        bool drawsCounterClockwise, drawsClockwise;
    };
    const Case cases[] = {
        {false, SD_CCW, true, true},
        {true, SD_CCW, true, false},
        {true, SD_CW, false, true},
    };
    for (const Case& c : cases) {
        for (bool ccw : {true, false}) {
            std::unique_ptr<SoftDevice> d = MakePixelDevice(CPU_PATH_GENERIC, 16, 16);
            if (c.cull) {
                d->Enable(SD_CULL_FACE);
            }
            d->FrontFace(c.frontFace);
            if (ccw) {
                DrawPixelTriangle(*d, {0, 0, 5}, {16, 0, 5}, {0, 16, 5});
            } else {
                DrawPixelTriangle(*d, {0, 0, 5}, {0, 16, 5}, {16, 0, 5});
            }
            EXPECT_EQ(CountLit(ReadFrame(*d)) > 0,
                      ccw ? c.drawsCounterClockwise : c.drawsClockwise);
            auto* state = static_cast<SoftDeviceGeneric*>(d.get());
            EXPECT_EQ(state->Triangle(0).backFacing, ccw ? 0 : 1) << "stored culled or not";
        }
    }

    Rasterizer r;
    std::vector<uint32_t> frame(64);
    EyeTriangle line({{0, 0, 2}, {1, 1, 2}, {2, 2, 2}});
    for (int perspective : {0, 1}) {
        r.SetViewport(perspective, 8, 8, -1, 1, -1, 1, 1, 10, frame.data());
        EXPECT_EQ(r.IsFrontFacing(line.t), 1) << "zero area counts as front-facing";
    }
}

TEST(Pipeline, FrameClipping) {
    Rasterizer r;
    std::vector<uint32_t> frame(20 * 10);
    r.SetViewport(0, 20, 10, -1, 1, -1, 1, 1, 10, frame.data());
    auto screen = [&](std::initializer_list<std::array<float, 3>> corners, ScreenPolygon& out) {
        ClipPolygon p;
        p.count = 0;
        for (const auto& c : corners) {
            for (int i = 0; i < 3; ++i) {
                p.corner[p.count][i] = c[i];
                p.colour[p.count][i] = 0;
            }
            ++p.count;
        }
        return r.ClipScreen(p, out);
    };
    ScreenPolygon out;
    EXPECT_EQ(screen({{21, 1, 2}, {30, 1, 2}, {25, 5, 2}}, out), 1) << "right of the frame";

    ASSERT_EQ(screen({{20, 1, 2}, {10, 1, 2}, {10, 5, 4}}, out), 0);
    EXPECT_EQ(out.corner[0][0], 20) << "a corner at x = width is kept";
    EXPECT_EQ(out.corner[0][2], DepthValue(2.0));
    EXPECT_EQ(out.corner[2][2], 250000000);

    // Crossing the top edge: new corners on row trunc(height + 0.5), depth
    // value 1e9 over the interpolated depth, inside corners truncated.
    ASSERT_EQ(screen({{2.7f, 4.6f, 2}, {12.2f, 4.6f, 2}, {7.5f, 14.6f, 4}}, out), 0);
    ASSERT_EQ(out.count, 4);
    std::vector<std::array<int32_t, 2>> corners;
    for (int i = 0; i < out.count; ++i) {
        corners.push_back({out.corner[i][0], out.corner[i][1]});
    }
    const float t = (10.0f - 4.6f) / (14.6f - 4.6f);
    const int32_t leftX = TruncToInt32(2.7f + t * (7.5f - 2.7f) + 0.5f);
    const int32_t rightX = TruncToInt32(12.2f + t * (7.5f - 12.2f) + 0.5f);
    EXPECT_EQ(corners,
              (std::vector<std::array<int32_t, 2>>{{leftX, 10}, {2, 4}, {12, 4}, {rightX, 10}}));
    EXPECT_EQ(out.corner[0][2], TruncToInt32(1e9 * (4 + t * (2.0f - 4)) / 8.0));
}

TEST(Pipeline, FrameClippingInterpolatesColoursOfAnyRange) {
    Rasterizer r;
    std::vector<uint32_t> frame(20 * 10);
    r.SetViewport(0, 20, 10, -1, 1, -1, 1, 1, 10, frame.data());
    struct Corner {
        float x, y;
        int32_t colour;
    };
    auto clip = [&](std::initializer_list<Corner> corners, ScreenPolygon& out) {
        ClipPolygon p;
        p.count = 0;
        for (const Corner& c : corners) {
            p.corner[p.count][0] = c.x;
            p.corner[p.count][1] = c.y;
            p.corner[p.count][2] = 2.0f;
            for (int i = 0; i < 3; ++i) {
                p.colour[p.count][i] = c.colour;
            }
            ++p.count;
        }
        return r.ClipScreen(p, out);
    };

    // Both edges into the frame are cut halfway, from INT32_MIN to INT32_MAX:
    // the cut corners on column 0 get the middle colour, 0.
    ScreenPolygon out;
    ASSERT_EQ(clip({{-10, 2, INT32_MIN}, {10, 2, INT32_MAX}, {10, 8, INT32_MAX}}, out), 0);
    int cut = 0;
    for (int i = 0; i < out.count; ++i) {
        if (out.corner[i][0] == 0) {
            ++cut;
            EXPECT_EQ(out.colour[i][0], 0) << "corner " << i;
        }
    }
    EXPECT_EQ(cut, 2);

    // A corner that is no number (a model's NaN vertex) is cut at no number:
    // the colour it gets is the conversion's 0x80000000, which the stages
    // after it carry on without overflowing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& corners :
         {std::initializer_list<Corner>{{-5, 1, 0}, {nan, 1, 0}, {25, 5, 0}},
          std::initializer_list<Corner>{{-5, 1, 0}, {25, 5, 0}, {nan, 12, 0}},
          std::initializer_list<Corner>{{-std::numeric_limits<float>::infinity(), 1, 0},
                                        {25, 12, 0},
                                        {5, -3, 0}}}) {
        clip(corners, out);
        EXPECT_LE(out.count, kMaxPolygonCorners);
    }
}

TEST(Pipeline, PerCornerLightingFollowsTheModelviewAndCarriesColoursThroughTheNearCut) {
    for (bool rotate : {false, true}) {
        std::unique_ptr<SoftDevice> d = MakePixelDevice(CPU_PATH_GENERIC, 16, 16);
        d->ShadeModel(SD_SMOOTH);
        d->Enable(SD_DEPTH_TEST);
        d->Enable(SD_LIGHT0);
        const float fromRight[4] = {1, 0, 0, 0};
        d->Lightfv(SD_LIGHT0, SD_POSITION, fromRight);
        const float up[3] = {0, 1, 0};
        d->Normal3fv(up);
        if (rotate) {  // turns the normal toward the light, the triangle within its plane
            d->Translated(8, 8, 0);
            d->Rotated(-90, 0, 0, 1);
            d->Translated(-8, -8, 0);
        }
        DrawPixelTriangle(*d, {0, 0, 5}, {16, 0, 5}, {0, 16, 5});
        const uint32_t pixel = ReadFrame(*d)[8 * 16 + 2];  // inside both placements
        EXPECT_EQ(pixel & 0xFFFFFF, rotate ? 0xFFFFFFu : 0u);
    }

    Rasterizer r;
    std::vector<uint32_t> frame(64);
    r.SetViewport(1, 8, 8, -1, 1, -1, 1, 1.0f, 10.0f, frame.data());
    r.EnableLight(0, 1);
    EyeTriangle t({{0, 0, 0.5f}, {1, 0, 1.5f}, {0, 1, 1.5f}});
    t.v[0].enz = 1.0f;  // faces the default light: 255
    t.t.colour[0] = t.t.colour[1] = t.t.colour[2] = 255;
    ClipPolygon out;
    ASSERT_EQ(r.LightAndClipNear(t.t, out), 0);
    ASSERT_EQ(out.count, 4);
    // The edge from corner 2 (black) to corner 0 (white) is cut at t = 0.5.
    EXPECT_EQ(out.corner[0][2], 1.0f);
    EXPECT_EQ(out.colour[0][0], TruncToInt32(0.0f + 0.5f * float(0xFF0000)));
}

TEST(Pipeline, DrawerChoiceAndFlushes) {
    // A texel of alpha 0x40 over a grey background: opaque writes it, the
    // alpha test rejects it, the blend mixes it; blend wins over alpha test.
    const uint32_t texel = 0x40FF0000;
    struct Case {
        bool alphaTest, blend;
        uint32_t pixel;
    };
    const uint32_t grey = 0x00404040;
    const uint32_t mixed = 0x106F3030;  // weight 32/128 per byte, the fourth byte included
    const Case cases[] = {
        {false, false, texel},
        {true, false, grey},
        {false, true, mixed},
        {true, true, mixed},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SoftDevice> d = MakePixelDevice(CPU_PATH_GENERIC, 8, 8);
        d->ClearColor(0.252, 0.252, 0.252, 0);
        d->Clear(SD_COLOR_BUFFER_BIT);
        d->BindTexture(SD_TEXTURE_2D, 1);
        d->TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 1, 1, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                      &texel);
        d->Enable(SD_TEXTURE_2D);
        c.alphaTest ? d->Enable(SD_ALPHA_TEST) : d->Disable(SD_ALPHA_TEST);
        c.blend ? d->Enable(SD_BLEND) : d->Disable(SD_BLEND);
        // Smooth shading with every light off would be black; the texture ignores it.
        d->ShadeModel(SD_SMOOTH);
        d->Enable(SD_LIGHTING);
        d->Begin(SD_TRIANGLES);
        const float corners[3][3] = {{0, 0, -5}, {8, 0, -5}, {0, 8, -5}};
        for (int i = 0; i < 3; ++i) {
            d->TexCoord2d(i == 1, i == 2);
            d->Vertex3fv(corners[i]);
        }
        d->End();
        EXPECT_EQ(ReadFrame(*d)[1], c.pixel);
    }

    // An unbound id leaves the triangle untextured even with texturing on.
    std::unique_ptr<SoftDevice> d = MakePixelDevice(CPU_PATH_GENERIC, 8, 8);
    d->Enable(SD_TEXTURE_2D);
    d->BindTexture(SD_TEXTURE_2D, 9);
    d->Color3ub(1, 2, 3);
    DrawPixelTriangle(*d, {0, 0, 5}, {8, 0, 5}, {0, 8, 5});
    EXPECT_EQ(ReadFrame(*d)[1], 0x00010203u);

    // A flush of a full batch, then End with nothing pending draws nothing more.
    d->Clear(SD_COLOR_BUFFER_BIT);
    d->Begin(SD_TRIANGLES);
    for (int i = 0; i < 256; ++i) {
        for (const auto& v : {std::array<float, 3>{0, 0, -5}, {8, 0, -5}, {0, 8, -5}}) {
            d->Vertex3fv(v.data());
        }
    }
    d->Flush();
    // Read-back is refused inside a block: look at the frame directly.
    const uint32_t* pixels = static_cast<SoftDeviceGeneric*>(d.get())->FramePixels();
    EXPECT_EQ(pixels[1], 0x00010203u);
    d->Clear(SD_COLOR_BUFFER_BIT);
    d->End();
    EXPECT_EQ(ReadFrame(*d)[1], 0u);
}
