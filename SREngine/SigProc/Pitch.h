// Cepstral pitch: the strongest quefrency between 500 Hz and 70 Hz of a real
// cepstrum, and its median-then-mean smoothed form.
#pragma once

#include "FeatureCalculator.h"

class Pitch : public _Feature {
public:
    Pitch() = default;
    ~Pitch() override;

    // Reads section "Pitch": WindowSize, WindowShift, DownSampleOrder (kept only).
    int InitFeature(int sampleRate, Resource* resource, int dimension, WaveAudio* source) override;
    // A real cepstrum (at least this calculator's FFT size) to {pitch in Hz,
    // cepstral peak}.
    int ComputeFeature(const float* in, float* out) override;
    // The pitch of count raw samples, with this calculator's own analysis.
    int ComputeFromSamples(const int16_t* samples, int count, float* out) override;
    int GetDimension() override { return 1; }

    int DownSampleOrder() const { return downSampleOrder_; }

protected:
    int downSampleOrder_ = 1;
    float* work_ = nullptr;  // FFT size
};

// The last few values of a stream, newest last; reset empties it.
class RecentValues {
public:
    static constexpr int kSlots = 16;
    void Push(float v);
    void Clear() { count_ = 0; }
    // The k-th newest value (0 = newest); k < Available().
    float Newest(int k) const { return slots_[(next_ - 1 - k + 2 * kSlots) % kSlots]; }
    int Available() const { return count_; }

private:
    float slots_[kSlots] = {};
    int next_ = 0;
    int count_ = 0;
};

class SmoothedPitch : public Pitch {
public:
    int InitFeature(int sampleRate, Resource* resource, int dimension, WaveAudio* source) override;
    // Raw pitch to the mean of the last up to 3 medians of the last up to 3
    // raw values (of two: the smaller).
    int PostProcessFeature(const float* in, float* out) override;
    int Reset() override;

private:
    RecentValues raw_;
    RecentValues medians_;
};
