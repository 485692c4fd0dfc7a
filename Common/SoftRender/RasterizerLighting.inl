// The eight directional lights of a rasterizer build, in 16.16 fixed point.
// Included by the three build units.
#include <cmath>

#include "FixedPoint.h"
#include "RasterizerBuild.h"

template <int Path>
void RasterizerBuild<Path>::SetLightDefaults() {
    lighting_ = 0;
    BuildSpecularTable(kSpecularExponent);
    for (int i = 0; i < kMaxLights; ++i) {
        RasterLight& light = lights_[i];
        light.on = 0;
        light.ambientRed = light.ambientGreen = light.ambientBlue = 0;
        // 1.0 lets the highlight follow the geometry; 0.0 would select it in full everywhere.
        light.specularSwitch = 1.0f;
        light.directionX = 0.0f;
        light.directionY = 0.0f;
        light.directionZ = -1.0f;
        light.w = 0.0f;
        int level = i == 0 ? 255 : 0;
        SetLightDiffuse(i, level, level, level);
        SetLightSpecular(i, level, level, level);
        light.specular[3] = 0;
    }
}

template <int Path>
void RasterizerBuild<Path>::EnableLight(int index, int on) {
    if (IsValidLightIndex(index)) {
        lights_[index].on = on;
    }
}

namespace {

// A channel 0-255 as a 16.16 fraction of 255, in 64 bits so that the
// unclamped components the device passes cannot overflow.
int32_t ColourFraction(int v) {
    return ClampToInt32(int64_t(v) * kFixedOne / 255);
}

}  // namespace

template <int Path>
void RasterizerBuild<Path>::SetLightAmbient(int index, int r, int g, int b) {
    if (IsValidLightIndex(index)) {
        lights_[index].ambientRed = ColourFraction(r);
        lights_[index].ambientGreen = ColourFraction(g);
        lights_[index].ambientBlue = ColourFraction(b);
    }
}

template <int Path>
void RasterizerBuild<Path>::SetLightDiffuse(int index, int r, int g, int b) {
    if (IsValidLightIndex(index)) {
        lights_[index].diffuseRed = ColourFraction(r);
        lights_[index].diffuseGreen = ColourFraction(g);
        lights_[index].diffuseBlue = ColourFraction(b);
    }
}

template <int Path>
void RasterizerBuild<Path>::SetLightSpecular(int index, int r, int g, int b) {
    if (IsValidLightIndex(index)) {
        lights_[index].specular[0] = static_cast<uint8_t>(b);
        lights_[index].specular[1] = static_cast<uint8_t>(g);
        lights_[index].specular[2] = static_cast<uint8_t>(r);
    }
}

template <int Path>
void RasterizerBuild<Path>::SetLightDirection(int index, float x, float y, float z, float) {
    if (!IsValidLightIndex(index)) {
        return;
    }
    RasterLight& light = lights_[index];
    light.w = 0.0f;
    float length = std::sqrt(x * x + y * y + z * z);
    // A zero or unmeasurable direction lights nothing but the ambient term.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        light.directionX = light.directionY = light.directionZ = 0.0f;
        return;
    }
    light.directionX = x / length;
    light.directionY = y / length;
    light.directionZ = z / length;
}

template <int Path>
void RasterizerBuild<Path>::BuildSpecularTable(float exponent) {
    specularTable_.resize(kSpecularTableSize);
    for (int32_t i = 0; i < kSpecularTableSize; ++i) {
        double base = static_cast<double>(i) / 65536.0;
        specularTable_[i] = TruncToInt32(std::pow(base, static_cast<double>(exponent)) * 65536.0);
    }
}

namespace {

int64_t ClampRange(int64_t v, int64_t low, int64_t high) {
    return v < low ? low : (v > high ? high : v);
}

}  // namespace

template <int Path>
void RasterizerBuild<Path>::LightVertex(const int32_t* normal, const float*, const uint8_t* colour,
                                        int32_t* out) const {
    const int64_t c[3] = {colour[2], colour[1], colour[0]};  // red, green, blue
    int64_t acc[3] = {0, 0, 0};
    for (const RasterLight& light : lights_) {
        if (!light.on) {
            continue;
        }
        const int64_t ambient[3] = {light.ambientRed, light.ambientGreen, light.ambientBlue};
        const int64_t diffuse[3] = {light.diffuseRed, light.diffuseGreen, light.diffuseBlue};
        const int64_t specular[3] = {light.specular[2], light.specular[1], light.specular[0]};
        const int32_t d3[3] = {TruncToInt32(-65536.0f * light.directionX),
                               TruncToInt32(-65536.0f * light.directionY),
                               TruncToInt32(-65536.0f * light.directionZ)};
        int64_t d = int64_t(FixedMul(normal[0], d3[0])) + FixedMul(normal[1], d3[1]) +
                    FixedMul(normal[2], d3[2]);
        d = ClampRange(d, 0, kFixedOne);
        for (int i = 0; i < 3; ++i) {
            acc[i] += c[i] * ambient[i];
            acc[i] += c[i] * FixedMul64(diffuse[i], d);
        }
        if (d != 0) {
            int64_t s = kFixedOne;
            if (light.specularSwitch != 0.0f) {
                s = ClampRange(d3[2] - 2 * FixedMul64(normal[2], d), 0, kFixedOne);
            }
            int64_t t = specularTable_[s];
            for (int i = 0; i < 3; ++i) {
                acc[i] += specular[i] * t;
            }
        }
        for (int64_t& a : acc) {
            if (a > 0xFF0000) {
                a = 0xFF0000;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = ClampToInt32(acc[i]);
    }
}

template <int Path>
void RasterizerBuild<Path>::LightFace(const int32_t* normal, const float* eye,
                                      const uint8_t* colour, uint8_t* out) const {
    int32_t lit[3];
    LightVertex(normal, eye, colour, lit);
    out[0] = static_cast<uint8_t>(lit[2] >> 16);
    out[1] = static_cast<uint8_t>(lit[1] >> 16);
    out[2] = static_cast<uint8_t>(lit[0] >> 16);
}
