// The OpenGL renderer on Mesa against the software renderer, its picking,
// its wireframe and lit modes, and renderers sharing the process.
#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstring>
#include <thread>

#include "GlTestSupport.h"

namespace {

using gltest::BitmapRenderer;
using gltest::Pixels;

constexpr uint32_t kClear = 0x333333;  // 0.2 grey, blue, green and red

// Mesa samples at pixel centres and addresses texels by the whole
// coordinate, the software device at frame positions, one frame position on,
// and blends with (alpha >> 1) / 128: edges and texel seams land a pixel
// apart, so a small share of pixels differs by far and the mean a little.
constexpr int kFarBound = 48;
constexpr double kMaxMean = 6.0;
constexpr double kMaxFarShare = 0.04;

void Neutral(FapScheduler&) {}
void Viseme(FapScheduler& s) { s.AddViseme(3, 63, 0, 400); }
void Turned(FapScheduler& s) { s.AddHeadMotion(20, 40, 10, 0, 400); }

struct Case {
    const char* name;
    void (*fill)(FapScheduler&);
    int32_t width;
    int32_t height;
};

TEST(GlHeadRendererTest, DrawsTheHeadAsTheSoftwareRendererDoes) {
    const Case cases[] = {
        {"neutral", Neutral, 256, 256}, {"viseme", Viseme, 256, 256}, {"turned", Turned, 256, 256},
        {"neutral", Neutral, 200, 100}, {"viseme", Viseme, 200, 100}, {"turned", Turned, 200, 100},
        {"neutral", Neutral, 100, 200}, {"viseme", Viseme, 100, 200}, {"turned", Turned, 100, 200},
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.name) + "_" + std::to_string(c.width) + "x" +
                           std::to_string(c.height);
        SCOPED_TRACE(name);
        std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
        ASSERT_NE(model, nullptr);
        gltest::PoseAt(*model, c.fill, 200);
        BitmapRenderer gl(model.get(), c.width, c.height);
        ASSERT_EQ(gl.InitResult(), 1);
        Pixels glFrame = gl.Draw();
        Pixels softFrame = gltest::SoftFrame(model.get(), c.width, c.height);
        gltest::SaveSideBySide("gl_soft_" + name, c.width, c.height, {&glFrame, &softFrame});
        gltest::Difference d = gltest::Compare(glFrame, softFrame, kFarBound);
        EXPECT_LT(d.mean, kMaxMean);
        EXPECT_LT(d.beyondShare, kMaxFarShare);
        // Not a cleared frame that happens to be close: the head is there.
        EXPECT_GT(gltest::Compare(glFrame, Pixels(glFrame.size(), kClear), 0).beyondShare, 0.5);
    }
}

TEST(GlHeadRendererTest, DrawsThroughMesaIntoTheDibWithTheFormatChosen) {
    std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
    BitmapRenderer gl(model.get(), 64, 32);
    ASSERT_EQ(gl.InitResult(), 1);
    EXPECT_EQ(GlHeadRenderer::GetRendererCount(), 1);
    PIXELFORMATDESCRIPTOR pfd{};
    DescribePixelFormat(&gl.DC(), GetPixelFormat(&gl.DC()), sizeof pfd, &pfd);
    EXPECT_EQ(pfd.dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL),
              PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL);
    EXPECT_EQ(pfd.cDepthBits, 24);  // 32 asked

    gl.Renderer().BeginFrame();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    gl.Renderer().EndFrame();
    // A GL call that reached a dispatcher without a context answers null.
    ASSERT_NE(version, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(std::strstr(version, "Mesa"), nullptr) << version;
    EXPECT_NE(std::strstr(renderer, "pipe"), nullptr) << renderer;
    EXPECT_EQ(depthBits, 24);
    // The cleared frame is in the DIB.
    EXPECT_EQ(gl.Bits()[0] & 0xFFFFFF, kClear);
}

TEST(GlHeadRendererTest, DrawsTheSavedPoseWhenAsked) {
    std::unique_ptr<FaceModel> neutral = gltest::MakeStagedHead();
    std::unique_ptr<FaceModel> speaking = gltest::MakeStagedHead();
    gltest::PoseAt(*speaking, Viseme, 200);  // saves the neutral pose as pose 1 first
    BitmapRenderer gl(speaking.get(), 128, 128);
    Pixels current = gl.Draw();
    gl.Renderer().SetDrawSavedPose(1, 1);
    Pixels saved = gl.Draw();
    EXPECT_NE(saved, current);
    EXPECT_EQ(saved, BitmapRenderer(neutral.get(), 128, 128).Draw());
}

TEST(GlHeadRendererTest, TheSquareSetUpDrawsInTheLargestCentredSquare) {
    std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
    auto squareFrame = [&](int32_t width, int32_t height) {
        BitmapRenderer gl(model.get(), width, height);
        gl.Renderer().SetSquareOrtho(1);
        gl.Renderer().Resize(width, height);
        EXPECT_EQ(gl.Renderer().IsViewportChanged(), 1);
        return gl.Draw();
    };
    Pixels square = squareFrame(100, 100);
    Pixels wide = squareFrame(200, 100);
    Pixels inside;
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            uint32_t got = wide[static_cast<size_t>(y) * 200 + x];
            if (x >= 50 && x < 150) {
                inside.push_back(got);
            } else {
                ASSERT_EQ(got & 0xFFFFFF, kClear) << x << ", " << y;
            }
        }
    }
    // The offset moves Mesa's sample grid by whole pixels; its rounding of
    // edges and texel seams may still fall either way.
    gltest::Difference d = gltest::Compare(inside, square, kFarBound);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.beyondShare, 0.01);
}

// The head's triangles as the standard camera puts them on a 256 x 256
// frame: window x and y (y up), and the eye's depth (larger is nearer).
struct Projected {
    std::array<double, 3> x, y, z;
};

std::vector<Projected> Project(const FaceModel& model, int32_t side) {
    std::vector<Projected> out(static_cast<size_t>(model.GetTriangleCount()));
    for (int32_t n = 0; n < model.GetTriangleCount(); ++n) {
        int32_t c[3];
        model.GetTriangle(n, c[0], c[1], c[2]);
        for (int k = 0; k < 3; ++k) {
            Vec3f p;
            model.GetVertex(c[k], p);
            out[n].x[k] = (p.x + 18.0) / 36.0 * side;
            out[n].y[k] = (p.y - 20.0 + 18.0) / 36.0 * side;
            out[n].z[k] = p.z;
        }
    }
    return out;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Separating axes: the square's two and the triangle's three edge normals.
bool TouchesSquare(const Projected& t, double cx, double cy, double half) {
    auto separated = [&](double nx, double ny) {
        double lo = 1e30, hi = -1e30;
        for (int k = 0; k < 3; ++k) {
            double d = (t.x[k] - cx) * nx + (t.y[k] - cy) * ny;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        double r = half * (std::fabs(nx) + std::fabs(ny));
        return lo > r || hi < -r;
    };
    if (separated(1, 0) || separated(0, 1)) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        int j = (k + 1) % 3;
        if (separated(-(t.y[j] - t.y[k]), t.x[j] - t.x[k])) {
            return false;
        }
    }
    return true;
}

// The depth at (px, py) when the triangle covers it well inside.
bool DepthInside(const Projected& t, double px, double py, double& depth) {
    double area = Cross(t.x[1] - t.x[0], t.y[1] - t.y[0], t.x[2] - t.x[0], t.y[2] - t.y[0]);
    if (std::fabs(area) < 1e-9) {
        return false;
    }
    double w[3];
    for (int k = 0; k < 3; ++k) {
        int a = (k + 1) % 3, b = (k + 2) % 3;
        w[k] = Cross(t.x[b] - t.x[a], t.y[b] - t.y[a], px - t.x[a], py - t.y[a]) / area;
        if (w[k] < 0.05) {
            return false;
        }
    }
    depth = w[0] * t.z[0] + w[1] * t.z[1] + w[2] * t.z[2];
    return true;
}

int32_t PickAt(BitmapRenderer& gl, int32_t x, int32_t y, int32_t& name2) {
    int32_t name1 = -1;
    name2 = -1;
    gl.Renderer().BeginFrame(1, x, y);
    DrawHeadFrameSteps(gl.Renderer(), true);
    gl.Renderer().EndFrame(0, &name1, &name2);
    return name1;
}

TEST(GlHeadRendererTest, PicksTheFirstTriangleDrawnUnderThePointAndNothingOffTheHead) {
    constexpr int32_t kSide = 256;
    std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
    BitmapRenderer gl(model.get(), kSide, kSide);
    ASSERT_EQ(gl.InitResult(), 1);
    std::vector<Projected> tris = Project(*model, kSide);

    // Points inside a frontmost triangle that is also the first one drawn
    // touching the 9 x 9 pick square there, and a dense point whose hits
    // overflow the 64 entries: the first record is still read.
    int frontPicks = 0;
    bool sawOverflow = false;
    for (int32_t y = 8; y < kSide - 8 && !(frontPicks >= 3 && sawOverflow); y += 3) {
        for (int32_t x = 8; x < kSide - 8 && !(frontPicks >= 3 && sawOverflow); x += 3) {
            // gluPickMatrix centres the square on (x, y) itself.
            double px = x, py = y;
            int32_t first = -1, firstWide = -1, touching = 0, front = -1;
            double frontDepth = -1e30;
            for (size_t n = 0; n < tris.size(); ++n) {
                if (TouchesSquare(tris[n], px, py, 4.5)) {
                    ++touching;
                }
                // Ties at the square's rim may go either way: only points
                // whose first triangle is the same a pixel either side count.
                if (first < 0 && TouchesSquare(tris[n], px, py, 3.5)) {
                    first = static_cast<int32_t>(n);
                }
                if (firstWide < 0 && TouchesSquare(tris[n], px, py, 5.5)) {
                    firstWide = static_cast<int32_t>(n);
                }
                double depth = 0;
                if (DepthInside(tris[n], px, py, depth) && depth > frontDepth) {
                    frontDepth = depth;
                    front = static_cast<int32_t>(n);
                }
            }
            // A record of no names (the background quad) and one per triangle.
            bool overflow = 3 + 5 * touching > GlHeadRenderer::kSelectBufferSize;
            bool frontCase = first == front && frontPicks < 3;
            bool overflowCase = overflow && !sawOverflow;
            if (first < 0 || first != firstWide || !(frontCase || overflowCase)) {
                continue;
            }
            frontPicks += frontCase ? 1 : 0;
            sawOverflow = sawOverflow || overflowCase;
            SCOPED_TRACE(testing::Message() << x << ", " << y << " touching " << touching);
            int32_t name2 = -1;
            EXPECT_EQ(PickAt(gl, x, y, name2), 3);
            EXPECT_EQ(name2, first);
        }
    }
    EXPECT_EQ(frontPicks, 3);
    EXPECT_TRUE(sawOverflow);

    // The corner of the frame is background only.
    int32_t name2 = -1;
    EXPECT_EQ(PickAt(gl, 2, 2, name2), 0);
    // A picking frame, even one whose pick nobody reads, leaves drawing as
    // it was.
    gl.Renderer().BeginFrame(1, 128, 128);
    DrawHeadFrameSteps(gl.Renderer(), true);
    gl.Renderer().EndFrame(0, nullptr, nullptr);
    EXPECT_EQ(gl.Draw(), BitmapRenderer(model.get(), kSide, kSide).Draw());
}

TEST(GlHeadRendererTest, OutlinesLeaveInteriorsClearAndLitModeShowsTheSlotColours) {
    constexpr int32_t kSide = 1024;  // triangles wide enough to sample inside
    std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
    BitmapRenderer gl(model.get(), kSide, kSide);
    ASSERT_EQ(gl.InitResult(), 1);
    gl.Renderer().SetPolygonMode(GlHeadRenderer::kWireframe);
    Pixels outlines = gl.Draw(false);
    gl.Renderer().SetPolygonMode(GlHeadRenderer::kLit);
    Pixels lit = gl.Draw(false);
    gltest::SaveSideBySide("gl_outlines_lit", kSide, kSide, {&outlines, &lit});

    std::vector<Projected> tris = Project(*model, kSide);
    int checked = 0;
    for (int32_t n = 0; n < model->GetTriangleCount(); ++n) {
        const Projected& t = tris[static_cast<size_t>(n)];
        double px = (t.x[0] + t.x[1] + t.x[2]) / 3.0, py = (t.y[0] + t.y[1] + t.y[2]) / 3.0;
        int32_t x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
        double depth = 0, frontDepth = -1e30;
        int32_t front = -1;
        bool nearEdge = false;
        for (int32_t m = 0; m < model->GetTriangleCount(); ++m) {
            // Any outline within two pixels would light the sample.
            if (TouchesSquare(tris[static_cast<size_t>(m)], x + 0.5, y + 0.5, 2.5) &&
                !DepthInside(tris[static_cast<size_t>(m)], x + 0.5, y + 0.5, depth)) {
                nearEdge = true;
            }
            if (DepthInside(tris[static_cast<size_t>(m)], x + 0.5, y + 0.5, depth) &&
                depth > frontDepth) {
                frontDepth = depth;
                front = m;
            }
        }
        TextureSlot slot = -1;
        model->GetTriangleTexture(n, slot);
        if (front != n || nearEdge || x < 0 || y < 0 || x >= kSide || y >= kSide) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "triangle " << n << " slot " << slot);
        size_t at = static_cast<size_t>(y) * kSide + x;
        EXPECT_EQ(outlines[at] & 0xFFFFFF, kClear);
        // Flat shading lights the triangle with its last corner's normal,
        // turned to the eye for a back face: the scene's ambient 0.2, light
        // 0's ambient 0.1 and diffuse 0.5 from the eye's direction.
        Vec3f normal;
        model->GetCornerNormal(n, 2, normal);
        double area = Cross(t.x[1] - t.x[0], t.y[1] - t.y[0], t.x[2] - t.x[0], t.y[2] - t.y[0]);
        double facing = area > 0 ? normal.z : -normal.z;
        double light = 0.3 + 0.5 * std::max(0.0, facing);
        const GlHeadRenderer::SlotColour& c = GlHeadRenderer::kSlotColours[slot];
        const int expected[3] = {c.b, c.g, c.r};
        for (int k = 0; k < 3; ++k) {
            int got = static_cast<int>((lit[at] >> (8 * k)) & 0xFF);
            EXPECT_NEAR(got, std::min(255.0, expected[k] * light), 3.0) << "channel " << k;
        }
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

// Two heads, the second in a viseme and with a plain face.
struct TwoHeads {
    std::unique_ptr<FaceModel> a = gltest::MakeStagedHead();
    std::unique_ptr<FaceModel> b = gltest::MakeStagedHead();
    TwoHeads() {
        gltest::PoseAt(*b, Viseme, 200);
        playertest::SetPlainTexture(*b, kTextureSlotFace, 0xFF2060C0);
    }
};

TEST(GlHeadRendererTest, RenderersOnOneThreadDrawTheirOwnFramesInTurn) {
    TwoHeads heads;
    Pixels aloneA = BitmapRenderer(heads.a.get(), 120, 90).Draw();
    Pixels aloneB = BitmapRenderer(heads.b.get(), 120, 90).Draw();
    ASSERT_NE(aloneA, aloneB);
    BitmapRenderer a(heads.a.get(), 120, 90);
    BitmapRenderer b(heads.b.get(), 120, 90);  // made after a, on the same thread
    EXPECT_EQ(GlHeadRenderer::GetRendererCount(), 2);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(a.Draw(), aloneA);
        EXPECT_EQ(b.Draw(), aloneB);
    }
}

TEST(GlHeadRendererTest, RenderersOnTwoThreadsDrawTheirOwnFrames) {
    TwoHeads heads;
    Pixels aloneA = BitmapRenderer(heads.a.get(), 120, 90).Draw();
    Pixels aloneB = BitmapRenderer(heads.b.get(), 120, 90).Draw();
    std::atomic<int> wrongA{0}, wrongB{0};
    auto run = [](FaceModel* model, const Pixels& alone, std::atomic<int>& wrong) {
        BitmapRenderer r(model, 120, 90);
        for (int frame = 0; frame < 20; ++frame) {
            wrong += r.Draw() != alone ? 1 : 0;
        }
    };
    std::thread ta(run, heads.a.get(), std::cref(aloneA), std::ref(wrongA));
    std::thread tb(run, heads.b.get(), std::cref(aloneB), std::ref(wrongB));
    ta.join();
    tb.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
    EXPECT_EQ(GlHeadRenderer::GetRendererCount(), 0);
}

TEST(GlHeadRendererTest, ReleaseInsideAFrameGivesTheLockBack) {
    std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
    auto inFrame = std::make_unique<BitmapRenderer>(model.get(), 32, 32);
    inFrame->Renderer().BeginFrame();
    inFrame->Renderer().Release();
    EXPECT_EQ(inFrame->Renderer().DrawModel(), 0);
    // Another thread can draw at once.
    Pixels drawn;
    std::thread other([&] { drawn = BitmapRenderer(model.get(), 32, 32).Draw(); });
    other.join();
    EXPECT_EQ(drawn.size(), 32u * 32u);
}

TEST(GlHeadRendererTest, InitWithoutAContextAnswersZero) {
    std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
    MemoryDC noBitmap;  // nothing to draw on
    GlHeadRenderer renderer;
    EXPECT_EQ(renderer.Init(&noBitmap, model.get(), 1, 32), 0);
    EXPECT_EQ(renderer.GetContext(), nullptr);
    renderer.BeginFrame();
    EXPECT_EQ(renderer.DrawModel(), 0);
    renderer.EndFrame();
    // A window format is not one a memory DC can take.
    BitmapRenderer withBitmap(model.get(), 8, 8);
    GlHeadRenderer windowed;
    MemoryDC other;
    auto dib = gltest::MakeDib(8, 8);
    other.SelectBitmap(dib.get());
    EXPECT_EQ(windowed.Init(&other, model.get(), 0, 32), 0);
    other.SelectBitmap(nullptr);
}

}  // namespace
