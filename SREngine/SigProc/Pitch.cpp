/*
 * Finds the pitch of a frame as the highest magnitude in a band of quefrencies, and smooths a
 * stream of such pitches. InitFeature has to succeed before the compute calls, since it allocates
 * the work buffer they share. Raw samples pass through that buffer in place until they are a
 * cepstrum, then take the same peak search as a cepstrum supplied by the caller. The smoothed form
 * keeps history between calls, so frames must arrive in time order, with a reset between unrelated
 * streams.
 */
#include "Pitch.h"

#include <algorithm>
#include <cmath>

#include "Memory.h"
#include "Report.h"
#include "Resource.h"

namespace {

constexpr char kTag[] = "PITCH";
constexpr char kInitTag[] = "Pitch::Pitch";
constexpr int kHighestPitch = 500;  // Hz
constexpr int kLowestPitch = 70;    // Hz

}  // namespace

Pitch::~Pitch() { MemFree(work_, kTag); }

int Pitch::InitFeature(int sampleRate, Resource* resource, int, WaveAudio*) {
    int window = 0, shift = 0;
    if (ReadRequiredInt(resource, "Pitch", "WindowSize", kInitTag, &window) != 0 ||
        ReadRequiredInt(resource, "Pitch", "WindowShift", kInitTag, &shift) != 0) {
        return -1;
    }
    // Optional, unlike the two sizes above: a missing entry is reported, but initialisation goes
    // on.
    if (resource->GetInt("Pitch", "DownSampleOrder", &downSampleOrder_) != 0) {
        downSampleOrder_ = 1;
        ReportError(kInitTag, -1,
                    "Resource [Pitch.DownSampleOrder] is missing. Default (no down sampleing) [1] "
                    "is used.");
    }
    if (window <= 0 || shift <= 0 || sampleRate <= 0) {
        return ReportError(kInitTag, -1,
                           "Invalid analysis [WindowSize %d, WindowShift %d, sample rate %d].",
                           window, shift, sampleRate);
    }
    if (SetupAnalysis(sampleRate, window, shift) != 0) {
        return -1;
    }
    work_ = static_cast<float*>(MemAlloc(kTag, FftSize() * static_cast<int>(sizeof(float))));
    if (work_ == nullptr) {
        return ReportError(kInitTag, -1, "Memory allocation error.\n");
    }
    return 0;
}

int Pitch::ComputeFeature(const float* in, float* out) {
    const int size = FftSize();
    // Each element is read before it is overwritten, so in may be work_ itself, as it is when
    // ComputeFromSamples calls.
    for (int i = 0; i < size; ++i) {
        work_[i] = std::fabs(in[i]);
    }
    // At least quefrency 1, so that a low sample rate never divides by 0.
    const int lo = std::max(sampleRate_ / kHighestPitch, 1);
    // Exclusive bound. At 16000 Hz with an FFT size of 512, lo is 32 and hi is min(228, 256), so
    // quefrencies 32 to 227 are searched.
    const int hi = std::min(sampleRate_ / kLowestPitch, size / 2);
    int best = -1;
    for (int i = lo; i < hi; ++i) {
        // The strict comparison leaves a tie with the smaller quefrency, the higher pitch. An
        // empty band leaves best at -1 and both outputs at 0.
        if (best < 0 || work_[i] > work_[best]) {
            best = i;
        }
    }
    out[0] = best > 0 ? static_cast<float>(sampleRate_) / best : 0.0f;
    out[1] = best > 0 ? work_[best] : 0.0f;
    return 0;
}

int Pitch::ComputeFromSamples(const int16_t* samples, int count, float* out) {
    const int n = std::min(count, FftSize());
    PrepareFrame(samples, n, work_);
    PowerSpectrum(work_, std::max(n, windowLength_), work_);
    RealCepstrum(work_);
    return ComputeFeature(work_, out);
}

void RecentValues::Push(float v) {
    slots_[next_] = v;
    next_ = (next_ + 1) % kSlots;
    if (count_ < kSlots) {
        ++count_;
    }
}

int SmoothedPitch::InitFeature(int sampleRate, Resource* resource, int dimension,
                               WaveAudio* source) {
    Reset();
    return Pitch::InitFeature(sampleRate, resource, dimension, source);
}

int SmoothedPitch::PostProcessFeature(const float* in, float* out) {
    // Pushed first, so at least one value is available and the mean below never divides by 0.
    raw_.Push(in[0]);
    const int n = std::min(raw_.Available(), 3);
    float median = raw_.Newest(0);
    if (n == 2) {
        median = std::min(raw_.Newest(0), raw_.Newest(1));
    } else if (n == 3) {
        float v[3] = {raw_.Newest(0), raw_.Newest(1), raw_.Newest(2)};
        std::sort(v, v + 3);
        median = v[1];
    }
    // Raw 100, 200, 110 gives medians 100, 100, 110 and outputs 100, 100, 103.3.
    medians_.Push(median);
    const int m = std::min(medians_.Available(), 3);
    float sum = 0.0f;
    for (int k = 0; k < m; ++k) {
        sum += medians_.Newest(k);
    }
    out[0] = sum / static_cast<float>(m);
    return 0;
}

int SmoothedPitch::Reset() {
    raw_.Clear();
    medians_.Clear();
    return 0;
}
