#include <gtest/gtest.h>

#include <vector>

#include "RasterizerBuild.h"
#include "SoftRenderTestUtil.h"

namespace {

const int32_t kFaceOn[3] = {0, 0, 65536};

// LightVertex of a colour (bytes blue, green, red) against normal n.
std::vector<int32_t> Lit(const Rasterizer& r, const int32_t* n, uint8_t red, uint8_t green,
                         uint8_t blue) {
    const uint8_t colour[3] = {blue, green, red};
    int32_t out[3];
    r.LightVertex(n, nullptr, colour, out);
    return {out[0], out[1], out[2]};
}

// The frame pixel at (2, 2) after one 16 x 16 flat triangle.
uint32_t FlatPixel(SoftDevice& device, bool counterClockwise) {
    if (counterClockwise) {
        DrawPixelTriangle(device, {0, 0, 5}, {16, 0, 5}, {0, 16, 5});
    } else {
        DrawPixelTriangle(device, {0, 0, 5}, {0, 16, 5}, {16, 0, 5});
    }
    return ReadFrame(device)[2 * 16 + 2];
}

}  // namespace

TEST(Lighting, DefaultsAndTheSpecularTable) {
    Rasterizer r;
    EXPECT_EQ(r.Lighting(), 0);
    const int32_t* table = r.SpecularTable();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[32768], 64);
    EXPECT_EQ(table[65535], 65526);
    EXPECT_EQ(table[65536], 65536);
    for (int i = 0; i < kMaxLights; ++i) {
        const RasterLight& light = r.Light(i);
        EXPECT_EQ(light.on, 0);
        EXPECT_EQ(light.ambientRed, 0);
        EXPECT_EQ(light.diffuseGreen, i == 0 ? 65536 : 0);
        EXPECT_EQ(light.specular[2], i == 0 ? 255 : 0);
        EXPECT_EQ(light.directionZ, -1.0f);
        EXPECT_EQ(light.specularSwitch, 1.0f);
    }
}

TEST(Lighting, FixedPointTerms) {
    Rasterizer r;
    r.EnableLight(0, 1);
    r.SetLightDiffuse(0, 0, 0, 0);
    r.SetLightAmbient(0, 128, 128, 128);
    EXPECT_EQ(r.Light(0).ambientRed, 32896);
    EXPECT_EQ(Lit(r, kFaceOn, 200, 0, 0)[0], 6579200);  // 200 x 32896, byte 100
    uint8_t out[4] = {0, 0, 0, 0x5A};
    const uint8_t colour[3] = {0, 0, 200};
    r.LightFace(kFaceOn, nullptr, colour, out);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[3], 0x5A) << "the fourth byte is not written";

    r.SetLightAmbient(0, -255, 0, 0);  // no lower clamp
    EXPECT_EQ(Lit(r, kFaceOn, 255, 0, 0)[0], -255 * 65536);

    // Two lights of 200 saturate after each light.
    Rasterizer two;
    for (int i = 0; i < 2; ++i) {
        two.EnableLight(i, 1);
        two.SetLightDiffuse(i, 0, 0, 0);
        two.SetLightSpecular(i, 0, 0, 0);
        two.SetLightAmbient(i, 200, 200, 200);
    }
    EXPECT_EQ(Lit(two, kFaceOn, 255, 255, 255), (std::vector<int32_t>(3, 0xFF0000)));

    // Out-of-range indices change nothing.
    two.SetLightAmbient(8, 1, 1, 1);
    two.EnableLight(-1, 1);
    EXPECT_EQ(RasterizerP3::IsValidLightIndex(8), 0);
}

TEST(Lighting, DiffuseAndSpecularFollowTheGeometry) {
    Rasterizer r;
    r.EnableLight(0, 1);
    // Face-on with the default light: full diffuse, highlight index clamped to 0.
    EXPECT_EQ(Lit(r, kFaceOn, 255, 255, 255), (std::vector<int32_t>(3, 0xFF0000)));
    // A normal pointing along the light's direction: d clamps to 0, no terms.
    const int32_t away[3] = {0, 0, -65536};
    EXPECT_EQ(Lit(r, away, 255, 255, 255), (std::vector<int32_t>(3, 0)));
    // Tilted by 60 degrees: d = 32768 and the highlight index 65536 - 2 x 16384.
    const int32_t tilted[3] = {56755, 0, 32768};
    r.SetLightDiffuse(0, 0, 0, 0);
    EXPECT_EQ(Lit(r, tilted, 0, 0, 0), (std::vector<int32_t>(3, 255 * 64)));

    // A zero-length direction leaves only the ambient term.
    r.SetLightDirection(0, 0.0f, 0.0f, 0.0f, 1.0f);
    r.SetLightAmbient(0, 255, 255, 255);
    r.SetLightDiffuse(0, 255, 255, 255);
    EXPECT_EQ(Lit(r, kFaceOn, 100, 100, 100), (std::vector<int32_t>(3, 100 * 65536)));

    r.SetLightDirection(0, 0.0f, 3.0f, 4.0f, 1.0f);
    EXPECT_EQ(r.Light(0).directionY, 0.6f);
    EXPECT_EQ(r.Light(0).directionZ, 0.8f);
    EXPECT_EQ(r.Light(0).w, 0.0f);
}

TEST(Lighting, FaceNormals) {
    struct Case {
        float p[3][3];
        std::vector<int32_t> normal;
    };
    const Case cases[] = {
        {{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {0, 0, 65536}},   // counter-clockwise: +depth
        {{{0, 0, 5}, {0, 1, 5}, {1, 0, 5}}, {0, 0, -65536}},  // clockwise
        {{{0, 0, 5}, {0, 0, 6}, {0, 1, 5}}, {-65536, 0, 0}},
        {{{0, 0, 5}, {1, 1, 5}, {2, 2, 5}}, {0, 0, 65536}},            // on a line
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 65536}},            // a point
        {{{0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}}, {0, 0, 65536}},  // below 0.0001
    };
    for (const Case& c : cases) {
        BatchVertex v[3];
        BatchTriangle t;
        for (int i = 0; i < 3; ++i) {
            v[i].eyeX = c.p[i][0];
            v[i].eyeY = c.p[i][1];
            v[i].eyeZ = c.p[i][2];
            t.vertex[i] = &v[i];
        }
        int32_t n[3];
        FaceNormal(t, n);
        EXPECT_EQ(std::vector<int32_t>(n, n + 3), c.normal);
    }
}

TEST(Lighting, FlatTrianglesThroughTheDevice) {
    for (CpuPath path : {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4}) {
        SCOPED_TRACE(path);
        std::unique_ptr<SoftDevice> device = MakePixelDevice(path, 16, 16);
        device->Color3ub(200, 100, 50);
        EXPECT_EQ(FlatPixel(*device, true), 0x00C86432u) << "lighting off: own colour";
        device->Enable(SD_LIGHTING);
        EXPECT_EQ(FlatPixel(*device, true), 0u) << "every light off: black";
        device->Enable(SD_LIGHT0);
        device->Color3ub(255, 255, 255);
        EXPECT_EQ(FlatPixel(*device, true), 0x00FFFFFFu) << "white seen face-on";

        // A back face (culling off) is lit with its normal reversed, so it
        // gets the light a front face in its place would.
        const float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        const float dim[4] = {0.25f, 0.25f, 0.25f, 1.0f};
        device->Lightfv(SD_LIGHT0, SD_AMBIENT, ambient);
        device->Lightfv(SD_LIGHT0, SD_DIFFUSE, dim);
        device->Color3ub(200, 200, 200);
        uint32_t front = FlatPixel(*device, true);
        uint32_t back = FlatPixel(*device, false);
        EXPECT_EQ(back, front);
        // ambient 127 and diffuse 63 (x 255 truncated) as fractions: 32639 and 16191.
        EXPECT_EQ(front & 0xFF, uint32_t((200 * 32639 + 200 * 16191) >> 16));
    }
}
