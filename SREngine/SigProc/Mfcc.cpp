/*
 * Turns raw samples or a power spectrum into cepstral coefficients. InitFeature reads the
 * configuration and sets up the base analysis before the tables, since the filters depend on the
 * FFT size and bin width. ComputeFromSamples prepares a frame, takes its power spectrum and hands
 * it to ComputeFeature, which can also be called directly with a spectrum. The frame, spectrum and
 * energies sit in member buffers that the next frame overwrites.
 */
#include "Mfcc.h"

#include <cmath>

#include "Memory.h"
#include "Report.h"
#include "Resource.h"

namespace {

constexpr char kTag[] = "MFCC";
constexpr char kInitTag[] = "Mfcc::InitFeature";
constexpr double kPi = 3.14159265;
constexpr double kNoEnergy = -300.0;

template <typename T>
T* Take(long count) {
    // Counts of 0 or less and very large ones return null, which callers treat as a failed
    // allocation. The limit of 2^26 doubles is 2^29 bytes, which still fits the int passed on.
    if (count <= 0 || count > (1L << 26)) {
        return nullptr;
    }
    return static_cast<T*>(MemAlloc(kTag, static_cast<int>(count * sizeof(T))));
}

double Asinh(double x) { return std::log(x + std::sqrt(1.0 + x * x)); }

}  // namespace

Mfcc::~Mfcc() {
    MemFree(frame_, kTag);
    MemFree(spectrum_, kTag);
    MemFree(energies_, kTag);
    MemFree(idct_, kTag);
    MemFree(filters_, kTag);
    MemFree(weightStore_, kTag);
}

int Mfcc::InitFeature(int sampleRate, Resource* resource, int, WaveAudio*) {
    int window = 0, shift = 0, filters = 0, cepstrum = 0;
    if (ReadRequiredInt(resource, "SigProc", "WindowSize", kInitTag, &window) != 0 ||
        ReadRequiredInt(resource, "SigProc", "WindowShift", kInitTag, &shift) != 0 ||
        ReadRequiredInt(resource, "SigProc", "NumMelFilter", kInitTag, &filters) != 0 ||
        ReadRequiredInt(resource, "SigProc", "NumCpestrum", kInitTag, &cepstrum) != 0) {
        return -1;
    }
    if (window <= 0 || shift <= 0 || filters <= 0 || filters > kMaxFilters || cepstrum <= 0 ||
        cepstrum > kMaxFilters || sampleRate <= 0) {
        return ReportError(kInitTag, -1,
                           "Invalid analysis [WindowSize %d, WindowShift %d, NumMelFilter %d, "
                           "NumCpestrum %d, sample rate %d].",
                           window, shift, filters, cepstrum, sampleRate);
    }
    if (SetupAnalysis(sampleRate, window, shift) != 0) {
        return -1;
    }
    numFilters_ = filters;
    numCepstrum_ = cepstrum;
    // 16000 Hz over an FFT of 512 gives 31.25 Hz per bin.
    binWidth_ = static_cast<float>(sampleRate) / static_cast<float>(FftSize());
    frame_ = Take<float>(FftSize());
    // A one-sample window has an FFT of size 1 and no half spectrum, and Take refuses a count of
    // 0.
    spectrum_ = Take<float>(fft_.HalfSize() > 0 ? fft_.HalfSize() : 1);
    energies_ = Take<double>(numFilters_);
    if (!frame_ || !spectrum_ || !energies_) {
        return ReportError(kInitTag, -1, "Memory allocate error.\n");
    }
    if (InitIDCT() != 0 || InitMel() != 0) {
        return -1;
    }
    return 0;
}

int Mfcc::InitIDCT() {
    idct_ = Take<double>(static_cast<long>(numCepstrum_) * numFilters_);
    if (idct_ == nullptr) {
        return ReportError("Mfcc::InitIDCT()", -1, "Memory allocation error.\n");
    }
    for (int i = 0; i < numCepstrum_; ++i) {
        for (int j = 0; j < numFilters_; ++j) {
            // Row 0 is all ones. With 2 filters row 1 is 0.707, -0.707, so log energies 3 and 1
            // give c0 = 4 and c1 = 1.41.
            idct_[i * numFilters_ + j] = std::cos(kPi * i * (j + 0.5) / numFilters_);
        }
    }
    return 0;
}

int Mfcc::InitMel() {
    const int rate = sampleRate_;
    const int m = numFilters_;
    filters_ = Take<MelFilter>(m);
    if (filters_ == nullptr) {
        return ReportError("Mfcc::InitMel()", -1, "Memory allocation error.\n");
    }
    // Nyquist on the warped scale, split into m + 1 equal steps: filter j runs from edge j to edge
    // j + 2 and peaks at edge j + 1. At 16000 Hz with 24 filters the step is about 0.788 and the
    // first centre about 79 Hz.
    const double step = 6.0 * Asinh(rate / 1200.0) / (m + 1);
    auto edge = [step](int j) { return static_cast<float>(600.0 * std::sinh(j * step / 6.0)); };
    // From the last filter down, each taking its centre and high edge from
    // the next one's low edge and centre; the last ends at Nyquist exactly.
    float nextLow = static_cast<float>(rate / 2);
    float nextCentre = 0.0f;
    for (int j = m - 1; j >= 0; --j) {
        MelFilter& f = filters_[j];
        // The memory was only cast to MelFilter, so the defaults have to be assigned here.
        f = MelFilter{};
        f.high = j == m - 1 ? static_cast<float>(rate / 2) : nextCentre;
        f.centre = j == m - 1 ? edge(j + 1) : nextLow;
        f.low = edge(j);
        nextLow = f.low;
        nextCentre = f.centre;
    }
    const float lastWidth = filters_[m - 1].high - filters_[m - 1].low;
    const int bins = fft_.HalfSize();
    long total = 0;
    for (int j = 0; j < m; ++j) {
        MelFilter& f = filters_[j];
        const float width = f.high - f.low;
        // A triangle's area is half its peak times its width, so this gives each filter the area
        // of the last one, whose peak is 2. A filter a quarter as wide peaks at 8.
        f.peak = width > 0.0f ? 2.0f * lastWidth / width : 0.0f;
        const int floorBin = static_cast<int>(f.low / binWidth_);
        // Rounds up to the first bin not below the low edge: 79 Hz at 31.25 Hz per bin truncates
        // to bin 2 (62.5 Hz), so the filter starts at bin 3.
        f.firstBin = floorBin * binWidth_ < f.low ? floorBin + 1 : floorBin;
        int count = 0;
        // Stays within the N/2 values of the power spectrum. A filter that falls between two bins
        // gets a count of 0.
        for (int bin = f.firstBin; bin < bins && bin * binWidth_ < f.high; ++bin) {
            ++count;
        }
        f.count = count;
        total += count;
    }
    weightStore_ = Take<float>(total > 0 ? total : 1);
    if (weightStore_ == nullptr) {
        return ReportError("Mfcc::InitMel()", -1, "Memory allocation error.\n");
    }
    float* next = weightStore_;
    for (int j = 0; j < m; ++j) {
        MelFilter& f = filters_[j];
        // The filters point into one shared block, so only weightStore_ is freed.
        f.weights = next;
        next += f.count;
        for (int k = 0; k < f.count; ++k) {
            const float freq = (f.firstBin + k) * binWidth_;
            float w = 0.0f;
            if (freq <= f.centre) {
                w = f.centre > f.low ? f.peak * (freq - f.low) / (f.centre - f.low) : f.peak;
            } else {
                w = f.high > f.centre ? f.peak * (f.high - freq) / (f.high - f.centre) : 0.0f;
            }
            f.weights[k] = w;
        }
    }
    return 0;
}

int Mfcc::ComputeFeature(const float* in, float* out) {
    for (int j = 0; j < numFilters_; ++j) {
        const MelFilter& f = filters_[j];
        double sum = 0.0;
        for (int k = 0; k < f.count; ++k) {
            sum += static_cast<double>(f.weights[k]) * in[f.firstBin + k];
        }
        // An empty or silent filter gets a finite value, since log(0) is minus infinity and would
        // spread into the coefficients.
        energies_[j] = sum == 0.0 ? kNoEnergy : std::log(sum);
    }
    for (int i = 0; i < numCepstrum_; ++i) {
        const double* row = idct_ + static_cast<long>(i) * numFilters_;
        double c = 0.0;
        for (int j = 0; j < numFilters_; ++j) {
            c += energies_[j] * row[j];
        }
        out[i] = static_cast<float>(c);
    }
    return 0;
}

int Mfcc::ComputeFromSamples(const int16_t* samples, int count, float* out) {
    // frame_ holds one FFT size of floats, so longer input is cut to that. Shorter input is
    // zero-padded up to the window, which is never longer than the FFT.
    const int n = count < FftSize() ? count : FftSize();
    PrepareFrame(samples, n, frame_);
    PowerSpectrum(frame_, n > windowLength_ ? n : windowLength_, spectrum_);
    return ComputeFeature(spectrum_, out);
}
