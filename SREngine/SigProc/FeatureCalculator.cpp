/*
 * Holds the frame analysis that calculators build on, with default operations for those they do
 * not override. SetupAnalysis comes first, as it builds the window weights and the FFT. A frame
 * then goes through PrepareFrame, PowerSpectrum and, if wanted, RealCepstrum, which reads the
 * transform left in fft_ and overwrites it. The pre-emphasis memory is at file scope, so
 * interleaved calculators would carry over each other's samples.
 */
#include "FeatureCalculator.h"

#include <cmath>

#include "Memory.h"
#include "Report.h"
#include "Resource.h"

namespace {

constexpr char kTag[] = "_FEATURE";
constexpr double kTwoPi = 6.2831853;
constexpr double kPreEmphasis = 0.975;
constexpr float kPowerFloor = 1e-6f;
constexpr float kLogFloor = -32.0f;

float g_preEmphasis = 0.0f;

}  // namespace

int _Feature::InitFeature(int, Resource*, int, WaveAudio*) { return -1; }
int _Feature::ComputeFeature(const float*, float*) { return -1; }
int _Feature::ComputeFromSamples(const int16_t*, int, float*) { return -1; }
int _Feature::PostProcessFeature(const float*, float*) { return -1; }
int _Feature::MergeMeans() { return -1; }
int _Feature::GetDimension() { return 0; }
int _Feature::Reset() { return -1; }
bool _Feature::NeedsFlush() { return false; }
int _Feature::ComputeCompensationVector(WaveAudio*) { return -1; }
bool _Feature::IsNoiseCompOn() { return false; }

_Feature::~_Feature() { MemFree(hamming_, kTag); }

void _Feature::ResetPreEmphasis() { g_preEmphasis = 0.0f; }

float _Feature::PreEmphasisMemory() { return g_preEmphasis; }

int _Feature::SetupAnalysis(int sampleRate, int windowLength, int frameShift) {
    sampleRate_ = sampleRate;
    windowLength_ = windowLength;
    frameShift_ = frameShift;
    if (windowLength <= 0) {
        return 0;
    }
    if (InitHammingWindow() != 0) {
        return -1;
    }
    return fft_.InitFFT(windowLength);
}

int _Feature::InitHammingWindow() {
    // Freed and nulled first, so a second setup replaces the old weights and a failed one leaves
    // null, for which PrepareFrame writes zeros.
    MemFree(hamming_, kTag);
    hamming_ = nullptr;
    if (windowLength_ > Fft::kMaxWindow) {
        return ReportError("_Feature::InitHammingWindow()", -1, "Error allocate memory.\n");
    }
    hamming_ = static_cast<float*>(MemAlloc(kTag, windowLength_ * static_cast<int>(sizeof(float))));
    if (hamming_ == nullptr) {
        return ReportError("_Feature::InitHammingWindow()", -1, "Error allocate memory.\n");
    }
    // A one-sample window has no span to divide by: its weight is the peak's.
    const double span = windowLength_ > 1 ? windowLength_ - 1 : 1;
    for (int i = 0; i < windowLength_; ++i) {
        // A window of 5 gives 0.08, 0.54, 1, 0.54, 0.08; i = 0 gives 0.08 for every length.
        hamming_[i] = static_cast<float>(0.54 - 0.46 * std::cos(kTwoPi * i / span));
    }
    return 0;
}

void _Feature::PrepareFrame(const int16_t* samples, int n, float* y) {
    for (int i = n; i < windowLength_; ++i) {
        y[i] = 0.0f;
    }
    for (int i = 0; i < n; ++i) {
        const int d = samples[i] - dcOffset_;
        // The sample before the frame is not in the buffer, so its value comes from the memory.
        // With offset 10, memory 0 and samples 110 and 210, the results before weighting are 100
        // and 200 - 97.5 = 102.5.
        const float p =
            i == 0 ? g_preEmphasis : static_cast<float>(static_cast<int16_t>(samples[i - 1] - dcOffset_));
        y[i] = static_cast<float>(d - kPreEmphasis * p);
        // The next frame starts frameShift_ samples on, so this sample is its predecessor. A frame
        // shorter than the shift leaves the memory as it was.
        if (i == frameShift_ - 1) {
            g_preEmphasis = static_cast<float>(static_cast<int16_t>(d));
        }
    }
    for (int i = 0; i < n; ++i) {
        y[i] = i < windowLength_ && hamming_ ? y[i] * hamming_[i] : 0.0f;
    }
}

void _Feature::PowerSpectrum(const float* prepared, int count, float* power) {
    const int size = fft_.Size();
    float* re = fft_.Real();
    float* im = fft_.Imag();
    for (int i = 0; i < size; ++i) {
        re[i] = i < count ? prepared[i] : 0.0f;
        im[i] = 0.0f;
    }
    fft_.Forward();
    // Bin N/2 is left out of power but stays in re and im, where RealCepstrum needs it.
    for (int k = 0; k < fft_.HalfSize(); ++k) {
        power[k] = re[k] * re[k] + im[k] * im[k];
    }
}

void _Feature::RealCepstrum(float* cepstrum) {
    const int size = fft_.Size();
    const int half = fft_.HalfSize();
    float* re = fft_.Real();
    float* im = fft_.Imag();
    // Bin N/2 is included. The mirrored writes land at or above N/2, so no bin is overwritten
    // before it is read.
    for (int k = 0; k <= half && k < size; ++k) {
        const float p = re[k] * re[k] + im[k] * im[k];
        // The floor is a step, not a clamp: just above 1e-6 the log is about -13.8, at or below it
        // the value drops to -32.
        const float v = p > kPowerFloor ? std::log(p) : kLogFloor;
        re[k] = v;
        if (k > 0) {
            re[size - k] = v;
        }
    }
    // The log spectrum is real: its inverse is a forward transform of the
    // conjugate, scaled by 1/N.
    for (int k = 0; k < size; ++k) {
        im[k] = -0.0f;
    }
    fft_.Forward();
    const float scale = 1.0f / static_cast<float>(size);
    for (int k = 0; k < size; ++k) {
        cepstrum[k] = re[k] * scale;
    }
}

int ReadRequiredInt(Resource* resource, const char* section, const char* key, const char* tag,
                    int* out) {
    // A null resource gets the same report as a missing key.
    if (resource == nullptr || resource->GetInt(section, key, out) != 0) {
        return ReportError(tag, -1, "Resource [%s.%s] is missing.", section, key);
    }
    return 0;
}
