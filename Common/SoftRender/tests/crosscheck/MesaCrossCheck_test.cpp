// The software device against Mesa's fixed-function pipeline (OSMesa, GL
// 1.1 calls): the same projection, nearest sampling with repeat, replace
// texturing, source-alpha blending and flat lighting, read back as BGRA.
//
// Conventions differ in known ways, which the comparisons line up or allow
// for: the device samples coverage at whole frame positions and Mesa at pixel
// centres, and the device's texture ray for a pixel passes one frame position
// further on in both directions, so Mesa's picture is moved by half a pixel
// one way or the other to meet the sample being compared; the device
// truncates corners to whole pixels (pixels near an edge are ties and are not
// compared); it addresses texels from corner 1's whole texel, so corner
// coordinates are put on texel boundaries; its blend weight is
// (alpha >> 1) / 128; it lights a flat triangle once with its face normal,
// reversed for a back face (Mesa's two-sided lighting), and truncates in
// fixed point.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "../SoftRenderTestUtil.h"
#include "SoftDeviceFactory.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

// Wide enough for rows of several of the device's 32-pixel texture runs.
constexpr int kWidth = 256;
constexpr int kHeight = 192;

struct Volume {
    bool perspective;
    double left, right, bottom, top, zNear, zFar;
};

const Volume kVolumes[] = {
    {true, -1.0, 1.0, -0.75, 0.75, 1.0, 1000.0},
    {false, -4.0, 4.0, -3.0, 3.0, 1.0, 1000.0},
};

struct Vertex {
    float x, y, z;
    float s, t;
};

struct Triangle {
    Vertex v[3];
    uint8_t colour[4];  // red, green, blue, alpha
};

// How far Mesa's picture is moved, in pixels right and up, so that its pixel
// centre c + 1/2 falls on the device's sample for pixel c: the coverage
// sample at frame position c, or the texture ray at c + 1.
constexpr double kCoverageShift = 0.5;
constexpr double kTextureShift = -0.5;

// A Mesa context drawing into its own BGRA buffer.
class MesaFrame {
public:
    MesaFrame(const Volume& volume, double shift) : pixels_(kWidth * kHeight) {
        context_ = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
        if (context_ == nullptr ||
            !OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
            return;
        }
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glTranslated(2.0 * shift / kWidth, 2.0 * shift / kHeight, 0.0);
        if (volume.perspective) {
            glFrustum(volume.left, volume.right, volume.bottom, volume.top, volume.zNear,
                      volume.zFar);
        } else {
            glOrtho(volume.left, volume.right, volume.bottom, volume.top, volume.zNear,
                    volume.zFar);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glShadeModel(GL_FLAT);
        glDisable(GL_DITHER);
        ready_ = true;
    }
    ~MesaFrame() {
        if (context_ != nullptr) {
            OSMesaDestroyContext(context_);
        }
    }
    bool Ready() const { return ready_; }
    std::vector<uint32_t> Read() {
        glFinish();
        std::vector<uint32_t> out(kWidth * kHeight);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

private:
    OSMesaContext context_ = nullptr;
    std::vector<uint32_t> pixels_;
    bool ready_ = false;
};

std::unique_ptr<SoftDevice> MakeDevice(const Volume& volume) {
    std::unique_ptr<SoftDevice> d = CreateSoftDevice(CPU_PATH_GENERIC);
    d->Viewport(0, 0, kWidth, kHeight);
    d->MatrixMode(SD_PROJECTION);
    if (volume.perspective) {
        d->Frustum(volume.left, volume.right, volume.bottom, volume.top, volume.zNear, volume.zFar);
    } else {
        d->Ortho(volume.left, volume.right, volume.bottom, volume.top, volume.zNear, volume.zFar);
    }
    d->MatrixMode(SD_MODELVIEW);
    d->LoadIdentity();
    return d;
}

void DrawDevice(SoftDevice& d, const std::vector<Triangle>& tris) {
    d.Begin(SD_TRIANGLES);
    for (const Triangle& t : tris) {
        d.Color4ub(t.colour[0], t.colour[1], t.colour[2], t.colour[3]);
        for (const Vertex& v : t.v) {
            d.TexCoord2d(v.s, v.t);
            const float p[3] = {v.x, v.y, v.z};
            d.Vertex3fv(p);
        }
    }
    d.End();
}

// The unit normal of the triangle's plane, counter-clockwise facing out.
std::array<float, 3> PlaneNormal(const Triangle& t) {
    const Vertex &a = t.v[0], &b = t.v[1], &c = t.v[2];
    double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    double e2[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                   e1[0] * e2[1] - e1[1] * e2[0]};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {float(n[0] / len), float(n[1] / len), float(n[2] / len)};
}

void DrawMesa(const std::vector<Triangle>& tris, bool withNormals) {
    glBegin(GL_TRIANGLES);
    for (const Triangle& t : tris) {
        glColor4ub(t.colour[0], t.colour[1], t.colour[2], t.colour[3]);
        if (withNormals) {
            std::array<float, 3> n = PlaneNormal(t);
            glNormal3f(n[0], n[1], n[2]);
        }
        for (const Vertex& v : t.v) {
            glTexCoord2f(v.s, v.t);
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
}

// Frame position (device convention) of an eye-space point.
std::array<double, 2> Project(const Volume& vol, const Vertex& v) {
    double scale = kWidth * (vol.perspective ? vol.zNear : 1.0) / (vol.right - vol.left);
    double cx = std::trunc(-vol.left / (vol.right - vol.left) * kWidth);
    double cy = std::trunc(vol.top / (vol.top - vol.bottom) * kHeight);
    double f = vol.perspective ? scale / -v.z : scale;
    return {cx + f * v.x, cy + f * v.y};
}

// How far the device's edges may lie from the exact ones, in pixels: its
// corners are truncated to whole pixels (up to the square root of two across
// an edge) and its columns are rounded away from an edge's upper end (up to
// one pixel more).
constexpr double kEdgeMargin = 2.5;

// The pixels of the frame at least kEdgeMargin from every edge of every
// triangle: these have one clear answer, inside or outside.
std::vector<bool> ClearOfEdges(const Volume& vol, const std::vector<Triangle>& tris) {
    std::vector<bool> clear(kWidth * kHeight, true);
    for (const Triangle& t : tris) {
        std::array<double, 2> p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = Project(vol, t.v[i]);
        }
        for (int i = 0; i < 3; ++i) {
            const auto& a = p[i];
            const auto& b = p[(i + 1) % 3];
            double dx = b[0] - a[0], dy = b[1] - a[1];
            double len2 = dx * dx + dy * dy;
            for (int r = 0; r < kHeight; ++r) {
                for (int c = 0; c < kWidth; ++c) {
                    double u = len2 > 0 ? ((c - a[0]) * dx + (r - a[1]) * dy) / len2 : 0;
                    u = std::clamp(u, 0.0, 1.0);
                    double ex = a[0] + u * dx - c, ey = a[1] + u * dy - r;
                    if (ex * ex + ey * ey < kEdgeMargin * kEdgeMargin) {
                        clear[r * kWidth + c] = false;
                    }
                }
            }
        }
    }
    return clear;
}

// Smallest frame area of a random triangle, in pixels: big enough for a few
// hundred pixels clear of its edges.
constexpr double kMinArea = kWidth * kHeight / 10.0;

// A random triangle in front of the eye, facing either way, mostly inside the
// frame (corners may leave it); its corners lie up to depthSpread in front of
// or behind its centre.
Triangle RandomTriangle(std::mt19937& rng, const Volume& vol, float depthSpread) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (;;) {
        Triangle t;
        float cx = 1.5f * unit(rng), cy = 1.0f * unit(rng), cz = -4.0f + unit(rng);
        for (Vertex& v : t.v) {
            v = {cx + 3.5f * unit(rng), cy + 3.5f * unit(rng), cz + depthSpread * unit(rng), 0, 0};
        }
        for (uint8_t& c : t.colour) {
            c = uint8_t(rng());
        }
        std::array<double, 2> p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = Project(vol, t.v[i]);
        }
        double area = 0.5 * ((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) -
                             (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]));
        if (std::abs(area) >= kMinArea) {
            return t;
        }
    }
}

int ChannelDifference(uint32_t a, uint32_t b, int shift) {
    return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
}

// Texel (c, r) of a 64 x 64 texture carries c in blue and r in green.
std::vector<uint32_t> IndexTexture() {
    std::vector<uint32_t> texels(64 * 64);
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
            texels[r * 64 + c] = 0xFF000000u | uint32_t(r) << 8 | uint32_t(c);
        }
    }
    return texels;
}

// The 64 x 64 texels as the current texture of both: Mesa's sampled nearest
// with repeat and replacing the colour, the device's as its texture 1.
void UseIndexTexture(SoftDevice& d, const std::vector<uint32_t>& texels) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glEnable(GL_TEXTURE_2D);
    d.BindTexture(SD_TEXTURE_2D, 1);
    d.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 64, 64, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                 texels.data());
    d.Enable(SD_TEXTURE_2D);
}

struct FramePair {
    std::vector<uint32_t> mesa;  // empty when no Mesa context could be made
    std::vector<uint32_t> device;
};

// The triangles textured with the index texels on black, by Mesa (its
// picture moved by shift) and by the device.
FramePair DrawIndexTextured(const Volume& vol, double shift, const std::vector<Triangle>& tris,
                            const std::vector<uint32_t>& texels) {
    FramePair frames;
    MesaFrame mesa(vol, shift);
    if (!mesa.Ready()) {
        return frames;
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    std::unique_ptr<SoftDevice> d = MakeDevice(vol);
    d->ClearColor(0, 0, 0, 0);
    d->Clear(SD_COLOR_BUFFER_BIT);
    UseIndexTexture(*d, texels);
    DrawMesa(tris, false);
    frames.mesa = mesa.Read();
    DrawDevice(*d, tris);
    frames.device = ReadFrame(*d);
    return frames;
}

class MesaCrossCheck : public ::testing::TestWithParam<int> {
protected:
    const Volume& Vol() const { return kVolumes[GetParam()]; }
};

}  // namespace

TEST_P(MesaCrossCheck, CoverageIsEqualAwayFromEdges) {
    std::mt19937 rng(11 + GetParam());
    int compared = 0, inside = 0;
    for (int round = 0; round < 12; ++round) {
        std::vector<Triangle> tris = {RandomTriangle(rng, Vol(), 1.0f)};
        tris[0].colour[0] = tris[0].colour[1] = tris[0].colour[2] = 255;
        MesaFrame mesa(Vol(), kCoverageShift);
        ASSERT_TRUE(mesa.Ready());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawMesa(tris, false);
        std::vector<uint32_t> expected = mesa.Read();

        std::unique_ptr<SoftDevice> d = MakeDevice(Vol());
        d->ClearColor(0, 0, 0, 0);
        d->Clear(SD_COLOR_BUFFER_BIT);
        DrawDevice(*d, tris);
        std::vector<uint32_t> frame = ReadFrame(*d);

        std::vector<bool> clear = ClearOfEdges(Vol(), tris);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (!clear[i]) {
                continue;
            }
            bool mesaCovers = (expected[i] & 0xFFFFFF) != 0;
            bool deviceCovers = (frame[i] & 0xFFFFFF) != 0;
            ASSERT_EQ(deviceCovers, mesaCovers)
                << "round " << round << " pixel " << i % kWidth << "," << i / kWidth;
            ++compared;
            inside += mesaCovers;
        }
    }
    EXPECT_GT(inside, 2000);
    EXPECT_GT(compared, 12 * kWidth * kHeight / 2);
}

TEST_P(MesaCrossCheck, TexelCoordinatesAgreeWithinOneTexel) {
    const std::vector<uint32_t> texels = IndexTexture();
    // Texture coordinates follow the corners' positions at a fixed density,
    // turned by a random angle, and wrap past 0..1 (repeat). In perspective
    // the device steps linearly between exact evaluations 32 pixels apart:
    // at about a texel per pixel and a moderate depth slope that stays within
    // a texel, where one linear step across a whole row would not. A
    // parallel row is exact and takes a denser texture, so that a pixel's
    // shift shows.
    const float perUnit = Vol().perspective ? 0.5f : 1.5f;  // texture widths per eye unit
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::mt19937 rng(23 + GetParam());
    int compared = 0, close = 0;
    for (int round = 0; round < 8; ++round) {
        std::vector<Triangle> tris = {RandomTriangle(rng, Vol(), 0.5f)};
        const float turn = angle(rng), cs = std::cos(turn), sn = std::sin(turn);
        for (Vertex& v : tris[0].v) {  // each corner on a texel boundary
            v.s = std::round(64.0f * perUnit * (cs * v.x + sn * v.y)) / 64.0f;
            v.t = std::round(64.0f * perUnit * (cs * v.y - sn * v.x)) / 64.0f;
        }
        const FramePair frames = DrawIndexTextured(Vol(), kTextureShift, tris, texels);
        ASSERT_FALSE(frames.mesa.empty());
        const std::vector<uint32_t>& expected = frames.mesa;
        const std::vector<uint32_t>& frame = frames.device;

        std::vector<bool> clear = ClearOfEdges(Vol(), tris);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (!clear[i] || expected[i] == 0) {
                continue;
            }
            auto ring = [](int a, int b) {
                int diff = (a - b) & 63;
                return std::min(diff, 64 - diff);
            };
            int ds = ring(int(frame[i] & 0xFF), int(expected[i] & 0xFF));
            int dt = ring(int((frame[i] >> 8) & 0xFF), int((expected[i] >> 8) & 0xFF));
            ++compared;
            close += ds <= 1 && dt <= 1;
        }
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GE(close, compared * 99 / 100) << close << " of " << compared;
}

// Corners that share one texture coordinate: GL draws that texel over the
// whole triangle, and so does the device.
TEST_P(MesaCrossCheck, EqualCoordinatesDrawTheirOneTexel) {
    const std::vector<uint32_t> texels = IndexTexture();
    const uint32_t texel = 0xFF000000u | 21u << 8 | 37u;  // the middle of column 37, row 21
    std::mt19937 rng(51 + GetParam());
    std::vector<Triangle> tris = {RandomTriangle(rng, Vol(), 0.5f)};
    for (Vertex& v : tris[0].v) {
        v.s = 37.5f / 64.0f;
        v.t = 21.5f / 64.0f;
    }
    const FramePair frames = DrawIndexTextured(Vol(), kCoverageShift, tris, texels);
    ASSERT_FALSE(frames.mesa.empty());
    const std::vector<uint32_t>& expected = frames.mesa;
    const std::vector<uint32_t>& frame = frames.device;

    std::vector<bool> clear = ClearOfEdges(Vol(), tris);
    int compared = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        if (clear[i] && expected[i] != 0) {
            ASSERT_EQ(expected[i], texel) << "Mesa, pixel " << i % kWidth << "," << i / kWidth;
            ASSERT_EQ(frame[i], texel) << "pixel " << i % kWidth << "," << i / kWidth;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST_P(MesaCrossCheck, BlendWithinThreeLevels) {
    // Squares with one-texel textures of every kind of alpha over a coloured frame.
    std::mt19937 rng(31 + GetParam());
    MesaFrame mesa(Vol(), kCoverageShift);
    ASSERT_TRUE(mesa.Ready());
    std::unique_ptr<SoftDevice> d = MakeDevice(Vol());
    glClearColor(0.3f, 0.6f, 0.9f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    d->ClearColor(0.3, 0.6, 0.9, 0.5);
    d->Clear(SD_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    d->Enable(SD_TEXTURE_2D);
    d->Enable(SD_BLEND);
    std::vector<uint32_t> texels(16);
    for (uint32_t& t : texels) {
        t = rng();
    }
    texels[0] &= 0x00FFFFFF;
    texels[1] |= 0xFF000000;
    std::vector<Triangle> all;
    for (int i = 0; i < 16; ++i) {
        // Overlapping columns: later squares blend over earlier ones.
        float x = -3.5f + 0.45f * i, y = (i % 2) ? -2.0f : -0.5f, z = -3.0f;
        Triangle a = {{{x, y, z, 0, 0}, {x + 0.9f, y, z, 1, 0}, {x + 0.9f, y + 2, z, 1, 1}}, {}};
        Triangle b = {{{x, y, z, 0, 0}, {x + 0.9f, y + 2, z, 1, 1}, {x, y + 2, z, 0, 1}}, {}};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &texels[i]);
        DrawMesa({a, b}, false);
        d->BindTexture(SD_TEXTURE_2D, 1);
        d->TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 1, 1, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                      &texels[i]);
        DrawDevice(*d, {a, b});
        all.push_back(a);
        all.push_back(b);
    }
    std::vector<uint32_t> expected = mesa.Read();
    std::vector<uint32_t> frame = ReadFrame(*d);
    std::vector<bool> clear = ClearOfEdges(Vol(), all);
    int compared = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        if (!clear[i]) {
            continue;
        }
        for (int shift : {0, 8, 16}) {
            ASSERT_LE(ChannelDifference(frame[i], expected[i], shift), 3)
                << "pixel " << i % kWidth << "," << i / kWidth << " shift " << shift;
        }
        ++compared;
    }
    EXPECT_GT(compared, 3000);
}

TEST_P(MesaCrossCheck, FlatLightingWithinTwoLevels) {
    const float ambient[4] = {0.15f, 0.1f, 0.2f, 1.0f};
    const float diffuse0[4] = {0.8f, 0.7f, 0.6f, 1.0f};
    const float diffuse1[4] = {0.3f, 0.5f, 0.4f, 1.0f};
    const float none[4] = {0, 0, 0, 1};
    const float direction0[4] = {0.3f, 0.4f, 1.0f, 0.0f};
    const float direction1[4] = {-1.0f, -0.2f, 0.5f, 0.0f};
    std::mt19937 rng(41 + GetParam());
    int compared = 0;
    for (int round = 0; round < 16; ++round) {
        std::vector<Triangle> tris = {RandomTriangle(rng, Vol(), 1.0f)};
        tris[0].colour[3] = 255;  // Mesa's alpha marks what it covers
        MesaFrame mesa(Vol(), kCoverageShift);
        ASSERT_TRUE(mesa.Ready());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        // No scene ambient (GL's default is 0.2); a back face is lit with its
        // normal reversed, as the device does.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
            glEnable(light);
            glLightfv(light, GL_AMBIENT, light == GL_LIGHT0 ? none : ambient);
            glLightfv(light, GL_DIFFUSE, light == GL_LIGHT0 ? diffuse0 : diffuse1);
            glLightfv(light, GL_SPECULAR, none);
            glLightfv(light, GL_POSITION, light == GL_LIGHT0 ? direction0 : direction1);
        }
        DrawMesa(tris, true);
        std::vector<uint32_t> expected = mesa.Read();

        std::unique_ptr<SoftDevice> d = MakeDevice(Vol());
        d->ClearColor(0, 0, 0, 0);
        d->Clear(SD_COLOR_BUFFER_BIT);
        d->Enable(SD_LIGHTING);
        for (int light : {0, 1}) {
            d->Enable(SD_LIGHT0 + light);
            d->Lightfv(SD_LIGHT0 + light, SD_AMBIENT, light == 0 ? none : ambient);
            d->Lightfv(SD_LIGHT0 + light, SD_DIFFUSE, light == 0 ? diffuse0 : diffuse1);
            d->Lightfv(SD_LIGHT0 + light, SD_SPECULAR, none);
            d->Lightfv(SD_LIGHT0 + light, SD_POSITION, light == 0 ? direction0 : direction1);
        }
        DrawDevice(*d, tris);
        std::vector<uint32_t> frame = ReadFrame(*d);

        std::vector<bool> clear = ClearOfEdges(Vol(), tris);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (!clear[i] || (expected[i] >> 24) == 0) {
                continue;
            }
            for (int shift : {0, 8, 16}) {
                ASSERT_LE(ChannelDifference(frame[i], expected[i], shift), 2)
                    << "round " << round << " pixel " << i % kWidth << "," << i / kWidth
                    << " shift " << shift;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000);
}

INSTANTIATE_TEST_SUITE_P(Projections, MesaCrossCheck, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "Perspective" : "Parallel";
                         });
