#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoftDeviceGeneric.h"
#include "SoftRenderTestUtil.h"

namespace {

const CpuPath kPaths[] = {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4};

struct TexCorner {
    float column, row, depth, s, t;
};

void DrawTextured(SoftDevice& d, std::initializer_list<TexCorner> corners) {
    d.Begin(SD_TRIANGLES);
    for (const TexCorner& c : corners) {
        d.TexCoord2d(c.s, c.t);
        const float v[3] = {c.column, c.row, -c.depth};
        d.Vertex3fv(v);
    }
    d.End();
}

// A square of two triangles over columns x0..x1 and rows y0..y1 with s and
// t running over [s0, s1] and [t0, t1].
void DrawTexturedSquare(SoftDevice& d, float x0, float y0, float x1, float y1, float depth,
                        float s0, float t0, float s1, float t1) {
    DrawTextured(d, {{x0, y0, depth, s0, t0}, {x1, y0, depth, s1, t0}, {x1, y1, depth, s1, t1}});
    DrawTextured(d, {{x0, y0, depth, s0, t0}, {x1, y1, depth, s1, t1}, {x0, y1, depth, s0, t1}});
}

void SetTexture(SoftDevice& d, const std::vector<uint32_t>& texels, int width, int height) {
    d.BindTexture(SD_TEXTURE_2D, 1);
    d.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, width, height, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                 texels.data());
    d.Enable(SD_TEXTURE_2D);
}

// Texel (column c, row r) of an 8 x 8 texture carries c and r in its bytes.
std::vector<uint32_t> IndexTexture() {
    std::vector<uint32_t> texels(64);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            texels[r * 8 + c] = 0xFF000000u | uint32_t(r) << 8 | uint32_t(c);
        }
    }
    return texels;
}

// Distance between a sampled texel index and an exact one, on a ring of 64.
int WrappedDistance(uint32_t sampled, double exact) {
    int d = (int(sampled) - int(exact)) & 63;
    return std::min(d, 64 - d);
}

}  // namespace

TEST(TexturedSpans, ParallelMappingIsExactAndCarriesTheTexelAlpha) {
    const std::vector<uint32_t> texels = IndexTexture();
    for (CpuPath path : kPaths) {
        std::unique_ptr<SoftDevice> d = MakePixelDevice(path, 16, 16);
        SetTexture(*d, texels, 8, 8);
        // s = (x + 0.5) / 8, so pixel samples fall mid-texel; w s and h t are
        // whole at every corner 1, whose truncated offset then loses nothing.
        DrawTexturedSquare(*d, -0.5f, -0.5f, 16.5f, 16.5f, 5, 0, 0, 17.0f / 8, 17.0f / 8);
        std::vector<uint32_t> frame = ReadFrame(*d);
        // The ray of column c passes through c + 1 (the slope tables' offset).
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                uint32_t expected =
                    0xFF000000u | uint32_t((r + 1) & 7) << 8 | uint32_t((c + 1) & 7);
                ASSERT_EQ(frame[r * 16 + c], expected) << "column " << c << " row " << r;
            }
        }
    }
}

TEST(TexturedSpans, CoordinatesWrapInBothDirections) {
    const std::vector<uint32_t> texels = IndexTexture();
    auto draw = [&](float s0, float t0) {
        std::unique_ptr<SoftDevice> d = MakePixelDevice(CPU_PATH_GENERIC, 16, 16);
        SetTexture(*d, texels, 8, 8);
        DrawTexturedSquare(*d, 0, 0, 16, 16, 5, s0, t0, s0 + 1.0f, t0 + 0.5f);
        return ReadFrame(*d);
    };
    EXPECT_EQ(draw(1.25f, 1.25f), draw(0.25f, 0.25f));
    EXPECT_EQ(draw(-0.25f, -0.25f), draw(0.75f, 0.75f));
    EXPECT_NE(draw(0.25f, 0.25f), draw(0.75f, 0.75f));
}

TEST(TexturedSpans, PerspectiveMappingFollowsTheRay) {
    // A floor receding from depth 2 to depth 40; texel columns stripe the
    // floor across, rows along. Sampled rows must match the exact ray
    // intersection within one texel on every pixel.
    std::vector<uint32_t> texels(64 * 64);
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
            texels[r * 64 + c] = 0xFF000000u | uint32_t(r) << 8 | uint32_t(c);
        }
    }
    for (CpuPath path : kPaths) {
        std::unique_ptr<SoftDevice> d = CreateSoftDevice(path);
        d->Viewport(0, 0, 128, 96);
        d->MatrixMode(SD_PROJECTION);
        d->Frustum(-1, 1, -0.75, 0.75, 1, 100);
        d->MatrixMode(SD_MODELVIEW);
        d->Clear(SD_COLOR_BUFFER_BIT);
        SetTexture(*d, texels, 64, 64);
        d->Begin(SD_TRIANGLES);
        const float corners[4][5] = {
            {-4, -1, -2, 0, 0}, {4, -1, -2, 1, 0}, {4, -1, -40, 1, 1}, {-4, -1, -40, 0, 1}};
        for (int i : {0, 1, 2, 0, 2, 3}) {
            d->TexCoord2d(corners[i][3], corners[i][4]);
            d->Vertex3fv(corners[i]);
        }
        d->End();
        std::vector<uint32_t> frame = ReadFrame(*d);
        int checked = 0;
        for (int row = 0; row < 96; ++row) {
            for (int column = 0; column < 128; ++column) {
                uint32_t p = frame[row * 128 + column];
                if (p == 0) {
                    continue;
                }
                // The ray through (column + 1, row + 1) meets the floor y = -1.
                double x = (column + 1 - 64) / 64.0;
                double y = (row + 1 - 48) / 64.0;
                if (y >= -1.0 / 40) {
                    continue;
                }
                double depth = -1.0 / y;
                double s = (x * depth + 4) / 8;
                double t = (depth - 2) / 38;
                EXPECT_LE(WrappedDistance(p & 0xFF, std::floor(s * 64)), 1) << column << "," << row;
                EXPECT_LE(WrappedDistance((p >> 8) & 0xFF, std::floor(t * 64)), 1)
                    << column << "," << row;
                ++checked;
            }
        }
        EXPECT_GT(checked, 2000);
    }
}

TEST(TexturedSpans, AlphaTestStoresDepthEvenForRejectedTexels) {
    for (CpuPath path : kPaths) {
        std::unique_ptr<SoftDevice> d = MakePixelDevice(path, 8, 8);
        d->Enable(SD_DEPTH_TEST);
        d->Enable(SD_ALPHA_TEST);
        // Left half alpha 0x7F (rejected), right half 0x80 (written).
        const std::vector<uint32_t> texels = {0x7F0000FF, 0x8000FF00};
        SetTexture(*d, texels, 2, 1);
        DrawTexturedSquare(*d, 0, 0, 8, 8, 5, 0, 0, 1, 1);
        std::vector<uint32_t> frame = ReadFrame(*d);
        EXPECT_EQ(frame[1 * 8 + 1], 0u) << "alpha 0x7F is not written";
        EXPECT_EQ(frame[1 * 8 + 5], 0x8000FF00u) << "alpha 0x80 is, with its alpha";

        // A flat triangle behind it is hidden where the rejected texels stored depth.
        d->Disable(SD_TEXTURE_2D);
        d->Color3ub(255, 255, 255);
        DrawPixelTriangle(*d, {0, 0, 9}, {8, 0, 9}, {0, 8, 9});
        frame = ReadFrame(*d);
        EXPECT_EQ(frame[1 * 8 + 1], 0u);
    }
}

TEST(TexturedSpans, BlendWeightsAndZeroAlpha) {
    struct Case {
        uint32_t texel, background, result;
    };
    const Case cases[] = {
        {0xFFC80000, 0x00000000, 0xFDC60000},  // (200 x 127) >> 7 = 198; alpha 255 -> 253
        {0x00FFFFFF, 0x00102030, 0x00102030},  // alpha 0: unchanged
        {0x01FFFFFF, 0x00102030, 0x00102030},  // alpha 1: weight 0, unchanged
        {0x80000000, 0x00FF80FF, 0x407F407F},  // weight 64 toward black; shifts floor
        {0xFF102030, 0xFFFFFFFF, 0xFF112131},  // down from white
    };
    for (CpuPath path : kPaths) {
        for (bool depth : {false, true}) {
            for (const Case& c : cases) {
                std::unique_ptr<SoftDevice> d = MakePixelDevice(path, 16, 4);
                std::vector<uint32_t> frame(16 * 4, c.background);
                d->SetFrameBuffer(frame.data());
                depth ? d->Enable(SD_DEPTH_TEST) : d->Disable(SD_DEPTH_TEST);
                d->Enable(SD_BLEND);
                const std::vector<uint32_t> texels = {c.texel};
                SetTexture(*d, texels, 1, 1);
                // Rows of six pixels (columns 10 to 15) and of five (0 to 4): the
                // paired blend of the P4 build meets even and odd runs.
                DrawTexturedSquare(*d, 10, 0, 16, 4, 5, 0, 0, 1, 1);
                DrawTexturedSquare(*d, 0, 0, 5, 4, 5, 0, 0, 1, 1);
                for (int column : {0, 4, 10, 11, 15}) {
                    EXPECT_EQ(frame[16 + column], c.result) << path << " column " << column;
                }
                EXPECT_EQ(frame[16 + 7], c.background);
                if (path == CPU_PATH_GENERIC) {
                    const int32_t* z = static_cast<SoftDeviceGeneric*>(d.get())->Raster().ZBuffer();
                    EXPECT_EQ(z[16 + 12], depth ? 200000000 : 0)
                        << "depth is stored even for alpha 0, and left alone without the test";
                }
            }
        }
    }
}

// Random texels over random pixels against the formula of each byte,
// out = d + floor((s - d) (alpha >> 1) / 128): a lane that borrows from or
// carries into its neighbour shows in some byte.
TEST(TexturedSpans, BlendOfEveryByteFollowsTheFormula) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    auto expected = [](uint32_t src, uint32_t dst) {
        const int a = int(src >> 25);
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int s = int(src >> shift & 0xFF), d = int(dst >> shift & 0xFF);
            const int step = (s - d) * a;
            out |= uint32_t(d + (step >= 0 ? step / 128 : -((-step + 127) / 128))) << shift;
        }
        return out;
    };
    for (CpuPath path : kPaths) {
        for (int round = 0; round < 64; ++round) {
            std::unique_ptr<SoftDevice> d = MakePixelDevice(path, 16, 4);
            std::vector<uint32_t> frame(16 * 4);
            for (uint32_t& pixel : frame) {
                pixel = next();
            }
            const std::vector<uint32_t> background = frame;
            d->SetFrameBuffer(frame.data());
            d->Enable(SD_DEPTH_TEST);
            d->Enable(SD_BLEND);
            const std::vector<uint32_t> texels = {next()};
            SetTexture(*d, texels, 1, 1);
            DrawTexturedSquare(*d, 0, 0, 16, 4, 5, 0, 0, 1, 1);
            for (int i = 0; i < 16 * 4; ++i) {
                ASSERT_EQ(frame[i], expected(texels[0], background[i]))
                    << path << " pixel " << i << " texel " << std::hex << texels[0];
            }
        }
    }
}

// Texture coordinates without area have no inverse mapping: the triangle is
// drawn whole in the texel at corner 1's coordinate, in every build.
TEST(TexturedSpans, TrianglesWithoutAMappingDrawCornerOnesTexel) {
    const std::vector<uint32_t> texels = IndexTexture();
    struct Case {
        const char* name;
        float s[3], t[3];
        uint32_t texel;  // column in the low byte, row in the next
    };
    const Case cases[] = {
        {"equal coordinates", {0.3f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.6f}, 0xFF000402},
        {"collinear coordinates", {0, 0.5f, 1}, {0.125f, 0.375f, 0.625f}, 0xFF000304},
        // The indefinite integer of the conversion addresses column 0.
        {"not a number", {0, NAN, 0}, {0, 0, 1}, 0xFF000000},
    };
    for (CpuPath path : kPaths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<SoftDevice> d = MakePixelDevice(path, 8, 8);
            SetTexture(*d, texels, 8, 8);
            DrawTextured(
                *d,
                {{0, 0, 5, c.s[0], c.t[0]}, {8, 0, 5, c.s[1], c.t[1]}, {0, 8, 5, c.s[2], c.t[2]}});
            int drawn = 0;
            for (uint32_t pixel : ReadFrame(*d)) {
                if (pixel != 0) {
                    EXPECT_EQ(pixel, c.texel) << "path " << path;
                    ++drawn;
                }
            }
            EXPECT_GE(drawn, 28) << "path " << path;  // the half of the frame below the diagonal
        }
    }
}

// Opaque runs without the depth test copy whole stretches where the texels
// lie side by side; with the test on a cleared z-buffer every pixel passes
// and is fetched on its own. Both must give the same frame, at one texel a
// pixel, a little and a hair less (where the stretches run until a step falls
// short of the next texel), across the texture's edge and running backward.
TEST(TexturedSpans, OpaqueStretchesMatchTexelByTexelFetches) {
    std::vector<uint32_t> texels(64 * 4);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    }
    struct Case {
        const char* name;
        float s0, s1;
    };
    const Case cases[] = {
        {"one texel a pixel", 0.0f, 1.5f},
        {"a little under one", 0.1f, 1.59f},
        {"a hair under one", 0.05f, 1.547f},
        {"a hair under one, across the edge", 0.7f, 2.197f},
        {"across the edge", 0.8f, 2.3f},
        {"backward", 1.5f, 0.0f},
        {"half a texel a pixel", 0.3f, 1.05f},
    };
    for (CpuPath path : kPaths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<uint32_t> frames[2];
            for (bool depth : {false, true}) {
                std::unique_ptr<SoftDevice> d = MakePixelDevice(path, 96, 4);
                SetTexture(*d, texels, 64, 4);
                depth ? d->Enable(SD_DEPTH_TEST) : d->Disable(SD_DEPTH_TEST);
                DrawTexturedSquare(*d, 0, 0, 96, 4, 5, c.s0, 0, c.s1, 1);
                frames[depth] = ReadFrame(*d);
            }
            EXPECT_EQ(frames[0], frames[1]) << "path " << path;
            EXPECT_EQ(std::count(frames[0].begin(), frames[0].end(), 0u), 0);
        }
    }
}
