// The painted pictures of the default head: the face with baked shading, its
// mask, the two teeth strips and a background. All are made from the head's
// shape, so the painted features lie under the mesh's feature points.
#pragma once

#include "JpegWriter.h"
#include "TextureSlot.h"

constexpr int kTeethWidth = kTextureSlotSizes[kTextureSlotTopTeeth].width;
constexpr int kTeethHeight = kTextureSlotSizes[kTextureSlotTopTeeth].height;

// 256 x 256: skin, eyes with pupils, brows, lips, hair, ears and neck.
RgbImage PaintFace();

// 256 x 256: white over the head and neck, black elsewhere.
RgbImage PaintFaceMask();

// 64 x 16: the gum along the top edge (top teeth) or the bottom edge.
RgbImage PaintTeeth(bool top);

// 256 x 256.
RgbImage PaintBackground();
