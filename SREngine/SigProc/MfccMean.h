// MFCC with cepstral-mean noise compensation: a noise mean measured from a
// noise recording, blended per frame with a running mean of the speech.
#pragma once

#include "Mfcc.h"

class MfccMean : public Mfcc {
public:
    static constexpr int kMaxCompensated = 30;

    MfccMean() = default;
    ~MfccMean() override;

    // Mfcc::InitFeature, then the noise compensation of Feature.NoiseComp.
    int InitFeature(int sampleRate, Resource* resource, int dimension, WaveAudio* source) override;
    // Cepstrum to compensated cepstrum (unchanged when compensation is off).
    int PostProcessFeature(const float* in, float* out) override;
    int MergeMeans() override;
    // Frames since the reset to 0 and no previous output, as when new; the
    // means stay.
    int Reset() override;
    // The noise mean of the source's recording (frames of c0 > 0 summed over
    // all frames counted), with its DC offset and from a cleared pre-emphasis;
    // 0 when no frame was counted; -1 with a mean of 0 when the source's
    // stop request cut it short.
    int ComputeCompensationVector(WaveAudio* source) override;
    bool IsNoiseCompOn() override { return compensationOn_; }

    // "MIC", "NOTHING" (also when missing) or the path of a noise wave. A
    // noise that cannot be recorded or loaded is reported and leaves the
    // noise mean 0: the runs measure their own.
    int ProcessNoiseComp(Resource* resource, WaveAudio* source);

    const float* NoiseMean() const { return noise_; }
    int NoiseFrames() const { return noiseFrames_; }

private:
    int Compensated() const {
        return numCepstrum_ < kMaxCompensated ? numCepstrum_ : kMaxCompensated;
    }

    bool compensationOn_ = false;
    float noise_[kMaxCompensated] = {};
    float running_[kMaxCompensated] = {};
    float previous_[kMaxCompensated] = {};
    float* cepstrum_ = nullptr;  // one frame, for the noise measurement
    int noiseFrames_ = 0;
    int frames_ = 0;  // since the last reset
};
