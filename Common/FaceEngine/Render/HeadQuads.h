// The two fixed squares drawn with every head: the background picture behind
// it and the face picture over it. Both lie at z = 0 facing +z and are made of
// two triangles each; u runs 0 to 1 left to right, v 0 to 1 top to bottom.
//
// The slot field of these records is 0; the slot a quad is drawn with is the
// one its caller passes to SoftHeadRenderer::DrawTriangle.
#pragma once

#include "FaceModel.h"

constexpr int32_t kQuadTriangleCount = 2;

// Fills the view of the standard camera exactly when the output is square.
// Drawn with kTextureSlotBackground.
extern const FaceTriangle BackgroundQuad[kQuadTriangleCount];

// Slightly larger than the background; drawn with kTextureSlotFace under the
// head transform, so it turns with the head.
extern const FaceTriangle OverlayQuad[kQuadTriangleCount];
