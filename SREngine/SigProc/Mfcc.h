// Mel-frequency cepstral coefficients: an equal-area triangular filterbank on
// the scale z = 6 asinh(f / 600) over the power spectrum, log filter
// energies, and an unscaled DCT (c0 is the plain sum of the log energies).
#pragma once

#include "FeatureCalculator.h"

struct MelFilter {
    float low = 0.0f;     // Hz
    float centre = 0.0f;  // Hz
    float high = 0.0f;    // Hz
    float peak = 0.0f;
    int firstBin = 0;
    int count = 0;
    float* weights = nullptr;  // count weights from firstBin on
};

class Mfcc : public _Feature {
public:
    // Far more than any configuration needs, small enough that no size overflows.
    static constexpr int kMaxFilters = 1024;

    Mfcc() = default;
    ~Mfcc() override;

    // Reads section "SigProc": WindowSize, WindowShift, NumMelFilter,
    // NumCpestrum (spelled so).
    int InitFeature(int sampleRate, Resource* resource, int dimension, WaveAudio* source) override;
    // Power spectrum (N/2 values) to NumCpestrum coefficients.
    int ComputeFeature(const float* in, float* out) override;
    // The whole MFCC of count raw samples, with this calculator's own window.
    int ComputeFromSamples(const int16_t* samples, int count, float* out) override;
    int GetDimension() override { return numCepstrum_; }

    int NumFilters() const { return numFilters_; }
    const MelFilter& Filter(int j) const { return filters_[j]; }
    float BinWidth() const { return binWidth_; }
    // The log filter energies of the last frame.
    const double* FilterEnergies() const { return energies_; }

protected:
    int InitMel();
    int InitIDCT();

    int numFilters_ = 0;
    int numCepstrum_ = 0;
    float binWidth_ = 0.0f;
    float* frame_ = nullptr;     // prepared samples, FFT size
    float* spectrum_ = nullptr;  // half spectrum
    double* energies_ = nullptr;
    double* idct_ = nullptr;     // numCepstrum x numFilters
    MelFilter* filters_ = nullptr;
    float* weightStore_ = nullptr;
};
