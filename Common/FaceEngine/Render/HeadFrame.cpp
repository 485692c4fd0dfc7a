#include "HeadFrame.h"

#include "HeadQuads.h"

namespace {

void DrawQuad(SoftHeadRenderer& renderer, const FaceTriangle (&quad)[kQuadTriangleCount],
              TextureSlot slot) {
    for (const FaceTriangle& triangle : quad) {
        renderer.DrawTriangle(triangle, 255, 255, 255, slot);
    }
}

}  // namespace

void DrawBackgroundQuad(SoftHeadRenderer& renderer) {
    DrawQuad(renderer, BackgroundQuad, kTextureSlotBackground);
}

void DrawOverlayQuad(SoftHeadRenderer& renderer) {
    DrawQuad(renderer, OverlayQuad, kTextureSlotFace);
}

void DrawHeadFrame(SoftHeadRenderer& renderer, bool withQuads) {
    renderer.BeginFrame();
    renderer.EnableDepthTest(0);
    if (withQuads) {
        DrawBackgroundQuad(renderer);
    }
    renderer.ApplyHeadTransform();
    renderer.EnableDepthTest(1);
    renderer.DrawModel();
    renderer.EnableBlend(1);
    if (withQuads) {
        DrawOverlayQuad(renderer);
    }
    renderer.EnableBlend(0);
    renderer.EndFrame();
}
