/*
 * Each painter visits every pixel of its picture, turns the pixel's position into a colour and
 * stores it with RgbImage::Set. The face and its mask convert pixels to model coordinates with
 * PictureX and PictureY and share the same outline tests, so they agree pixel for pixel. PaintFace
 * starts from hair, replaces it by SkinAt where skin shows, and puts the two swatches on top.
 * SkinAt lights the skin first and then lays the features over it, so later layers cover earlier
 * ones. Nothing is kept between calls.
 */
#include "HeadPictures.h"

#include <algorithm>
#include <cmath>

#include "HeadShape.h"

namespace {

using namespace headshape;

// Channels run from 0 to 255 but are not limited here: shading may push them higher, and
// RgbImage::Set clamps and rounds them at the end.
struct Colour {
    float r, g, b;
};

constexpr Colour kSkin = {226.0f, 182.0f, 150.0f};
constexpr Colour kHair = {64.0f, 42.0f, 27.0f};
constexpr Colour kBrow = {60.0f, 42.0f, 30.0f};
constexpr Colour kLip = {176.0f, 88.0f, 86.0f};
constexpr Colour kMouthLine = {72.0f, 30.0f, 30.0f};
constexpr Colour kEyeWhite = {236.0f, 233.0f, 226.0f};
constexpr Colour kIris = {78.0f, 112.0f, 140.0f};
constexpr Colour kPupil = {14.0f, 14.0f, 18.0f};
constexpr Colour kLash = {44.0f, 30.0f, 26.0f};
constexpr Colour kNostril = {96.0f, 52.0f, 46.0f};
constexpr Colour kCavity = {12.0f, 8.0f, 8.0f};
constexpr Colour kTongue = {168.0f, 72.0f, 76.0f};

Colour Mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// S-shaped step from 0 at edge0 to 1 at edge1, flat at both ends. The edges must differ, as their
// distance is the divisor. Smooth(0, 0.06, 0.03) has t = 0.5 and gives 0.25 * 2 = 0.5.
float Smooth(float edge0, float edge1, float v) {
    float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The painted face reaches a little past the mesh's outline, so that the
// outline's texels are skin and opaque however they are rounded.
constexpr float kOutlineMargin = 0.4f;

bool InFace(float x, float y) {
    // In the margin rows above the top and below the chin the width is that of the nearest mesh
    // row.
    float yc = std::clamp(y, kChinY, kTopY);
    return y >= kChinY - kOutlineMargin && y <= kTopY + kOutlineMargin &&
           std::fabs(x) <= kHalfWidth * WidthFactor(yc) + kOutlineMargin;
}

// An ellipse about (0, 26.8) reaching up to y = 35.7, cut off below y = 19.
bool InHair(float x, float y) {
    float dx = x / 8.4f;
    float dy = (y - 26.8f) / 8.9f;
    return y >= 19.0f && dx * dx + dy * dy <= 1.0f;
}

// One ellipse on each side, from |x| = 6.9 to 8.9. Its inner part overlaps the face, where the
// face's lighting takes precedence.
bool InEar(float x, float y) {
    float dx = (std::fabs(x) - 7.9f) / 1.0f;
    float dy = (y - 21.6f) / 2.2f;
    return dx * dx + dy * dy <= 1.0f;
}

// 4.1 from y = 6 upwards, widening to 4.1 + 6 * 0.45 = 6.8 at the bottom of the picture. InNeck
// runs up to y = 13, above the chin at 10, so no gap opens under the jaw.
float NeckHalfWidth(float y) { return 4.1f + std::max(0.0f, 6.0f - y) * 0.45f; }

bool InNeck(float x, float y) { return y >= 0.0f && y <= 13.0f && std::fabs(x) <= NeckHalfWidth(y); }

bool InHead(float x, float y) { return InFace(x, y) || InHair(x, y) || InEar(x, y) || InNeck(x, y); }

// The hairline: hair above it, forehead below.
float HairlineY(float x) { return kHairlineY - 0.3f + 0.09f * x * x; }

// Light from the upper left, in front.
float Lighting(float x, float y) {
    const float h = 0.05f;
    // Central differences give the slope of the surface, and (-dzdx, -dzdy, 1) is its normal.
    // Neither this nor the light vector has unit length, hence the division by n * l.
    float dzdx = (SurfaceDepth(x + h, y) - SurfaceDepth(x - h, y)) / (2.0f * h);
    float dzdy = (SurfaceDepth(x, y + h) - SurfaceDepth(x, y - h)) / (2.0f * h);
    float nx = -dzdx, ny = -dzdy, nz = 1.0f;
    float n = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float lx = -0.35f, ly = 0.45f, lz = 0.82f;
    float l = std::sqrt(lx * lx + ly * ly + lz * lz);
    float diffuse = std::max(0.0f, (nx * lx + ny * ly + nz * lz) / (n * l));
    // Ranges from 0.36 facing away from the light to 1.08 facing it, so the brightest skin is
    // slightly lighter than kSkin.
    return 0.36f + 0.72f * diffuse;
}

// The light of the face at (x, y). The margin painted past the outline takes
// the light of the outline beside it: the surface has no slope of its own
// there, and lit as flat it would show as a bright rim around the mesh.
float FaceLighting(float x, float y) {
    // Equal to the step h in Lighting, so that the samples to the left and right stop at the
    // outline instead of crossing it.
    const float inside = 0.05f;
    float yc = std::clamp(y, kChinY + inside, kTopY - inside);
    float half = kHalfWidth * WidthFactor(yc) - inside;
    return Lighting(std::clamp(x, -half, half), yc);
}

// The inner sine bends the strands as y changes. Strands vary the brightness between 0.75 and 1,
// and the sheen about (-3, 33) adds up to 0.25.
Colour HairAt(float x, float y) {
    float strand = 0.5f + 0.5f * std::sin(x * 6.5f + 2.0f * std::sin(y * 1.3f));
    float sheen = 0.25f * std::exp(-((x + 3.0f) * (x + 3.0f) + (y - 33.0f) * (y - 33.0f)) / 8.0f);
    return Scale(kHair, 0.75f + 0.25f * strand + sheen);
}

// Takes |x|. The body shrinks to 0 at ax = 2.5, where both lip contours meet at kMouthY; the max
// keeps pow from a negative base further out. The narrow exponential makes the dip in the middle:
// 15 + 1.25 = 16.25 at ax = 0, against about 16.38 at ax = 0.5.
float UpperLipY(float ax) {
    float body = std::pow(std::max(0.0f, 1.0f - (ax / 2.5f) * (ax / 2.5f)), 0.4f);
    return kMouthY + (1.4f - 0.15f * std::exp(-ax * ax / 0.05f)) * body;
}

float LowerLipY(float ax) {
    return kMouthY - 1.4f * std::pow(std::max(0.0f, 1.0f - (ax / 2.5f) * (ax / 2.5f)), 0.7f);
}

// Eye of the side x lies on; returns the colour or leaves c as it is.
Colour Eye(float x, float y, Colour c) {
    // Runs from -1 to 1 across the eye. Leaving at the corners also keeps the base of the pow
    // below positive.
    float t = (std::fabs(x) - kEyeX) / kEyeHalfWidth;
    if (std::fabs(t) >= 1.0f) {
        return c;
    }
    float open = std::pow(1.0f - t * t, 0.8f);
    float upper = kEyeY + 0.66f * open;
    float lower = kEyeY - 0.6f * open;
    if (y > upper + 0.14f || y < lower - 0.06f) {
        return c;
    }
    if (y > upper) {
        return kLash;  // lashes along the upper lid
    }
    if (y < lower) {
        return Mix(c, kLash, 0.5f);
    }
    // Measured from |x|, so both eyes are mirror images and the highlight, at dx = -0.14, sits on
    // the nose side of each.
    float dx = std::fabs(x) - kEyeX;
    float dy = y - kEyeY;
    float r = std::sqrt(dx * dx + dy * dy);
    Colour eye = Scale(kEyeWhite, 0.85f + 0.15f * open);
    // The order matters: iris over white, pupil over iris, and the highlight last because it
    // straddles the pupil's edge.
    if (r < 0.5f) {
        eye = Scale(kIris, 1.0f - 0.4f * r);
    }
    if (r < 0.22f) {
        eye = kPupil;
    }
    float hx = dx + 0.14f, hy = dy - 0.14f;
    if (hx * hx + hy * hy < 0.07f * 0.07f) {
        eye = {250.0f, 250.0f, 250.0f};
    }
    // The upper lid shades the top of the eye.
    return Scale(eye, 1.0f - 0.3f * Smooth(upper - 0.25f, upper, y));
}

Colour Brow(float x, float y, Colour c) {
    float ax = std::fabs(x);
    if (ax < 1.5f || ax > 5.0f) {
        return c;
    }
    // 0 at the inner end of the brow, 1 at the outer. The power moves the top of the arch inwards,
    // to about t = 0.42, while the thickness tapers to 55 percent.
    float t = (ax - 1.5f) / 3.5f;
    float centre = kBrowY - 0.15f + 0.3f * std::sin(3.14159265f * std::pow(t, 0.8f));
    float half = 0.34f * (1.0f - 0.45f * t);
    float d = std::fabs(y - centre);
    return Mix(c, kBrow, 1.0f - Smooth(half * 0.7f, half, d));
}

Colour Mouth(float x, float y, Colour c, float light) {
    float ax = std::fabs(x);
    if (ax <= 2.5f && y <= UpperLipY(ax) && y >= LowerLipY(ax)) {
        // Distance to the nearer contour. The lip colour fades in over 0.06 units, less than half
        // a pixel, which softens the edge.
        float edge = std::min(UpperLipY(ax) - y, y - LowerLipY(ax));
        c = Mix(c, Scale(kLip, light), Smooth(0.0f, 0.06f, edge));
    }
    // The dark line between the lips goes over the lip colour and follows the mesh's inner lip
    // corners: 2.0 * 0.96 + 0.2 is about 2.12. It has nearly faded out by there.
    if (ax < kMouthInnerHalf * WidthFactor(kMouthY) + 0.2f && std::fabs(y - kMouthY) < 0.1f) {
        c = Mix(c, kMouthLine, 1.0f - Smooth(1.6f, 2.2f, ax));
    }
    return c;
}

Colour Nostril(float x, float y, Colour c) {
    float dx = (std::fabs(x) - 0.75f) / 0.28f;
    float dy = (y - (kNoseBottomY + 0.05f)) / 0.14f;
    float d = dx * dx + dy * dy;
    return d < 1.0f ? Mix(c, kNostril, 1.0f - d) : c;
}

// Only the face has a depth surface to light. The neck gets a simple ramp, darker towards the chin
// and the sides, and the ears one flat value.
Colour SkinAt(float x, float y) {
    float light = InFace(x, y) ? FaceLighting(x, y) : 0.7f;
    if (!InFace(x, y) && InNeck(x, y)) {
        light = 0.55f + 0.02f * (kChinY - y) - 0.12f * std::fabs(x) / NeckHalfWidth(y);
    } else if (!InFace(x, y) && InEar(x, y)) {
        light = 0.72f;
    }
    Colour c = Scale(kSkin, light);
    float blush = std::exp(-((std::fabs(x) - 4.6f) * (std::fabs(x) - 4.6f) +
                             (y - 18.5f) * (y - 18.5f)) / 2.0f);
    c = Mix(c, Scale({214.0f, 120.0f, 110.0f}, light), 0.25f * blush);
    c = Brow(x, y, c);
    c = Eye(x, y, c);
    c = Nostril(x, y, c);
    c = Mouth(x, y, c, light);
    return c;
}

// Pixel rows count from the top and the far edges are excluded, so a swatch is exactly kSwatchSize
// pixels each way.
bool InSwatch(int px, int py, int left) {
    return px >= left && px < left + kSwatchSize && py >= kSwatchTopPy &&
           py < kSwatchTopPy + kSwatchSize;
}

}  // namespace

RgbImage PaintFace() {
    RgbImage image(kPictureSize, kPictureSize);
    for (int py = 0; py < kPictureSize; ++py) {
        for (int px = 0; px < kPictureSize; ++px) {
            float x = PictureX(px);
            float y = PictureY(py);
            Colour c = HairAt(x, y);  // also outside the head, so edges blend into hair
            // The hairline curves upwards from y = 30.3 in the middle to 31.74 at x = 4, so hair
            // covers the forehead's top centre but not its sides.
            bool skin = (InFace(x, y) && y < HairlineY(x)) || InNeck(x, y) ||
                        (InEar(x, y) && !InFace(x, y));
            if (skin) {
                c = SkinAt(x, y);
                if (InFace(x, y)) {
                    // Skin turns into hair over the last 0.3 units, about two pixels, below the
                    // hairline; 0.15 below it the mix is half and half.
                    c = Mix(c, HairAt(x, y), Smooth(-0.3f, 0.0f, y - HairlineY(x)));
                }
            }
            // Painted last and in one flat colour, so a triangle mapped inside a swatch gets that
            // colour throughout.
            if (InSwatch(px, py, kCavitySwatchPx)) {
                c = kCavity;
            } else if (InSwatch(px, py, kTongueSwatchPx)) {
                c = kTongue;
            }
            image.Set(px, py, c.r, c.g, c.b);
        }
    }
    return image;
}

// The swatches lie outside every outline tested by InHead and therefore stay black.
RgbImage PaintFaceMask() {
    RgbImage image(kPictureSize, kPictureSize);
    for (int py = 0; py < kPictureSize; ++py) {
        for (int px = 0; px < kPictureSize; ++px) {
            float v = InHead(PictureX(px), PictureY(py)) ? 255.0f : 0.0f;
            image.Set(px, py, v, v, v);
        }
    }
    return image;
}

RgbImage PaintTeeth(bool top) {
    RgbImage image(kTeethWidth, kTeethHeight);
    const int gumRows = 4;
    for (int py = 0; py < kTeethHeight; ++py) {
        // Rows counted from the gum, which makes the bottom strip the top one turned upside down.
        int fromGum = top ? py : kTeethHeight - 1 - py;
        for (int px = 0; px < kTeethWidth; ++px) {
            float side = std::fabs((px + 0.5f) / kTeethWidth - 0.5f) * 2.0f;  // 0 centre, 1 edge
            float shade = 1.0f - 0.35f * side * side;
            Colour c;
            if (fromGum < gumRows) {
                c = Scale({196.0f, 108.0f, 110.0f}, shade);
            } else {
                // Each tooth is 8 pixels wide. The sixth power leaves its middle flat and darkens
                // only the sides: about 1.0 at pixel 3 and 0.84 at pixel 0.
                float within = std::fmod(static_cast<float>(px) + 0.5f, 8.0f) / 8.0f;
                float gap = 1.0f - 0.35f * std::pow(std::fabs(within - 0.5f) * 2.0f, 6.0f);
                float tip = 1.0f - 0.15f * Smooth(10.0f, 15.0f, static_cast<float>(fromGum));
                c = Scale({238.0f, 234.0f, 218.0f}, shade * gap * tip);
            }
            image.Set(px, py, c.r, c.g, c.b);
        }
    }
    return image;
}

// A vertical gradient with a glow a little above the centre, then darkened towards the edges. A
// corner keeps 1 - 0.35 * 0.5 = 0.825 of its brightness.
RgbImage PaintBackground() {
    RgbImage image(kPictureSize, kPictureSize);
    for (int py = 0; py < kPictureSize; ++py) {
        for (int px = 0; px < kPictureSize; ++px) {
            float u = (px + 0.5f) / kPictureSize;
            float v = (py + 0.5f) / kPictureSize;
            Colour top = {92.0f, 136.0f, 188.0f};
            Colour bottom = {196.0f, 214.0f, 226.0f};
            Colour c = Mix(top, bottom, v);
            float du = u - 0.5f, dv = v - 0.42f;
            float glow = std::exp(-(du * du + dv * dv) / 0.06f);
            c = Mix(c, {236.0f, 236.0f, 228.0f}, 0.45f * glow);
            float vignette = 1.0f - 0.35f * (du * du + (v - 0.5f) * (v - 0.5f));
            c = Scale(c, vignette);
            image.Set(px, py, c.r, c.g, c.b);
        }
    }
    return image;
}
