/*
 * Pins down how matrix calls, projection calls and frame buffer calls change a software device, by
 * reading the state back through Modelview(), Raster() and the drawn pixels. The matrix test works
 * on Matrix4f alone, and the device tests build on the same row-major layout and multiplication
 * order. Order of calls matters throughout: the matrix mode in force decides whether a transform
 * or volume call takes effect at once, and a later Viewport picks up what was stored. Each test
 * creates its own devices, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Matrix4f.h"
#include "SoftDeviceGeneric.h"
#include "SoftDeviceP3.h"
#include "SoftRenderTestUtil.h"

namespace {

void ExpectNear(const Vec3f& a, const Vec3f& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Copies the 16 floats so that EXPECT_EQ compares them exactly and prints them on failure; the
// identity flag is not part of the comparison.
std::vector<float> Elements(const Matrix4f& m) {
    return std::vector<float>(m.m, m.m + 16);
}

}  // namespace

TEST(Matrix4f, ProductsHonourTheIdentityFlagAndTheSseKernelMatches) {
    Matrix4f a = Matrix4f::Rotation(0.7f, Vec3f(1, 2, 3));
    Matrix4f b = Matrix4f::Translation(1, -2, 3);
    Matrix4f generic, sse;
    Multiply(a, b, generic);
    Multiply(a, b, sse, FullProductSse);
    EXPECT_FALSE(generic.identity);
    // Exact equality, not a tolerance: a kernel that sums its products in another order could
    // round differently and fail here.
    EXPECT_EQ(Elements(generic), Elements(sse));
    // The right operand acts first: b takes the origin to (1, -2, 3), then a rotates that point.
    ExpectNear(generic.TransformPoint(Vec3f(0, 0, 0)), a.TransformPoint(Vec3f(1, -2, 3)));

    Matrix4f identity;
    Matrix4f copy;
    Multiply(identity, b, copy);
    EXPECT_EQ(Elements(copy), Elements(b));
    Multiply(identity, identity, copy, FullProductSse);
    EXPECT_TRUE(copy.identity);
    EXPECT_EQ(Elements(b.Transposed().Transposed()), Elements(b));
    // The x translation sits at index 3 (row 0, column 3), so transposing moves it to index 12
    // (row 3, column 0).
    EXPECT_EQ(b.Transposed().m[12], 1.0f);

    // Rotation about a zero axis leaves points where they are.
    EXPECT_TRUE(Matrix4f::Rotation(1.0f, Vec3f(0, 0, 0)).identity);
}

TEST(DeviceTransforms, ModelviewOperations) {
    SoftDeviceGeneric d;
    d.Translated(1, 2, 3);
    EXPECT_EQ(d.Modelview().m[3], 1.0f);
    EXPECT_EQ(d.Modelview().m[7], 2.0f);
    EXPECT_EQ(d.Modelview().m[11], 3.0f);

    SoftDeviceGeneric m;
    // Column by column, as OpenGL passes matrices: the translation is at 12, 13 and 14 here and
    // must end up at 3, 7 and 11.
    const float column[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    m.MultMatrixf(column);
    EXPECT_EQ(Elements(m.Modelview()), Elements(d.Modelview()));
    const double columnD[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    SoftDeviceGeneric md;
    md.MultMatrixd(columnD);
    EXPECT_EQ(Elements(md.Modelview()), Elements(d.Modelview()));

    SoftDeviceGeneric r;
    r.Rotated(90, 0, 0, 1);
    ExpectNear(r.Modelview().TransformPoint(Vec3f(1, 0, 0)), Vec3f(0, 1, 0));
    SoftDeviceGeneric axis1, axis2;
    // Same axis at twice the length; the angle is in degrees and the axis length must not affect
    // the result.
    axis1.Rotated(30, 0, 2, 0);
    axis2.Rotated(30, 0, 1, 0);
    EXPECT_EQ(Elements(axis1.Modelview()), Elements(axis2.Modelview()));

    // Projection mode: matrix operations do nothing and report no error.
    d.MatrixMode(SD_PROJECTION);
    // Had this taken effect, m[3] would be 0 and the identity flag set, which the checks below
    // rule out.
    d.LoadIdentity();
    d.Rotated(45, 1, 0, 0);
    EXPECT_EQ(d.GetError(), SD_NO_ERROR);
    EXPECT_EQ(d.Modelview().m[3], 1.0f);
    EXPECT_FALSE(d.Modelview().identity);
    d.MatrixMode(SD_MODELVIEW);
    d.LoadIdentity();
    EXPECT_TRUE(d.Modelview().identity);

    // The P3 build's SSE kernel gives the same modelview.
    SoftDeviceP3 p3;
    SoftDeviceGeneric generic;
    // The casts give both list elements one type, without which the braced list has no deducible
    // type.
    for (SoftDevice* device : {static_cast<SoftDevice*>(&p3), static_cast<SoftDevice*>(&generic)}) {
        device->LookAt(1, 2, 30, 0, 1, 0, 0.1, 1, 0);
        device->Rotated(33, 1, 1, 0.5);
        device->Translated(0.25, -4, 2);
    }
    EXPECT_EQ(Elements(p3.Modelview()), Elements(generic.Modelview()));
}

TEST(DeviceTransforms, LookAt) {
    SoftDeviceGeneric d;
    d.LookAt(0, 20, 120, 0, 20, 0, 0, 1, 0);
    // The eye is 120 units from the target, and the view looks down negative z, so the target
    // lands at -120.
    ExpectNear(d.Modelview().TransformPoint(Vec3f(0, 20, 0)), Vec3f(0, 0, -120));

    // An up vector tilted toward the view direction does not scale the picture.
    SoftDeviceGeneric tilted;
    // The view direction is (0, 0, -1), so only the (0, 1, 0) part of this up vector counts; its
    // length of about 1.41 must not stretch x or y.
    tilted.LookAt(0, 0, 10, 0, 0, 0, 0, 1, -1);
    ExpectNear(tilted.Modelview().TransformPoint(Vec3f(1, 0, 0)), Vec3f(1, 0, -10));
    ExpectNear(tilted.Modelview().TransformPoint(Vec3f(0, 1, 0)), Vec3f(0, 1, -10));
}

TEST(DeviceViewport, ProjectionCallsAndViewportsReachTheRasterizer) {
    SoftDeviceGeneric d;
    d.Viewport(0, 0, 320, 240);
    int32_t v[4];
    d.GetIntegerv(SD_GET_VIEWPORT, v);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, 0, 320, 240}));
    EXPECT_EQ(d.Raster().Width(), 320);

    // Ortho in modelview mode is stored and waits for the next Viewport,
    // which applies it with the previous kind.
    d.MatrixMode(SD_PROJECTION);
    d.Frustum(-1, 1, -1, 1, 1, 10);
    EXPECT_EQ(d.Raster().Perspective(), 1);
    d.MatrixMode(SD_MODELVIEW);
    d.Ortho(-2, 2, -2, 2, 3, 10);
    // Still the near distance from Frustum, not the 3 just passed to Ortho.
    EXPECT_EQ(d.Raster().Near(), 1.0f);
    d.Viewport(0, 0, 320, 240);
    EXPECT_EQ(d.Raster().Perspective(), 1);
    EXPECT_EQ(d.Raster().Near(), 3.0f);
    d.MatrixMode(SD_PROJECTION);
    d.Ortho(-2, 2, -2, 2, 3, 10);
    EXPECT_EQ(d.Raster().Perspective(), 0);

    // Zero sizes and degenerate volumes are accepted; nothing is drawn and nothing divides by zero.
    d.Viewport(0, 0, 0, 0);
    EXPECT_EQ(d.GetError(), SD_NO_ERROR);
    EXPECT_FALSE(d.Raster().CanDraw());
    // Back to a nonzero size, so that CanDraw() can be false below only because of the volume.
    d.Viewport(0, 0, 8, 8);
    for (int kind = 0; kind < 2; ++kind) {
        // Kind 0 has bottom equal to top (2, 2), kind 1 has left equal to right (1, 1), so each
        // volume has one zero extent.
        kind ? d.Frustum(1, 1, -1, 1, 1, 10) : d.Ortho(-1, 1, 2, 2, 1, 10);
        EXPECT_EQ(d.GetError(), SD_NO_ERROR);
        EXPECT_FALSE(d.Raster().CanDraw());
        DrawPixelTriangle(d, {0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    }
    d.Frustum(-1, 1, -1, 1, 0, 10);  // perspective with near 0
    EXPECT_FALSE(d.Raster().CanDraw());
}

TEST(DeviceFrameBuffer, TheCallersBufferIsUsedAtOnceAndReleasedByViewport) {
    for (CpuPath path : {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4}) {
        std::unique_ptr<SoftDevice> device = MakePixelDevice(path, 16, 8);
        // Guard words on both sides: the sanitizer build also checks the bounds.
        std::vector<uint32_t> caller(16 * 8 + 2, 0xDEADBEEF);
        // Word 0 and word 129 stay outside the 128 pixels handed over; pixel i is therefore
        // caller[i + 1].
        device->SetFrameBuffer(caller.data() + 1);
        device->ClearColor(0.2, 0.2, 0.2, 0);
        device->Clear(SD_COLOR_BUFFER_BIT);
        device->Color3ub(255, 0, 0);
        // No projection call since SetFrameBuffer: drawing goes to the caller's buffer.
        DrawPixelTriangle(*device, {-4, -4, 5}, {20, -4, 5}, {-4, 20, 5});
        EXPECT_EQ(caller.front(), 0xDEADBEEF);
        EXPECT_EQ(caller.back(), 0xDEADBEEF);
        EXPECT_EQ(caller[1], 0x00FF0000u);
        // The last pixel, column 15 of row 7, lies beyond the slanted edge x + y = 16 and keeps
        // the clear colour: 0.2 * 255 = 51 = 0x33.
        EXPECT_EQ(caller[16 * 8], 0x00333333u);
        EXPECT_EQ(ReadFrame(*device), std::vector<uint32_t>(caller.begin() + 1, caller.end() - 1));

        device->Viewport(0, 0, 16, 8);
        device->Clear(SD_COLOR_BUFFER_BIT);
        DrawPixelTriangle(*device, {0, 0, 5}, {16, 0, 5}, {0, 8, 5});
        EXPECT_EQ(caller[1], 0x00FF0000u) << "the caller's buffer is left alone";
        EXPECT_EQ(caller[16 * 8], 0x00333333u);
        EXPECT_EQ(ReadFrame(*device)[0], 0x00FF0000u);
    }
}
