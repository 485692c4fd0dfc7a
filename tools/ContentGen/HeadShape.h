// The shape of the default head, shared by the mesh and the painted pictures
// so that the picture's features lie under the mesh's feature points.
//
// Model frame: the head faces +z; the standard camera looks down -z at
// (0, 20, 0) and sees x in [-18, 18], y in [2, 38]. The face picture covers
// the overlay square x in [-20, 20], y in [0, 40].
#pragma once

#include "TextureSlot.h"

namespace headshape {

// The face surface spans these heights; rows of the mesh lie between.
constexpr float kChinY = 10.0f;
constexpr float kTopY = 32.0f;
constexpr float kHalfWidth = 7.5f;  // at the cheeks

constexpr float kMouthY = 15.0f;         // inner lip line
constexpr float kUpperLipY = 16.1f;      // outer upper lip contour
constexpr float kLowerLipY = 13.9f;      // outer lower lip contour
constexpr float kMouthInnerHalf = 2.0f;  // inner lip corners, before jaw narrowing
constexpr float kMouthOuterHalf = 2.6f;  // outer lip corners
constexpr float kNoseBottomY = 18.3f;
constexpr float kNoseTipY = 19.2f;
constexpr float kEyeX = 3.2f;  // eye centres at +-kEyeX
constexpr float kEyeY = 23.0f;
constexpr float kEyeHalfWidth = 1.2f;
constexpr float kUpperLidY = 23.7f;
constexpr float kLowerLidY = 22.3f;
constexpr float kCreaseY = 24.7f;  // fold of the upper lid
constexpr float kBrowY = 26.3f;
constexpr float kForeheadY = 27.7f;
constexpr float kHairlineY = 30.6f;

// The pivot of head rotation (top of the spine), behind the face.
constexpr float kPivotX = 0.0f;
constexpr float kPivotY = 12.5f;
constexpr float kPivotZ = -3.0f;

// Face outline: the fraction of kHalfWidth that the face spans at height y
// (narrower at the jaw and at the top of the forehead).
float WidthFactor(float y);

// Depth of the face surface at (x, y); about 0.3 at the outline.
float SurfaceDepth(float x, float y);

// Picture space: pixel centres of a 256 x 256 picture over the overlay square.
constexpr int kPictureSize = kTextureSlotSizes[kTextureSlotFace].width;
constexpr float kPixelsPerUnit = 6.4f;
inline float PictureX(int px) { return (static_cast<float>(px) + 0.5f) / kPixelsPerUnit - 20.0f; }
inline float PictureY(int py) { return 40.0f - (static_cast<float>(py) + 0.5f) / kPixelsPerUnit; }
// Texture coordinates of a model point, matching the overlay square.
inline float TexU(float x) { return (x + 20.0f) / 40.0f; }
inline float TexV(float y) { return (40.0f - y) / 40.0f; }

// Solid swatches painted outside the mask, sampled by the mouth cavity and
// the tongue: their centres in texture coordinates and their size in pixels.
constexpr int kSwatchSize = 24;
constexpr int kCavitySwatchPx = 4;  // left edge; swatches sit on the bottom row
constexpr int kTongueSwatchPx = 36;
constexpr int kSwatchTopPy = kPictureSize - 4 - kSwatchSize;
inline float SwatchU(int leftPx) { return float(leftPx + kSwatchSize / 2) / kPictureSize; }
inline float SwatchV() { return float(kSwatchTopPy + kSwatchSize / 2) / kPictureSize; }
// A triangle drawn in one swatch maps to a small triangle of texels about the
// swatch's centre, this many pixels from it: the renderer skips a triangle
// whose texture coordinates have no area.
constexpr int kSwatchReachPx = 4;
// Whether u, v lie inside the swatch whose left edge is leftPx.
inline bool InSwatchUv(float u, float v, int leftPx) {
    float px = u * kPictureSize, py = v * kPictureSize;
    return px >= leftPx && px <= leftPx + kSwatchSize && py >= kSwatchTopPy &&
           py <= kSwatchTopPy + kSwatchSize;
}

}  // namespace headshape
