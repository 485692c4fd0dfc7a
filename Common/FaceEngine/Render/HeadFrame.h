// The order a head frame is drawn in: the background quad without depth test
// under the camera alone, the head under its transform with depth test, then
// the overlay quad blended over it, turning with the head.
#pragma once

#include "SoftHeadRenderer.h"

// The two triangles of each quad in white with their slots.
void DrawBackgroundQuad(SoftHeadRenderer& renderer);
void DrawOverlayQuad(SoftHeadRenderer& renderer);

// One whole frame, BeginFrame to EndFrame, in the order of the player, the
// decompressor and the thumbnails; withQuads false draws the head alone. The
// frame is left in the device (or the caller's buffer); nothing is read.
void DrawHeadFrame(SoftHeadRenderer& renderer, bool withQuads = true);
