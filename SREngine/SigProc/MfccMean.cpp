/*
 * Subtracts from each cepstrum a blend of two means, one measured on a noise recording and one
 * that follows the speech. InitFeature chooses the mode and, if a recording is at hand, measures
 * it through ComputeCompensationVector, which also seeds the running mean. PostProcessFeature then
 * shifts the weight from the noise mean to the running mean as frames pass. Reset restarts that
 * schedule, and MergeMeans folds the running mean into the noise mean.
 */
#include "MfccMean.h"

#include <algorithm>
#include <cstring>

#include "Memory.h"
#include "Report.h"
#include "Resource.h"
#include "WaveAudio.h"

namespace {

constexpr char kTag[] = "MFCC";
constexpr char kNoiseTag[] = "MfccMean::ProcessNoiseComp";

}  // namespace

MfccMean::~MfccMean() { MemFree(cepstrum_, kTag); }

int MfccMean::InitFeature(int sampleRate, Resource* resource, int dimension, WaveAudio* source) {
    if (Mfcc::InitFeature(sampleRate, resource, dimension, source) != 0) {
        return -1;
    }
    cepstrum_ = static_cast<float*>(MemAlloc(kTag, numCepstrum_ * static_cast<int>(sizeof(float))));
    if (cepstrum_ == nullptr) {
        return ReportError("Mfcc::InitFeature", -1, "Memory allocate error.\n");
    }
    // cepstrum_ must exist by now, because the noise measurement writes its frames there.
    return ProcessNoiseComp(resource, source);
}

int MfccMean::ProcessNoiseComp(Resource* resource, WaveAudio* source) {
    char mode[kResourceValueSize] = "NOTHING";
    if (resource == nullptr || resource->GetString("Feature", "NoiseComp", mode) != 0) {
        snprintf(mode, sizeof mode, "NOTHING");
        ReportError("Feature::ProcessNoiseComp", -1,
                    "Resource [Feature.NoiseComp] is missing. Default [NOTHING] is used.");
    }
    if (strcmp(mode, "NOTHING") == 0) {
        compensationOn_ = false;
        return 0;
    }
    if (source == nullptr) {
        return ReportError(kNoiseTag, -1, "WaveAudio object = NULL\n");
    }
    // Set before the measurement, so compensation stays on with a zero noise mean when no
    // recording can be had.
    compensationOn_ = true;
    const bool mic = strcmp(mode, "MIC") == 0;
    char wave[kResourcePathValueSize];
    resource->ResolvePath(mode, wave);
    const int measured = mic ? source->RecordNoise() : source->LoadWaveFile(wave);
    if (measured != 0) {
        // Not fatal: every recognition measures the noise of its own recording.
        ReportError(kNoiseTag, -1,
                    "No noise recording from [%s] (code %d); each recognition compensates from "
                    "its own recording.",
                    mic ? mode : wave, measured);
        return 0;
    }
    return ComputeCompensationVector(source);
}

int MfccMean::ComputeCompensationVector(WaveAudio* source) {
    // Cleared before the first return, so a failed measurement cannot leave an older mean in
    // place.
    std::fill(noise_, noise_ + kMaxCompensated, 0.0f);
    std::fill(running_, running_ + kMaxCompensated, 0.0f);
    noiseFrames_ = 0;
    if (source == nullptr) {
        return -1;
    }
    auto* samples = static_cast<int16_t*>(
        MemAlloc(kTag, windowLength_ * static_cast<int>(sizeof(int16_t))));
    if (samples == nullptr) {
        return ReportError("Feature::ComputeCompensationVector()", -1,
                           "Unable to allocate memory.\n");
    }
    // The recording alone: its own DC offset, and no pre-emphasis carried in
    // from whatever was analysed before it.
    SetDcOffset(source->GetDcOffset());
    ResetPreEmphasis();
    const int k = Compensated();
    int frames = 0;
    // Full windows only: a shorter tail is dropped. The loop moves on because InitFeature refuses
    // a shift of 0 or less.
    for (int position = 0; !source->StopRequested() &&
                           source->ReadSamples(position, windowLength_, samples) == windowLength_;
         position += frameShift_) {
        ComputeFromSamples(samples, windowLength_, cepstrum_);
        if (cepstrum_[0] > 0.0f) {
            for (int i = 0; i < k; ++i) {
                noise_[i] += cepstrum_[i];
            }
        }
        ++frames;
    }
    MemFree(samples, kTag);
    if (source->StopRequested()) {
        // A mean of part of the recording is none: the next run measures anew.
        std::fill(noise_, noise_ + kMaxCompensated, 0.0f);
        return -1;
    }
    // Divided by every counted frame, not only the added ones; none: the mean stays 0.
    if (frames > 0) {
        for (int i = 0; i < k; ++i) {
            // Four frames, three with c0 = 8 and one with c0 below 0, give a c0 mean of 24 / 4 =
            // 6.
            noise_[i] /= static_cast<float>(frames);
        }
    }
    std::copy(noise_, noise_ + k, running_);
    noiseFrames_ = frames;
    return 0;
}

int MfccMean::PostProcessFeature(const float* in, float* out) {
    const int k = Compensated();
    if (!compensationOn_) {
        std::copy(in, in + numCepstrum_, out);
        return 0;
    }
    // When c0 is out of range the last output is repeated and the running mean is left alone, but
    // the frame still counts below, so the weights move on.
    if (in[0] < energyLow_ || in[0] > energyHigh_) {
        std::copy(previous_, previous_ + k, out);
    } else {
        // frames_ = 0 gives a = 0, so an in-range first frame replaces the running mean outright.
        // If that frame is out of range, the earlier mean keeps a share in the next update.
        const float a = static_cast<float>(frames_) / static_cast<float>(frames_ + 1);
        // The noise weight falls from 50/51 to one half at frames_ = 49. With a noise mean of 4, a
        // first input of 10 gives 10 - (3.92 + 0.20), about 5.88.
        const float w = 50.0f / static_cast<float>(frames_ + 51);
        for (int i = 0; i < k; ++i) {
            running_[i] = a * running_[i] + (1.0f - a) * in[i];
            out[i] = in[i] - (w * noise_[i] + (1.0f - w) * running_[i]);
            previous_[i] = out[i];
        }
    }
    std::copy(in + k, in + numCepstrum_, out + k);  // beyond 30: as they are
    ++frames_;
    return 0;
}

int MfccMean::MergeMeans() {
    for (int i = 0; i < Compensated(); ++i) {
        // A noise mean of 4 and a running mean of 10 give 7; the running mean itself is unchanged.
        noise_[i] = 0.5f * (noise_[i] + running_[i]);
    }
    return 0;
}

// The recording's own state; the means are measured anew or restart with it.
int MfccMean::Reset() {
    // Puts the noise weight back to 50/51 and lets the next frame, if in range, replace the
    // running mean.
    frames_ = 0;
    std::fill(previous_, previous_ + kMaxCompensated, 0.0f);
    return 0;
}
