#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "CpuPath.h"
#include "FaceModel.h"
#include "HeadFrame.h"
#include "HeadQuads.h"
#include "SoftHeadRenderer.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;   // bytes blue, green, red, alpha: 00 00 FF FF
constexpr uint32_t kBlue = 0xFF0000FF;  // FF 00 00 FF
constexpr uint32_t kSentinel = 0xDEADBEEF;

using Frame = std::vector<uint32_t>;

// A renderer set up as every creator does.
std::unique_ptr<SoftHeadRenderer> MakeRenderer(FaceModel* model, int32_t cpuPath) {
    auto renderer = std::make_unique<SoftHeadRenderer>(model, cpuPath);
    renderer->SetPerspective(0);
    renderer->SetSquareOrtho(0);
    renderer->ResetCamera();
    return renderer;
}

Frame ReadBack(SoftHeadRenderer& renderer, int32_t width, int32_t height) {
    Frame frame(static_cast<size_t>(width) * height, kSentinel);
    renderer.ReadFrame(frame.data());
    return frame;
}

// A background picture whose top half is red and bottom half blue.
void SetRedOverBlueBackground(FaceModel& model) {
    Frame texels(256 * 256);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = i < texels.size() / 2 ? kRed : kBlue;
    }
    model.SetTexture(texels.data(), 256, 256, kTextureSlotBackground);
}

// A flat grid face at z = 5 from x -8 to 8 and y 6 to 34, textured with a
// checkerboard whose dark cells are half transparent. The jaw (2.1) is at
// y 12 and region 0 holds every vertex at or below it; 2.2 at y 16 and 9.15
// at y 22 give the mouth-nose unit; 7.1 is at y 20.
class GridHead {
public:
    static constexpr int32_t kColumns = 9;
    static constexpr int32_t kRows = 15;

    GridHead() : model((kColumns * kRows), 2 * (kColumns - 1) * (kRows - 1)) {
        for (int32_t r = 0; r < kRows; ++r) {
            for (int32_t c = 0; c < kColumns; ++c) {
                model.SetVertex(Index(r, c), X(c), Y(r), 5.0f);
            }
        }
        int32_t n = 0;
        for (int32_t r = 0; r + 1 < kRows; ++r) {
            for (int32_t c = 0; c + 1 < kColumns; ++c) {
                AddTriangle(n++, {Index(r, c), Index(r, c + 1), Index(r + 1, c + 1)});
                AddTriangle(n++, {Index(r, c), Index(r + 1, c + 1), Index(r + 1, c)});
            }
        }
        model.SetFeaturePointVertex(1, 0, Index(3, 4));   // 2.1
        model.SetFeaturePointVertex(1, 1, Index(5, 4));   // 2.2
        model.SetFeaturePointVertex(8, 14, Index(8, 4));  // 9.15
        model.SetFeaturePointVertex(6, 0, Index(7, 4));   // 7.1
        for (int32_t r = 0; r <= 3; ++r) {
            for (int32_t c = 0; c < kColumns; ++c) {
                model.EditRegionVertex(Index(r, c), 0, 1);
            }
        }
        model.SaveVertices(1);

        Frame texels(256 * 256);
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                bool dark = ((x / 32) + (y / 32)) % 2 != 0;
                texels[y * 256 + x] = dark ? 0x60204080 : 0x00E0C0A0;
            }
        }
        model.SetTexture(texels.data(), 256, 256, kTextureSlotFace);
        SetRedOverBlueBackground(model);
    }

    FaceModel model;

private:
    static int32_t Index(int32_t r, int32_t c) { return r * kColumns + c; }
    static float X(int32_t c) { return -8.0f + 2.0f * c; }
    static float Y(int32_t r) { return 6.0f + 2.0f * r; }

    void AddTriangle(int32_t n, const int32_t (&corners)[3]) {
        model.SetTriangle(n, corners[0], corners[1], corners[2]);
        for (int32_t k = 0; k < 3; ++k) {
            Vec3f p;
            model.GetVertex(corners[k], p);
            model.SetTexCoord(n, k, (p.x + 8.0f) / 16.0f, (34.0f - p.y) / 28.0f);
        }
        model.SetTriangleTexture(n, kTextureSlotFace);
    }
};

TEST(SoftHeadRendererFrame, BackgroundFillsTheFrameBottomUp) {
    FaceModel model(0, 0);  // no triangles: only the quads are drawn
    SetRedOverBlueBackground(model);
    std::unique_ptr<SoftHeadRenderer> renderer = MakeRenderer(&model, CPU_PATH_GENERIC);
    constexpr int32_t kSide = 64;
    renderer->SetViewport(kSide, kSide, nullptr);
    DrawHeadFrame(*renderer);
    Frame frame = ReadBack(*renderer, kSide, kSide);

    // Row 0 of the buffer is the bottom of the picture.
    for (int32_t x : {0, kSide / 2, kSide - 1}) {
        EXPECT_EQ(frame[x], kBlue) << "first row, column " << x;
        EXPECT_EQ(frame[(kSide - 1) * kSide + x], kRed) << "last row, column " << x;
    }
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            ASSERT_EQ(frame[y * kSide + x], y < kSide / 2 ? kBlue : kRed)
                << "column " << x << " row " << y;
        }
    }
}

TEST(SoftHeadRendererFrame, TriangleOfASlotWithoutTextureDrawsBlack) {
    FaceModel model(0, 0);
    SetRedOverBlueBackground(model);
    std::unique_ptr<SoftHeadRenderer> renderer = MakeRenderer(&model, CPU_PATH_GENERIC);
    renderer->SetViewport(32, 32, nullptr);
    for (TextureSlot slot : {3, 12, -1}) {
        renderer->BeginFrame();
        for (const FaceTriangle& triangle : BackgroundQuad) {
            EXPECT_EQ(renderer->DrawTriangle(triangle, 255, 255, 255, slot), 1);
        }
        renderer->EndFrame();
        Frame frame = ReadBack(*renderer, 32, 32);
        for (uint32_t pixel : frame) {
            ASSERT_EQ(pixel & 0x00FFFFFF, 0u) << "slot " << slot;
        }
    }
}

// A model file may hold any float: corners that are no number or infinite
// are cut at no number by the frame clipping, whose colours then stay in
// range (the sanitizer builds stop at an overflow), and the rest is drawn.
TEST(SoftHeadRendererFrame, CornersThatAreNoNumberLeaveTheRestDrawn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vec3f corners[] = {{nan, 20.0f, 5.0f}, {-inf, 20.0f, 5.0f}, {0.0f, inf, 5.0f},
                             {-3e38f, -3e38f, 5.0f}, {0.0f, 20.0f, nan}};
    auto draw = [](const Vec3f* corner, int32_t perspective) {
        GridHead head;
        if (corner != nullptr) {
            head.model.SetVertex(4 * GridHead::kColumns + 4, corner->x, corner->y, corner->z);
        }
        std::unique_ptr<SoftHeadRenderer> renderer = MakeRenderer(&head.model, CPU_PATH_GENERIC);
        renderer->SetPerspective(perspective);
        constexpr int32_t kSide = 64;
        renderer->SetViewport(kSide, kSide, nullptr);
        DrawHeadFrame(*renderer);
        return ReadBack(*renderer, kSide, kSide);
    };
    for (int32_t perspective : {0, 1}) {
        const Frame whole = draw(nullptr, perspective);
        for (const Vec3f& corner : corners) {
            // The frame's corner is far from every triangle of that vertex.
            EXPECT_EQ(draw(&corner, perspective)[0], whole[0])
                << "perspective " << perspective << ", corner " << corner.x << " " << corner.y
                << " " << corner.z;
        }
    }
}

TEST(SoftHeadRendererFrame, OpeningTheJawChangesOnlyTheLowerFace) {
    GridHead head;
    std::unique_ptr<SoftHeadRenderer> renderer = MakeRenderer(&head.model, CPU_PATH_GENERIC);
    constexpr int32_t kSide = 72;  // two pixels a model unit, y 2 at row 0
    renderer->SetViewport(kSide, kSide, nullptr);
    DrawHeadFrame(*renderer);
    Frame neutral = ReadBack(*renderer, kSide, kSide);

    head.model.SetFap(2, 512);  // FAP 3: the jaw drops 3 units
    ASSERT_EQ(head.model.ApplyFaps(), 1);
    DrawHeadFrame(*renderer);
    Frame open = ReadBack(*renderer, kSide, kSide);

    // Vertices above y 12 stay, so nothing above y 14 (row 24) may change.
    int32_t changed = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            if (neutral[y * kSide + x] != open[y * kSide + x]) {
                ++changed;
                EXPECT_LE(y, 24) << "column " << x;
                EXPECT_GE(x, 19) << "row " << y;
                EXPECT_LE(x, 52) << "row " << y;
            }
        }
    }
    EXPECT_GT(changed, 100);
}

// The turned head with an open jaw, blended overlay included.
Frame DrawTurnedHead(int32_t cpuPath, int32_t width, int32_t height, bool intoCallerBuffer) {
    GridHead head;
    head.model.SetFap(2, 300);
    head.model.SetFap(47, 8000);   // pitch
    head.model.SetFap(48, 25000);  // yaw
    head.model.SetFap(49, -5000);  // roll
    head.model.ApplyFaps();
    std::unique_ptr<SoftHeadRenderer> renderer = MakeRenderer(&head.model, cpuPath);
    Frame frame(static_cast<size_t>(width) * height, kSentinel);
    if (intoCallerBuffer) {
        renderer->SetViewport(width, height, frame.data());
        DrawHeadFrame(*renderer);
    } else {
        renderer->SetViewport(width, height, nullptr);
        DrawHeadFrame(*renderer);
        renderer->ReadFrame(frame.data());
    }
    return frame;
}

TEST(SoftHeadRendererFrame, ProcessorPathsGiveTheSameFrame) {
    Frame generic = DrawTurnedHead(CPU_PATH_GENERIC, 96, 80, false);
    int32_t red = 0, blue = 0, other = 0;
    for (uint32_t pixel : generic) {
        red += pixel == kRed;
        blue += pixel == kBlue;
        other += pixel != kRed && pixel != kBlue;
    }
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
    ASSERT_GT(other, 500);  // the head and the blended overlay
    for (int32_t path : {CPU_PATH_P3, CPU_PATH_P4}) {
        Frame frame = DrawTurnedHead(path, 96, 80, false);
        EXPECT_TRUE(frame == generic) << "path " << path;
    }
}

TEST(SoftHeadRendererFrame, CallerBufferGetsTheFrameThatReadFrameGives) {
    for (auto [width, height] : {std::pair{96, 80}, std::pair{50, 70}}) {
        Frame direct = DrawTurnedHead(CPU_PATH_GENERIC, width, height, true);
        Frame readBack = DrawTurnedHead(CPU_PATH_GENERIC, width, height, false);
        EXPECT_TRUE(direct == readBack) << width << " x " << height;
    }
}

TEST(SoftHeadRendererFrame, SquareSetUpOnAnOutputNotSquareStaysInTheCallersBuffer) {
    FaceModel model(0, 0);
    SetRedOverBlueBackground(model);
    std::unique_ptr<SoftHeadRenderer> renderer = MakeRenderer(&model, CPU_PATH_GENERIC);
    renderer->SetSquareOrtho(1);
    for (auto [width, height] : {std::pair{40, 20}, std::pair{20, 40}}) {
        Frame large(64 * 64, kSentinel);
        renderer->SetViewport(64, 64, large.data());
        Frame small(static_cast<size_t>(width) * height, kSentinel);
        renderer->SetViewport(width, height, small.data());
        DrawHeadFrame(*renderer);

        int32_t viewport[4] = {};
        renderer->GetDevice()->GetIntegerv(SD_GET_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], width);
        EXPECT_EQ(viewport[3], height);
        // Every pixel cleared or drawn, none beyond.
        for (uint32_t pixel : small) {
            ASSERT_NE(pixel, kSentinel) << width << " x " << height;
        }
        EXPECT_EQ(small.front(), width < height ? 0x00333333u : kBlue);
        for (uint32_t pixel : large) {
            ASSERT_EQ(pixel, kSentinel);
        }
    }
}

// A refused size must not leave the device drawing into the buffer handed in
// with the size before, which the caller may free: under AddressSanitizer a
// write into it is a finding.
TEST(SoftHeadRendererFrame, RefusedSizeDrawsIntoNoBufferUntilASizeIsAccepted) {
    FaceModel model(0, 0);
    SetRedOverBlueBackground(model);
    for (int32_t path : {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4}) {
        std::unique_ptr<SoftHeadRenderer> renderer = MakeRenderer(&model, path);
        auto first = std::make_unique<uint32_t[]>(256 * 256);
        renderer->SetViewport(256, 256, first.get());
        Frame refused(8193 * 4, kSentinel);  // a side above the device's largest
        renderer->SetViewport(8193, 4, refused.data());
        first.reset();
        DrawHeadFrame(*renderer);
        renderer->ReadFrame(refused.data());
        for (uint32_t pixel : refused) {
            ASSERT_EQ(pixel, kSentinel) << "path " << path;
        }

        Frame accepted(32 * 32, kSentinel);
        renderer->SetViewport(32, 32, accepted.data());
        DrawHeadFrame(*renderer);
        EXPECT_EQ(accepted.front(), kBlue) << "path " << path;
        EXPECT_EQ(accepted.back(), kRed) << "path " << path;
    }
}

}  // namespace
