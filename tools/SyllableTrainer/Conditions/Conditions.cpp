/*
 * Provides the noise, level, filter and breath building blocks, all working on float samples in
 * 16-bit steps. MakeBreath chains the others: it filters white noise from MakeNoise, shapes it
 * with an envelope and sets its level with ScaleToRms. Random values come from a Choice built on
 * the caller's seed, so adding, removing or reordering draws changes the samples that a given seed
 * produces.
 */
#include "Conditions.h"

#include <algorithm>
#include <cmath>

std::vector<float> MakeNoise(NoiseKind kind, double rmsDbfs, size_t count, uint32_t seed) {
    std::vector<float> out(count, 0.0f);
    // Babble comes back as count zeros, not as an empty vector.
    if (kind == NoiseKind::kNone || kind == NoiseKind::kBabble || count == 0) return out;
    Choice choice(seed);
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (size_t i = 0; i < count; ++i) {
        double white = 0;  // near-Gaussian: a sum of four uniforms
        // Each term lies from -1 up to just below 1, so the sum stays within -4 to 4.
        for (int k = 0; k < 4; ++k) white += double(choice.Next() % 65536u) / 32768.0 - 1.0;
        double v = white;
        if (kind == NoiseKind::kPink) {  // three first-order sections: about -3 dB an octave
            // The sections start from zero, so the low end needs time to build up; the slowest,
            // with 0.99765, remembers about 425 samples.
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            v = b0 + b1 + b2 + white * 0.1848;
        } else if (kind == NoiseKind::kBrown) {  // leaky integration: -6 dB an octave
            // The leak keeps the running sum from drifting without bound; its memory is about 200
            // samples.
            brown = 0.995 * brown + 0.05 * white;
            v = brown;
        }
        out[i] = float(v);
    }
    // Colouring changes the power, so the level can be set only after the whole buffer exists.
    ScaleToRms(out, rmsDbfs);
    return out;
}

// Measures the present RMS and multiplies by target over present: at -20 dBFS the target is
// 3276.8, so samples with an RMS of 1638.4 are doubled.
void ScaleToRms(std::vector<float>& samples, double rmsDbfs) {
    if (samples.empty()) return;
    double sum = 0.0;
    for (float v : samples) sum += double(v) * v;
    const double rms = std::sqrt(sum / double(samples.size()));
    const double scale = rms > 0 ? 32768.0 * std::pow(10.0, rmsDbfs / 20.0) / rms : 0.0;
    for (float& v : samples) v = float(v * scale);
}

namespace {

// The biquad coefficients of the audio equaliser cookbook, normalised by a0.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

// Needs f.q above 0 and f.hz between 0 and half of sampleRate; otherwise alpha is not positive and
// the recursion may not settle.
Biquad Coefficients(const Filter& f, double sampleRate) {
    const double pi = 3.14159265358979323846;
    const double w0 = 2.0 * pi * f.hz / sampleRate, cosw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * f.q);
    // Dividing by 40 makes A the square root of the linear gain, since the peak's response at its
    // centre is A * A: 6 dB gives A of about 1.41 and a gain of about 2.
    const double A = std::pow(10.0, f.gainDb / 40.0);
    double b0, b1, b2, a0, a1, a2;
    switch (f.kind) {
        case FilterKind::kPeak:
            b0 = 1 + alpha * A, b1 = -2 * cosw, b2 = 1 - alpha * A;
            a0 = 1 + alpha / A, a1 = -2 * cosw, a2 = 1 - alpha / A;
            break;
        case FilterKind::kHighShelf: {
            const double r = 2 * std::sqrt(A) * alpha;
            b0 = A * ((A + 1) + (A - 1) * cosw + r), b1 = -2 * A * ((A - 1) + (A + 1) * cosw);
            b2 = A * ((A + 1) + (A - 1) * cosw - r);
            a0 = (A + 1) - (A - 1) * cosw + r, a1 = 2 * ((A - 1) - (A + 1) * cosw), a2 = (A + 1) - (A - 1) * cosw - r;
            break;
        }
        case FilterKind::kHighPass:
            // The three b terms add up to zero, so a constant offset is removed completely.
            b0 = (1 + cosw) / 2, b1 = -(1 + cosw), b2 = (1 + cosw) / 2;
            a0 = 1 + alpha, a1 = -2 * cosw, a2 = 1 - alpha;
            break;
        case FilterKind::kLowPass:
        default:
            // The b terms and the a terms have the same sum, so a constant level passes unchanged.
            b0 = (1 - cosw) / 2, b1 = 1 - cosw, b2 = (1 - cosw) / 2;
            a0 = 1 + alpha, a1 = -2 * cosw, a2 = 1 - alpha;
            break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

void ApplyFilters(const std::vector<Filter>& filters, double sampleRate, std::vector<float>& samples) {
    for (const Filter& f : filters) {
        const Biquad c = Coefficients(f, sampleRate);
        // The history starts at zero for each filter and each call, so filtering a recording in
        // pieces differs from filtering it whole.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : samples) {
            const double y = c.b0 * v + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            // The older values must shift before the newer ones replace them, and x1 needs the
            // input before v is overwritten. The output history stays in double precision.
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = float(y);
        }
    }
}

std::vector<float> MakeBreath(size_t count, double sampleRate, double rmsDbfs, uint32_t seed) {
    Choice choice(seed);
    std::vector<float> out = MakeNoise(NoiseKind::kWhite, 0.0, count, choice.Next());
    // Elements of a braced list are evaluated left to right, so the four draws have a fixed order.
    ApplyFilters({{FilterKind::kHighPass, choice.Uniform(250.0, 900.0), 0.0, 0.707},
                  {FilterKind::kLowPass, choice.Uniform(1800.0, 5500.0), 0.0, 0.707},
                  {FilterKind::kPeak, choice.Uniform(900.0, 2500.0), choice.Uniform(0.0, 9.0), 1.2}},
                 sampleRate, out);
    // Raised-cosine swell to the peak, then a longer decay.
    const double pi = 3.14159265358979323846;
    const size_t peak = size_t(double(count) * choice.Uniform(0.25, 0.5));
    for (size_t i = 0; i < count; ++i) {
        // The phase runs from 0 to 1 up to the peak and on to 2 at the end. With count 1000 and
        // peak 300, samples 150 and 650 both get a factor of 0.5, and sample 300 gets 1.
        const double phase = i < peak ? double(i) / double(std::max<size_t>(peak, 1))
                                      : 1.0 + double(i - peak) / double(std::max<size_t>(count - peak, 1));
        out[i] = float(out[i] * 0.5 * (1.0 - std::cos(pi * phase)));
    }
    // The RMS covers the whole breath, fades included, so its middle is louder than rmsDbfs.
    ScaleToRms(out, rmsDbfs);
    return out;
}
