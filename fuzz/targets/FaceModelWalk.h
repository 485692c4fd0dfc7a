// What the program does with a face model it has just read: saves the neutral
// pose, deforms it with FAP values taken from the input, walks every
// triangle, then draws one small frame with it. Like the player, one renderer
// draws every model: making a device costs far more than reading a small
// model (its lighting tables are built on construction).
#pragma once

#include <cstddef>
#include <cstdint>

#include "CpuPath.h"
#include "FaceModel.h"
#include "SoftHeadRenderer.h"

inline void WalkFaceModel(FaceModel& model, const uint8_t* data, size_t size) {
    if (model.SaveVertices(1) != 1) {
        return;
    }
    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        int32_t value = size > 0 ? static_cast<int8_t>(data[(fap * 7) % size]) * 16 : 0;
        model.SetFap(fap, value);
    }
    model.ApplyFaps();
    for (int32_t n = 0; n < model.GetTriangleCount(); ++n) {
        int32_t a, b, c;
        TextureSlot slot;
        Vec3f normal;
        model.GetTriangle(n, a, b, c);
        model.GetTriangleTexture(n, slot);
        model.GetCornerNormal(n, 0, normal);
    }
    Vec3f pivot;
    model.GetPivot(pivot);

    constexpr int32_t kSide = 16;
    static uint32_t frame[kSide * kSide];
    static SoftHeadRenderer* renderer = [] {
        auto* made = new SoftHeadRenderer(nullptr, CPU_PATH_GENERIC);
        made->SetViewport(kSide, kSide, frame);
        return made;
    }();
    renderer->SetModel(&model);
    renderer->BeginFrame();
    renderer->EnableDepthTest(1);
    renderer->ApplyHeadTransform();
    renderer->DrawModel();
    renderer->EndFrame();
    renderer->SetModel(nullptr);
}
