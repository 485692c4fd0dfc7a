/*
 * Checks the state kept by a SoftDevice: its error value, its defaults, the packing of colours and
 * the batching of vertices into triangles. Colour, normal, texture coordinate and texture are
 * current state that a later Vertex3fv picks up, so the tests set them before the vertex they are
 * meant for. Triangles collect between Begin and End and are drawn when the batch is flushed.
 * Tests that look inside the batch use SoftDeviceGeneric, whose accessors expose counts and stored
 * triangles, and have to do so before End empties it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SoftDeviceGeneric.h"
#include "SoftRenderTestUtil.h"

namespace {

// The fourth component is 0; the table passes this as a diffuse colour, where only the accepted or
// refused name matters.
const float kLight[4] = {1.0f, 1.0f, 1.0f, 0.0f};
const float kVertex[3] = {0.0f, 0.0f, -5.0f};

// One row of the table: a single call and the error it has to leave, run once on an idle device
// and, if guarded, once more inside an open block.
struct ErrorCase {
    const char* name;
    std::function<void(SoftDevice&)> op;
    int outside;   // error after the call outside a block (preset: SD_INVALID_VALUE)
    bool guarded;  // inside a block it only sets SD_INVALID_OPERATION
};

// The buffers are static because the calls run after this function has returned, and because
// lambdas without captures can still name them. frame matches the default 256 x 256 viewport, and
// pixels holds the 4 x 4 texture.
std::vector<ErrorCase> ErrorCases() {
    static uint32_t ids[4];
    static uint32_t pixels[16];
    static uint32_t frame[256 * 256];
    return {
        {"ClearColor", [](SoftDevice& d) { d.ClearColor(1, 0, 0, 1); }, SD_NO_ERROR, true},
        {"ShadeModel smooth", [](SoftDevice& d) { d.ShadeModel(SD_SMOOTH); }, SD_NO_ERROR, true},
        {"ShadeModel 2", [](SoftDevice& d) { d.ShadeModel(2); }, SD_INVALID_ENUM, true},
        {"Enable light 7", [](SoftDevice& d) { d.Enable(SD_LIGHT0 + 7); }, SD_NO_ERROR, true},
        {"Enable light 8", [](SoftDevice& d) { d.Enable(SD_LIGHT0 + 8); }, SD_INVALID_ENUM, true},
        {"Disable 1", [](SoftDevice& d) { d.Disable(1); }, SD_INVALID_ENUM, true},
        {"Viewport 320x240", [](SoftDevice& d) { d.Viewport(0, 0, 320, 240); }, SD_NO_ERROR, true},
        {"Viewport x 10", [](SoftDevice& d) { d.Viewport(10, 0, 320, 240); }, SD_INVALID_VALUE,
         true},
        {"Viewport negative", [](SoftDevice& d) { d.Viewport(0, 0, -1, 5); }, SD_INVALID_VALUE,
         true},
        {"Viewport over the cap", [](SoftDevice& d) { d.Viewport(0, 0, 8193, 1); },
         SD_INVALID_VALUE, true},
        {"GetIntegerv 99",
         [](SoftDevice& d) {
             // Room for four values, as many as the viewport query writes.
             int32_t v[4];
             d.GetIntegerv(99, v);
         },
         SD_INVALID_ENUM, true},
        {"Lightfv diffuse", [](SoftDevice& d) { d.Lightfv(SD_LIGHT0, SD_DIFFUSE, kLight); },
         SD_NO_ERROR, true},
        {"Lightfv light 8", [](SoftDevice& d) { d.Lightfv(SD_LIGHT0 + 8, SD_DIFFUSE, kLight); },
         SD_INVALID_ENUM, true},
        {"Lightfv name 21", [](SoftDevice& d) { d.Lightfv(SD_LIGHT0, 21, kLight); },
         SD_INVALID_ENUM, true},
        {"GenTextures", [](SoftDevice& d) { d.GenTextures(2, ids); }, SD_NO_ERROR, true},
        {"DeleteTextures -1", [](SoftDevice& d) { d.DeleteTextures(-1, ids); }, SD_INVALID_VALUE,
         true},
        {"BindTexture 64", [](SoftDevice& d) { d.BindTexture(SD_TEXTURE_2D, 64); },
         SD_INVALID_OPERATION, true},
        {"BindTexture target 22", [](SoftDevice& d) { d.BindTexture(22, 1); }, SD_INVALID_ENUM,
         true},
        {"TexImage2D 4x4",
         [](SoftDevice& d) {
             d.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 4, 4, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                          pixels);
         },
         SD_NO_ERROR, true},
        {"TexImage2D format",
         [](SoftDevice& d) {
             // SD_INTERNAL_RGBA is right as the internal format but refused as the pixel format,
             // so the two arguments are not interchangeable.
             d.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 4, 4, 0, SD_INTERNAL_RGBA,
                          SD_UNSIGNED_BYTE, pixels);
         },
         SD_INVALID_ENUM, true},
        {"FrontFace cw", [](SoftDevice& d) { d.FrontFace(SD_CW); }, SD_NO_ERROR, true},
        {"FrontFace 0", [](SoftDevice& d) { d.FrontFace(0); }, SD_INVALID_ENUM, true},
        {"MatrixMode 27", [](SoftDevice& d) { d.MatrixMode(27); }, SD_INVALID_ENUM, true},
        {"LoadIdentity", [](SoftDevice& d) { d.LoadIdentity(); }, SD_NO_ERROR, true},
        {"Translated", [](SoftDevice& d) { d.Translated(1, 2, 3); }, SD_NO_ERROR, true},
        {"Rotated", [](SoftDevice& d) { d.Rotated(30, 0, 1, 0); }, SD_NO_ERROR, true},
        {"LookAt", [](SoftDevice& d) { d.LookAt(0, 0, 5, 0, 0, 0, 0, 1, 0); }, SD_NO_ERROR, true},
        {"Frustum", [](SoftDevice& d) { d.Frustum(-1, 1, -1, 1, 1, 10); }, SD_NO_ERROR, true},
        {"Ortho degenerate", [](SoftDevice& d) { d.Ortho(1, 1, -1, 1, 1, 10); }, SD_NO_ERROR, true},
        {"Begin 27", [](SoftDevice& d) { d.Begin(27); }, SD_INVALID_ENUM, true},
        {"Finish", [](SoftDevice& d) { d.Finish(); }, SD_NO_ERROR, true},
        {"ReadPixels 128x128",
         [](SoftDevice& d) { d.ReadPixels(0, 0, 128, 128, SD_RGBA, SD_UNSIGNED_BYTE, frame); },
         SD_INVALID_VALUE, true},
        {"ReadPixels format",
         [](SoftDevice& d) {
             d.ReadPixels(0, 0, 256, 256, SD_INTERNAL_RGBA, SD_UNSIGNED_BYTE, frame);
         },
         SD_INVALID_ENUM, true},
        {"SetFrameBuffer", [](SoftDevice& d) { d.SetFrameBuffer(frame); }, SD_NO_ERROR, true},
        // Outside a block these fail with SD_INVALID_OPERATION.
        {"Vertex3fv", [](SoftDevice& d) { d.Vertex3fv(kVertex); }, SD_INVALID_OPERATION, false},
        {"End", [](SoftDevice& d) { d.End(); }, SD_INVALID_OPERATION, false},
        // Never touch the error.
        {"Color3d", [](SoftDevice& d) { d.Color3d(0.5, 0.5, 0.5); }, SD_INVALID_VALUE, false},
        {"Color4ub", [](SoftDevice& d) { d.Color4ub(1, 2, 3, 4); }, SD_INVALID_VALUE, false},
        {"Normal3fv", [](SoftDevice& d) { d.Normal3fv(kVertex); }, SD_INVALID_VALUE, false},
        {"TexCoord2d", [](SoftDevice& d) { d.TexCoord2d(0.5, 0.5); }, SD_INVALID_VALUE, false},
        {"Clear", [](SoftDevice& d) { d.Clear(SD_COLOR_BUFFER_BIT); }, SD_INVALID_VALUE, false},
    };
}

}  // namespace

TEST(SoftDeviceErrors, OperationsOutsideAndInsideABlock) {
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.name);
        SoftDeviceGeneric device;
        // A viewport has to start at 0, 0, so x = 1 is refused. Starting from an error separates
        // calls that reset it to SD_NO_ERROR from those that leave it alone, such as Color3d.
        device.Viewport(1, 0, 1, 1);  // presets SD_INVALID_VALUE
        // Reading the error does not clear it: the calls that never touch the error still find
        // SD_INVALID_VALUE at the next read.
        ASSERT_EQ(device.GetError(), SD_INVALID_VALUE);
        c.op(device);
        EXPECT_EQ(device.GetError(), c.outside);

        if (!c.guarded) {
            continue;
        }
        SoftDeviceGeneric inside;
        // A fresh device, so nothing from the first run, such as a changed viewport, carries over.
        inside.Begin(SD_TRIANGLES);
        inside.Vertex3fv(kVertex);
        c.op(inside);
        // Rows with bad arguments, such as Begin 27, expect this error too: the check for an open
        // block comes before the check of the arguments.
        EXPECT_EQ(inside.GetError(), SD_INVALID_OPERATION);
        inside.End();
        // A successful End resets the error that the refused call left.
        EXPECT_EQ(inside.GetError(), SD_NO_ERROR);
    }
}

TEST(SoftDeviceErrors, GuardedOperationsInsideABlockChangeNothing) {
    SoftDeviceGeneric device;
    uint32_t texels[4] = {};
    device.BindTexture(SD_TEXTURE_2D, 1);
    device.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 2, 2, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                      texels);
    // Three vertices complete one triangle, so the block has something to lose if a refused call
    // were to flush or restart the batch.
    device.Begin(SD_TRIANGLES);
    for (int i = 0; i < 3; ++i) {
        device.Vertex3fv(kVertex);
    }
    device.Viewport(0, 0, 32, 32);
    device.ClearColor(1, 1, 1, 1);
    device.Translated(1, 2, 3);
    // The temporary vector lives until the end of the statement, long enough for the call to read
    // the id.
    device.DeleteTextures(1, std::vector<uint32_t>{1}.data());
    device.Begin(SD_TRIANGLES);  // a second Begin keeps the open block and its triangle
    EXPECT_EQ(device.TriangleCount(), 1);
    device.Vertex3fv(kVertex);
    // The fourth vertex joins the same batch; a restarted block would count 1.
    EXPECT_EQ(device.VertexCount(), 4);
    device.End();

    int32_t viewport[4];
    // Read after End because GetIntegerv is itself refused inside a block.
    device.GetIntegerv(SD_GET_VIEWPORT, viewport);
    // Still the default width and not the 32 asked for inside the block.
    EXPECT_EQ(viewport[2], 256);
    EXPECT_EQ(device.ClearColourValue(), 0u);
    EXPECT_TRUE(device.Modelview().identity);
    EXPECT_NE(device.TextureEntry(1), nullptr);
}

TEST(SoftDeviceState, NewDeviceDefaults) {
    for (CpuPath path : {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4}) {
        std::unique_ptr<SoftDevice> device = CreateSoftDevice(path);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetError(), SD_NO_ERROR);
        // Filled with -1 so that an entry the query does not write fails the comparison.
        int32_t viewport[4] = {-1, -1, -1, -1};
        device->GetIntegerv(SD_GET_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4),
                  (std::vector<int32_t>{0, 0, 256, 256}));
        int32_t lights = 0;
        device->GetIntegerv(SD_GET_MAX_LIGHTS, &lights);
        EXPECT_EQ(lights, 8);
    }
    // A value outside the three paths gives a null pointer, so callers with an unchecked path have
    // to test the result.
    EXPECT_EQ(CreateSoftDevice(static_cast<CpuPath>(3)), nullptr);
}

TEST(SoftDeviceState, ColourPacking) {
    struct Case {
        const char* name;
        std::function<void(SoftDevice&)> op;
        uint32_t colour;
    };
    const float f4[4] = {0.0f, 1.0f, 0.5f, 0.25f};
    const double d3[3] = {1.5, 0.0, 0.0};
    const uint8_t b4[4] = {1, 2, 3, 4};
    // The packed form is alpha, red, green, blue from the top byte down. Floating values are
    // scaled by 255, truncated and cut to their low byte, without clamping: 1.5 gives 382 = 0x17E,
    // so 0x7E, and -0.5 gives -127, so 0x81. Likewise 0.25 gives 63 = 0x3F. The three-component
    // calls set alpha to 0xFF, even when the array behind the pointer has a fourth value.
    const Case cases[] = {
        {"Color3ub", [](SoftDevice& d) { d.Color3ub(0x12, 0x34, 0x56); }, 0xFF123456},
        {"Color4ub", [](SoftDevice& d) { d.Color4ub(1, 2, 3, 4); }, 0x04010203},
        {"Color4ubv", [&](SoftDevice& d) { d.Color4ubv(b4); }, 0x04010203},
        {"Color3ubv", [&](SoftDevice& d) { d.Color3ubv(b4); }, 0xFF010203},
        {"Color3d wraps 1.5 to 126", [](SoftDevice& d) { d.Color3d(1.5, 0, 0); }, 0xFF7E0000},
        {"Color3d -0.5 keeps 0x81", [](SoftDevice& d) { d.Color3d(-0.5, 0, 0); }, 0xFF810000},
        {"Color3dv", [&](SoftDevice& d) { d.Color3dv(d3); }, 0xFF7E0000},
        {"Color4f truncates", [](SoftDevice& d) { d.Color4f(0.0f, 1.0f, 0.5f, 0.25f); },
         0x3F00FF7F},
        {"Color4fv", [&](SoftDevice& d) { d.Color4fv(f4); }, 0x3F00FF7F},
        {"Color3fv", [&](SoftDevice& d) { d.Color3fv(f4); }, 0xFF00FF7F},
        {"Color4d", [](SoftDevice& d) { d.Color4d(0.2, 0.2, 0.2, 0.0); }, 0x00333333},
        {"NaN converts like the processor", [](SoftDevice& d) { d.Color3d(NAN, 0, 0); },
         0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftDeviceGeneric device;
        // A new device starts with opaque white.
        EXPECT_EQ(device.CurrentColour(), 0xFFFFFFFFu);
        c.op(device);
        EXPECT_EQ(device.CurrentColour(), c.colour);
    }
}

TEST(SoftDeviceState, ClearColorClampsAndFillsTheFrame) {
    struct Case {
        double r, g, b, a;
        uint32_t colour;
    };
    // Unlike the current colour, the clear colour is limited to 0 to 1 first: 2.0 becomes 0xFF and
    // -1.0 becomes 0. NaN also ends as 0, and 0.5 is truncated to 0x7F.
    const Case cases[] = {
        {0.2, 0.2, 0.2, 0.0, 0x00333333},
        {2.0, -1.0, 0.5, 1.0, 0xFFFF007F},
        {NAN, 1.0, 0.0, 0.0, 0x0000FF00},
    };
    for (const Case& c : cases) {
        SoftDeviceGeneric device;
        device.Viewport(0, 0, 3, 2);
        device.ClearColor(c.r, c.g, c.b, c.a);
        EXPECT_EQ(device.ClearColourValue(), c.colour);
        device.Clear(SD_COLOR_BUFFER_BIT);
        // 3 x 2 pixels, each holding all four bytes, alpha included.
        EXPECT_EQ(ReadFrame(device), std::vector<uint32_t>(6, c.colour));
    }
}

TEST(SoftDeviceBatch, FlushesAfterTheTwoHundredFiftySixthTriangle) {
    SoftDeviceGeneric device;
    device.Begin(SD_TRIANGLES);
    for (int i = 0; i < 256 * 3; ++i) {
        device.Vertex3fv(kVertex);
    }
    // A full batch waits: completing the 256th triangle does not draw it yet.
    EXPECT_EQ(device.TriangleCount(), 256);
    device.Vertex3fv(kVertex);  // first vertex of the 257th triangle flushes the batch
    EXPECT_EQ(device.TriangleCount(), 0);
    // The vertex that caused the flush belongs to the new batch and is not lost with the old one.
    EXPECT_EQ(device.VertexCount(), 1);
    device.Vertex3fv(kVertex);
    device.Vertex3fv(kVertex);
    EXPECT_EQ(device.TriangleCount(), 1);
    device.End();
    EXPECT_EQ(device.TriangleCount(), 0);
    EXPECT_EQ(device.GetError(), SD_NO_ERROR);
}

TEST(SoftDeviceBatch, EndDropsAnUnfinishedTriangle) {
    std::unique_ptr<SoftDevice> device = MakePixelDevice(CPU_PATH_GENERIC, 16, 16);
    device->Color3ub(255, 255, 255);
    device->Begin(SD_TRIANGLES);
    // Screen positions at depth 5, as MakePixelDevice maps one unit to one pixel. The first two
    // triangles lie in opposite quarters of the frame, so each can be checked by a pixel of its
    // own.
    const float corners[7][3] = {{0, 0, -5}, {8, 0, -5},  {0, 8, -5},   // drawn
                                 {8, 8, -5}, {16, 8, -5}, {8, 16, -5},  // drawn
                                 {0, 15, -5}};                          // dropped
    for (const auto& v : corners) {
        device->Vertex3fv(v);
    }
    // The cast is valid because CPU_PATH_GENERIC creates a SoftDeviceGeneric.
    auto* state = static_cast<SoftDeviceGeneric*>(device.get());
    EXPECT_EQ(state->TriangleCount(), 2);
    // The seventh vertex is stored in the batch although no triangle refers to it yet.
    EXPECT_EQ(state->VertexCount(), 7);
    device->End();
    std::vector<uint32_t> frame = ReadFrame(*device);
    // The current colour has alpha 0xFF, but the flat fill writes 0 into the fourth byte.
    EXPECT_EQ(frame[0], 0x00FFFFFFu);
    EXPECT_EQ(frame[8 * 16 + 8], 0x00FFFFFFu);
    EXPECT_EQ(frame[14 * 16 + 0], 0u);
    // End empties the vertices as well, so the leftover one cannot become the first corner of the
    // next block.
    EXPECT_EQ(state->VertexCount(), 0);
}

TEST(SoftDeviceBatch, TriangleTakesColourAndTextureOfItsThirdVertex) {
    SoftDeviceGeneric device;
    uint32_t texels[4] = {};
    device.BindTexture(SD_TEXTURE_2D, 3);
    device.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 2, 2, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                      texels);
    device.Begin(SD_TRIANGLES);
    device.Color3ub(10, 20, 30);
    device.Vertex3fv(kVertex);
    device.Vertex3fv(kVertex);
    // Changed after two corners, so a triangle that took its colour from the first or second
    // vertex would show 10, 20, 30.
    device.Color3ub(40, 50, 60);
    device.Normal3fv(std::vector<float>{1, 2, 3}.data());
    device.TexCoord2d(0.25, 0.75);
    device.Vertex3fv(kVertex);
    // Read before End, which empties the batch this reference points into.
    const BatchTriangle& t = device.Triangle(0);
    // Stored blue, green, red, so 40, 50, 60 comes back reversed.
    EXPECT_EQ(std::vector<int>(t.colour, t.colour + 3), (std::vector<int>{60, 50, 40}));
    EXPECT_EQ(std::vector<int>(t.backColour, t.backColour + 3), (std::vector<int>{60, 50, 40}));
    EXPECT_EQ(t.texture, device.TextureEntry(3));
    EXPECT_NE(t.texture, nullptr);
    // Normals belong to each vertex, unlike the flat colour: corner 0 keeps the default although a
    // new normal was set before corner 2.
    EXPECT_EQ(t.vertex[0]->nz, -1.0f);  // default normal (0, 0, 1), z negated
    EXPECT_EQ(t.vertex[2]->nx, 1.0f);
    EXPECT_EQ(t.vertex[2]->nz, -3.0f);
    EXPECT_EQ(t.vertex[2]->s, 0.25f);
    EXPECT_EQ(t.vertex[2]->t, 0.75f);
    device.End();
}
