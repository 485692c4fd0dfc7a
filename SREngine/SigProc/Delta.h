// Regression deltas: the slope over 2S + 1 frames centred S frames back,
// S = Feature.DeltaShift, the oldest frame repeated before the start.
#pragma once

#include "FeatureCalculator.h"

class Delta : public _Feature {
public:
    static constexpr int kMaxDimension = 128;
    static constexpr int kMaxShift = 64;

    Delta() = default;
    ~Delta() override;

    int InitFeature(int sampleRate, Resource* resource, int dimension, WaveAudio* source) override;
    int InitDelta(Resource* resource, int dimension);
    // -1 (no output) until 3 vectors have come in since the reset.
    int ComputeFeature(const float* in, float* out) override;
    int GetDimension() override { return dimension_; }
    int Reset() override;
    bool NeedsFlush() override { return true; }

    int Shift() const { return shift_; }
    // Weight of the i-th newest vector, i = 0 .. 2S.
    float Weight(int i) const { return weights_[i]; }

private:
    int shift_ = 2;
    int dimension_ = 0;
    int capacity_ = 0;  // vectors in the queue
    float* weights_ = nullptr;
    float* queue_ = nullptr;
    int next_ = 0;
    int appended_ = 0;
};
