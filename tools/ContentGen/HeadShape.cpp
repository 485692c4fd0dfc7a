#include "HeadShape.h"

#include <algorithm>
#include <cmath>

namespace headshape {

namespace {

float Bump(float dx, float dy, float sx, float sy) {
    return std::exp(-0.5f * (dx * dx / (sx * sx) + dy * dy / (sy * sy)));
}

// Height of the nose above the base surface: a ridge rising from between the
// eyes to the tip, falling off quickly below it.
float Nose(float x, float y) {
    float across = std::exp(-0.5f * x * x / (0.55f * 0.55f));
    float along = 0.0f;
    if (y >= kNoseTipY && y <= 24.5f) {
        along = std::pow((24.5f - y) / (24.5f - kNoseTipY), 1.3f);
    } else if (y < kNoseTipY && y > kNoseBottomY - 0.4f) {
        along = (y - (kNoseBottomY - 0.4f)) / (kNoseTipY - kNoseBottomY + 0.4f);
    }
    float wings = Bump(std::fabs(x) - 1.0f, y - 18.3f, 0.45f, 0.45f);
    return 2.4f * across * along + 0.8f * wings;
}

}  // namespace

float WidthFactor(float y) {
    if (y < 17.0f) {
        float t = std::min(1.0f, (17.0f - y) / 7.2f);
        return 0.3f + 0.7f * std::pow(1.0f - t * t, 0.7f);
    }
    if (y > 27.2f) {
        float t = std::min(1.0f, (y - 27.2f) / 6.0f);
        return 0.45f + 0.55f * std::pow(1.0f - t * t, 0.6f);
    }
    return 1.0f;
}

float SurfaceDepth(float x, float y) {
    float half = kHalfWidth * WidthFactor(y);
    float u = std::clamp(x / half, -1.0f, 1.0f);
    float v = std::clamp((y - 21.0f) / 11.5f, -1.0f, 1.0f);
    float z = 0.3f + 6.0f * std::sqrt(1.0f - u * u) * (1.0f - 0.45f * v * v);
    float ax = std::fabs(x);
    z += Nose(x, y);
    z -= 1.0f * Bump(ax - kEyeX, y - kEyeY, 1.3f, 1.0f);    // eye sockets
    z += 0.4f * Bump(ax - kEyeX, y - kEyeY, 0.8f, 0.55f);   // eyeballs
    z += 0.6f * Bump(ax - kEyeX, y - kBrowY, 2.0f, 0.6f);   // brow ridge
    z += 0.6f * Bump(ax - 5.0f, y - 20.5f, 1.3f, 1.2f);     // cheek bones
    z += 0.6f * Bump(x, y - 15.6f, 1.8f, 0.5f);             // upper lip
    z += 0.6f * Bump(x, y - 14.4f, 1.7f, 0.5f);             // lower lip
    z -= 0.3f * Bump(x, y - 12.9f, 1.5f, 0.4f);             // groove under the lip
    z += 0.7f * Bump(x, y - 11.5f, 1.4f, 0.9f);             // chin
    return z;
}

}  // namespace headshape
