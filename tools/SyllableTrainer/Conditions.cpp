/*
 * Fills a buffer with seeded pseudo-random noise, colours it with recursive filters where the kind
 * asks for that, then measures the whole buffer and scales it to the requested RMS level.
 */
#include "Conditions.h"

#include <cmath>

std::vector<float> MakeNoise(NoiseKind kind, double rmsDbfs, size_t count, uint32_t seed) {
    std::vector<float> out(count, 0.0f);
    if (kind == NoiseKind::kNone || count == 0) return out;
    Choice choice(seed);
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (size_t i = 0; i < count; ++i) {
        double white = 0;  // near-Gaussian: a sum of four uniforms
        for (int k = 0; k < 4; ++k) white += double(choice.Next() % 65536u) / 32768.0 - 1.0;
        double v = white;
        if (kind == NoiseKind::kPink) {  // three first-order sections: about -3 dB an octave
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            v = b0 + b1 + b2 + white * 0.1848;
        } else if (kind == NoiseKind::kBrown) {  // leaky integration: -6 dB an octave
            brown = 0.995 * brown + 0.05 * white;
            v = brown;
        }
        out[i] = float(v);
    }
    double sum = 0;
    for (float v : out) sum += double(v) * v;
    const double rms = std::sqrt(sum / double(count));
    // Levels count from 32768 as 0 dBFS, so rmsDbfs of -20 aims at an RMS of 3276.8. An all-zero
    // buffer takes scale 0, which avoids dividing by zero.
    const double scale = rms > 0 ? 32768.0 * std::pow(10.0, rmsDbfs / 20.0) / rms : 0.0;
    for (float& v : out) v = float(v * scale);
    return out;
}
