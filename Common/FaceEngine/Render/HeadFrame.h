// The order a head frame is drawn in: the background quad without depth test
// under the camera alone, the head under its transform with depth test, then
// the overlay quad blended over it, turning with the head. The same for
// every head renderer.
#pragma once

#include "HeadQuads.h"
#include "SoftHeadRenderer.h"

// The two triangles of each quad in white with their slots.
template <class Renderer>
void DrawQuadTriangles(Renderer& renderer, const FaceTriangle (&quad)[kQuadTriangleCount],
                       TextureSlot slot) {
    for (const FaceTriangle& triangle : quad) {
        renderer.DrawTriangle(triangle, 255, 255, 255, slot);
    }
}

template <class Renderer>
void DrawBackgroundQuad(Renderer& renderer) {
    DrawQuadTriangles(renderer, BackgroundQuad, kTextureSlotBackground);
}

template <class Renderer>
void DrawOverlayQuad(Renderer& renderer) {
    DrawQuadTriangles(renderer, OverlayQuad, kTextureSlotFace);
}

// What comes between BeginFrame and EndFrame; withQuads false draws the
// head alone.
template <class Renderer>
void DrawHeadFrameSteps(Renderer& renderer, bool withQuads) {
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
}

// One whole frame, BeginFrame to EndFrame, in the order of the player, the
// decompressor and the thumbnails; withQuads false draws the head alone. The
// frame is left in the device (or the caller's buffer); nothing is read.
void DrawHeadFrame(SoftHeadRenderer& renderer, bool withQuads = true);
