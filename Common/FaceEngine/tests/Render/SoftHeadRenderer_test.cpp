/*
 * Runs the renderer on a spy device that records its calls in a shared log, and looks behind the
 * spy at the device's real state. A test sets up a renderer, usually with a small model, clears
 * the log just before the step it is about, and then picks the recorded calls out by name. Drawing
 * happens between BeginFrame and EndFrame, and several tests check what is refused outside or
 * inside that pair. The texture tests also follow device texture ids from frame to frame.
 */
#include "SoftHeadRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FaceModel.h"
#include "HeadQuads.h"
#include "SoftDeviceState.h"
#include "SoftHeadRendererSpy.h"
#include "TextureStore.h"

namespace {

// A model of one triangle per given slot, all over the same three vertices.
std::unique_ptr<FaceModel> MakeSlotModel(const std::vector<TextureSlot>& slots) {
    auto model = std::make_unique<FaceModel>(3, static_cast<int32_t>(slots.size()));
    model->SetVertex(0, -5.0f, 10.0f, 0.0f);
    model->SetVertex(1, 5.0f, 10.0f, 0.0f);
    model->SetVertex(2, 0.0f, 30.0f, 0.0f);
    // Triangles keep the order of the given slots, which decides how many runs of one slot
    // DrawModel meets.
    for (int32_t i = 0; i < static_cast<int32_t>(slots.size()); ++i) {
        model->SetTriangle(i, 0, 1, 2);
        model->SetTriangleTexture(i, slots[i]);
    }
    return model;
}

void SetSolidTexture(FaceModel& model, TextureSlot slot, uint32_t texel) {
    // The size is asked of the model because it differs by slot; the texel buffer has to match it.
    int32_t width = 0, height = 0;
    model.GetTextureSize(&width, &height, slot);
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height, texel);
    model.SetTexture(texels.data(), width, height, slot);
}

class SoftHeadRendererTest : public ::testing::Test {
protected:
    // Set up as every creator does: fitted parallel projection, standard camera.
    void Make(FaceModel* model) {
        auto spy = std::make_unique<SpyDevice>(&log);
        // The raw pointer is taken before the move hands the spy to the renderer, so it is valid
        // only while that renderer lives. A second Make replaces both but goes on writing to the
        // same log, which is why callers clear the log afterwards.
        spy_ = spy.get();
        renderer = std::make_unique<SoftHeadRenderer>(model, std::move(spy));
        renderer->SetPerspective(0);
        renderer->SetSquareOrtho(0);
        renderer->ResetCamera();
    }

    void DrawModelFrame() {
        renderer->BeginFrame();
        renderer->DrawModel();
        renderer->EndFrame();
    }

    // The cast is unchecked: it relies on the spy wrapping a SoftDeviceState.
    SoftDeviceState& Device() { return static_cast<SoftDeviceState&>(spy_->Inner()); }

    // Declared before the renderer so that it is destroyed after it: the spy holds a pointer to
    // this log for as long as the renderer lives.
    std::vector<DeviceCall> log;
    std::unique_ptr<SoftHeadRenderer> renderer;

private:
    SpyDevice* spy_ = nullptr;
};

TEST_F(SoftHeadRendererTest, FittedProjectionSpansTheViewSizeAlongTheLongerSide) {
    struct Case {
        int32_t width, height;
        double left, right, bottom, top;
    };
    // The longer side spans -18 to 18 and the shorter one shrinks in proportion: at 200 x 100 its
    // half is 18 * 100 / 200 = 9. At 0 x 50 the width counts as 1, giving 18 * 1 / 50 = 0.36.
    const Case cases[] = {
        {200, 100, -18, 18, -9, 9},
        {100, 200, -9, 9, -18, 18},
        {100, 100, -18, 18, -18, 18},
        {0, 50, -0.36, 0.36, -18, 18},  // a width below 1 counts as 1
    };
    Make(nullptr);
    for (const Case& c : cases) {
        log.clear();
        renderer->SetViewport(c.width, c.height, nullptr);
        renderer->BeginFrame();
        renderer->EndFrame();
        std::vector<DeviceCall> ortho = CallsNamed(log, "Ortho");
        ASSERT_EQ(ortho.size(), 1u) << c.width << " x " << c.height;
        std::vector<double> expected = {c.left, c.right, c.bottom, c.top, 1.0, 500.0};
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(ortho[0].args[k], expected[k], 1e-9) << c.width << " x " << c.height;
        }
        std::vector<DeviceCall> lookAt = CallsNamed(log, "LookAt");
        ASSERT_EQ(lookAt.size(), 1u);
        // Eye at (0, 20, 120), looking at (0, 20, 0), with y up.
        EXPECT_EQ(lookAt[0].args, (std::vector<double>{0, 20, 120, 0, 20, 0, 0, 1, 0}));
    }
}

TEST_F(SoftHeadRendererTest, SetUpsChangeOnlyBetweenFrames) {
    Make(nullptr);
    renderer->SetViewport(200, 100, nullptr);
    renderer->BeginFrame();
    EXPECT_EQ(renderer->SetPerspective(1), 0);
    EXPECT_EQ(renderer->SetSquareOrtho(1), 0);
    renderer->EndFrame();

    // A further frame shows that the refused values were not kept for later either. At 200 x 100
    // the fitted bottom is -9, where the square set-up would give -18.
    log.clear();
    renderer->BeginFrame();
    renderer->EndFrame();
    ASSERT_EQ(CallsNamed(log, "Ortho").size(), 1u);
    EXPECT_EQ(CallsNamed(log, "Ortho")[0].args[2], -9.0);  // still fitted

    EXPECT_EQ(renderer->SetSquareOrtho(1), 1);
    log.clear();
    renderer->BeginFrame();
    renderer->EndFrame();
    // The square set-up ignores the 2:1 viewport and spans 36 units both ways.
    EXPECT_EQ(CallsNamed(log, "Ortho")[0].args, (std::vector<double>{-18, 18, -18, 18, 1, 500}));

    EXPECT_EQ(renderer->SetPerspective(1), 1);
    log.clear();
    renderer->BeginFrame();
    renderer->EndFrame();
    EXPECT_TRUE(CallsNamed(log, "Ortho").empty());
    // Perspective replaces the parallel projection even though the square set-up is still on, and
    // its near plane lies at 36 instead of 1.
    EXPECT_EQ(CallsNamed(log, "Frustum")[0].args, (std::vector<double>{-18, 18, -18, 18, 36, 500}));
}

TEST_F(SoftHeadRendererTest, DrawingOutsideAFrameIsRefusedWithoutDeviceCalls) {
    std::unique_ptr<FaceModel> model = MakeSlotModel({0});
    Make(model.get());
    log.clear();
    EXPECT_EQ(renderer->DrawModel(), 0);
    EXPECT_EQ(renderer->DrawTriangle(BackgroundQuad[0], 255, 255, 255, kTextureSlotBackground), 0);
    EXPECT_EQ(renderer->EnableDepthTest(1), 0);
    EXPECT_EQ(renderer->EnableBlend(1), 0);
    // These three return nothing, so the empty log is the only evidence that they did nothing.
    renderer->ApplyCamera();
    renderer->ApplyHeadTransform();
    renderer->EndFrame();
    EXPECT_TRUE(log.empty());
}

TEST_F(SoftHeadRendererTest, DrawModelSendsOneBlockPerRunOfOneSlot) {
    struct Case {
        std::vector<TextureSlot> slots;
        size_t blocks;
    };
    // Only neighbouring triangles share a block; they are not sorted by slot. Thus 0, 1, 0, 1
    // needs four blocks although it uses two slots, while 0, 0, 1, 1, 1 needs two. An empty model
    // still draws with success and opens no block.
    const Case cases[] = {
        {{0, 1, 0, 1}, 4},
        {{0, 0, 1, 1, 1}, 2},
        {{2}, 1},
        {{}, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FaceModel> model = MakeSlotModel(c.slots);
        Make(model.get());
        renderer->BeginFrame();
        // Cleared after BeginFrame so that only DrawModel's own calls are counted.
        log.clear();
        EXPECT_EQ(renderer->DrawModel(), 1);
        renderer->EndFrame();
        EXPECT_EQ(CallsNamed(log, "Begin").size(), c.blocks);
        EXPECT_EQ(CallsNamed(log, "End").size(), c.blocks);
        EXPECT_EQ(CallsNamed(log, "Vertex3fv").size(), 3 * c.slots.size());
        EXPECT_EQ(Device().GetError(), SD_NO_ERROR);
    }
}

TEST_F(SoftHeadRendererTest, SlotsWithoutATextureDrawBlackWithTheFallback) {
    // Slot 3 has no buffer (its version moves all the same), slot 8 was never set.
    std::unique_ptr<FaceModel> model = MakeSlotModel({0, 3, 8});
    SetSolidTexture(*model, kTextureSlotFace, 0xFF808080);
    EXPECT_EQ(model->SetTexture(nullptr, 0, 0, 3), 0);
    EXPECT_EQ(model->GetTextureVersion(3), 1);
    Make(model.get());
    const uint32_t fallback = renderer->GetFallbackTexture();
    ASSERT_NE(fallback, 0u);

    renderer->BeginFrame();
    // Slot textures already exist once BeginFrame returns, before any triangle is drawn.
    EXPECT_NE(renderer->GetSlotTexture(0), 0u);
    EXPECT_EQ(renderer->GetSlotTexture(3), 0u);
    EXPECT_EQ(renderer->GetSlotTexture(8), 0u);
    log.clear();
    renderer->DrawModel();
    std::vector<DeviceCall> binds = CallsNamed(log, "BindTexture");
    // One bind for each of the three runs, then a bind of 0 that leaves no texture selected.
    ASSERT_EQ(binds.size(), 4u);
    EXPECT_EQ(binds[0].args[0], renderer->GetSlotTexture(0));
    EXPECT_EQ(binds[1].args[0], fallback);
    EXPECT_EQ(binds[2].args[0], fallback);
    EXPECT_EQ(binds[3].args[0], 0);
    std::vector<DeviceCall> colours = CallsNamed(log, "Color3ub");
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0].args, (std::vector<double>{255, 255, 255}));
    EXPECT_EQ(colours[1].args, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(colours[2].args, (std::vector<double>{0, 0, 0}));

    // Slots outside 0-9 never index the slot table.
    for (TextureSlot slot : {-1, 10, 12, 0x7FFFFFFF}) {
        log.clear();
        EXPECT_EQ(renderer->DrawTriangle(OverlayQuad[0], 255, 255, 255, slot), 1);
        ASSERT_FALSE(CallsNamed(log, "BindTexture").empty());
        EXPECT_EQ(CallsNamed(log, "BindTexture")[0].args[0], fallback) << slot;
    }
    renderer->EndFrame();
}

TEST_F(SoftHeadRendererTest, NewTextureVersionRemakesOnlyThatSlot) {
    std::unique_ptr<FaceModel> model = MakeSlotModel({0});
    for (TextureSlot slot : {0, 1, 2, 7}) {
        SetSolidTexture(*model, slot, 0xFF000000u | static_cast<uint32_t>(slot));
    }
    Make(model.get());
    log.clear();
    DrawModelFrame();
    std::vector<DeviceCall> made = CallsNamed(log, "TexImage2D");
    // The model's one triangle uses slot 0 only, yet four textures are made: uploads follow the
    // slots that hold texels, not the triangles. The fallback is not among them, because it was
    // made before the log was cleared.
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[1].args, (std::vector<double>{64, 16}));
    uint32_t ids[kTextureSlotCount];
    for (TextureSlot slot = 0; slot < kTextureSlotCount; ++slot) {
        ids[slot] = renderer->GetSlotTexture(slot);
    }
    for (TextureSlot slot : {0, 1, 2, 7}) {
        const TextureRecord* record = Device().TextureEntry(ids[slot]);
        ASSERT_NE(record, nullptr) << slot;
        // The device reads the model's own buffer: nothing is copied.
        EXPECT_EQ(static_cast<const void*>(record->pixels), model->GetTexture(slot));
    }

    // With no texture version changed, a second frame must reuse every id.
    log.clear();
    DrawModelFrame();
    EXPECT_TRUE(CallsNamed(log, "TexImage2D").empty());
    EXPECT_TRUE(CallsNamed(log, "DeleteTextures").empty());

    SetSolidTexture(*model, kTextureSlotTopTeeth, 0xFFFFFFFF);
    log.clear();
    DrawModelFrame();
    std::vector<DeviceCall> deleted = CallsNamed(log, "DeleteTextures");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].args[0], ids[1]);
    ASSERT_EQ(CallsNamed(log, "TexImage2D").size(), 1u);
    // Only checked for being nonzero, so the device is free to give out the deleted id again.
    EXPECT_NE(renderer->GetSlotTexture(1), 0u);
    for (TextureSlot slot : {0, 2, 7}) {
        EXPECT_EQ(renderer->GetSlotTexture(slot), ids[slot]) << slot;
    }
}

TEST_F(SoftHeadRendererTest, SetModelForgetsSlotTexturesButKeepsTheFallback) {
    std::unique_ptr<FaceModel> first = MakeSlotModel({0});
    std::unique_ptr<FaceModel> second = MakeSlotModel({1});
    SetSolidTexture(*first, kTextureSlotFace, 0xFF0000FF);
    SetSolidTexture(*second, kTextureSlotTopTeeth, 0xFF00FF00);
    Make(first.get());
    DrawModelFrame();
    const uint32_t faceId = renderer->GetSlotTexture(0);
    ASSERT_NE(faceId, 0u);

    // The old textures must go at once, not at the next frame, because the device reads texels
    // straight from the first model's buffers.
    renderer->SetModel(second.get());
    EXPECT_EQ(renderer->GetSlotTexture(0), 0u);
    EXPECT_EQ(Device().TextureEntry(faceId), nullptr);
    EXPECT_NE(Device().TextureEntry(renderer->GetFallbackTexture()), nullptr);

    DrawModelFrame();
    // The second model has no texels for slot 0, so nothing of the first model's face may reappear
    // there.
    EXPECT_EQ(renderer->GetSlotTexture(0), 0u);
    const TextureRecord* teeth = Device().TextureEntry(renderer->GetSlotTexture(1));
    ASSERT_NE(teeth, nullptr);
    EXPECT_EQ(static_cast<const void*>(teeth->pixels), second->GetTexture(1));
}

// Rotation of d by angle radians about a unit axis (Rodrigues).
Vec3f Rotate(const Vec3f& d, const Vec3f& axis, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    Vec3f cross = Cross(axis, d);
    double dot = Dot(axis, d);
    // Sums d * cos, (axis x d) * sin and axis * (axis . d) * (1 - cos), which holds only for an
    // axis of length 1. For example, (1, 0, 0) turned 90 degrees about y becomes (0, 0, -1).
    return {float(d.x * c + cross.x * s + axis.x * dot * (1 - c)),
            float(d.y * c + cross.y * s + axis.y * dot * (1 - c)),
            float(d.z * c + cross.z * s + axis.z * dot * (1 - c))};
}

TEST_F(SoftHeadRendererTest, HeadTurnsAboutFeaturePoint71YawOutermost) {
    struct Case {
        int32_t fap48, fap49, fap50;  // AU: 0.00001 radians
    };
    // The first case turns about one axis and so checks unit and sign. The second turns by 0.2,
    // -0.3 and 0.4 radians about x, y and z, where a wrong order of rotations would show.
    const Case cases[] = {
        {0, 10000, 0},  // 0.1 rad, about 5.73 degrees about the vertical through 7.1
        {20000, -30000, 40000},
    };
    const Vec3f pivot(3.0f, 25.0f, 4.0f);
    for (const Case& c : cases) {
        FaceModel model(1, 0);
        model.SetVertexVec(0, pivot);
        ASSERT_EQ(model.SetFeaturePointVertex(6, 0, 0), 1);  // 7.1
        model.SaveVertices(1);
        // SetFap counts from 0, so index 47 holds FAP 48.
        model.SetFap(47, c.fap48);
        model.SetFap(48, c.fap49);
        model.SetFap(49, c.fap50);
        ASSERT_EQ(model.ApplyFaps(), 1);
        Make(&model);

        renderer->BeginFrame();
        // Taken before the head transform, so that the expected points can be built from the
        // camera alone.
        const Matrix4f camera = Device().Modelview();
        renderer->ApplyHeadTransform();
        const Matrix4f head = Device().Modelview();
        renderer->EndFrame();

        const double ax = c.fap48 * 1e-5, ay = c.fap49 * 1e-5, az = c.fap50 * 1e-5;
        for (const Vec3f& d : {Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 2, 0), Vec3f(0, 0, 3)}) {
            // Innermost first: about z, then x, then y. The offset (0, 0, 0) shows that the pivot
            // itself stays in place.
            Vec3f turned = Rotate(Rotate(Rotate(d, {0, 0, 1}, az), {1, 0, 0}, ax), {0, 1, 0}, ay);
            Vec3f expected = camera.TransformPoint(pivot + turned);
            Vec3f actual = head.TransformPoint(pivot + d);
            EXPECT_NEAR(actual.x, expected.x, 1e-4);
            EXPECT_NEAR(actual.y, expected.y, 1e-4);
            EXPECT_NEAR(actual.z, expected.z, 1e-4);
        }
    }
}

TEST_F(SoftHeadRendererTest, HeadTransformWithoutAModelIsTheCamera) {
    Make(nullptr);
    renderer->BeginFrame();
    // Cleared after BeginFrame, so the one LookAt counted below comes from ApplyHeadTransform
    // itself.
    log.clear();
    renderer->ApplyHeadTransform();
    renderer->EndFrame();
    EXPECT_EQ(CallsNamed(log, "LookAt").size(), 1u);
    EXPECT_TRUE(CallsNamed(log, "Rotated").empty());
    EXPECT_TRUE(CallsNamed(log, "Translated").empty());
}

}  // namespace
