// _Feature: the base of the front end's feature calculators, and the frame
// analysis they share: DC removal, pre-emphasis, Hamming window, power
// spectrum, log power and real cepstrum. All buffers are taken at
// initialisation; nothing is allocated per frame.
#pragma once

#include <cstdint>

#include "Fft.h"

class Resource;
class WaveAudio;

class _Feature {
public:
    _Feature() = default;
    _Feature(const _Feature&) = delete;
    _Feature& operator=(const _Feature&) = delete;

    // The calculator operations, in the order the front end knows them by.
    virtual int InitFeature(int sampleRate, Resource* resource, int dimension, WaveAudio* source);
    // 0 when an output was produced.
    virtual int ComputeFeature(const float* in, float* out);
    virtual int ComputeFromSamples(const int16_t* samples, int count, float* out);
    virtual int PostProcessFeature(const float* in, float* out);
    virtual int MergeMeans();
    virtual int GetDimension();
    virtual int Reset();
    // Output still pending at the end of the data.
    virtual bool NeedsFlush();
    virtual int ComputeCompensationVector(WaveAudio* source);
    virtual bool IsNoiseCompOn();
    virtual ~_Feature();

    // Window, Hamming weights and FFT for a window of windowLength samples
    // (none when it is 0 or less). 0, or -1 after a report.
    int SetupAnalysis(int sampleRate, int windowLength, int frameShift);
    int InitHammingWindow();

    // Frame preparation of n samples into max(n, window) floats of y: DC
    // offset off, pre-emphasis 0.975 (the memory carries over from the frame
    // shift's last sample), Hamming weights (0 beyond the window).
    void PrepareFrame(const int16_t* samples, int n, float* y);
    // Forward FFT of count prepared values, zero-padded to the FFT size; the
    // power of bins 0 .. N/2 - 1 into power. The transform stays in the FFT.
    void PowerSpectrum(const float* prepared, int count, float* power);
    // From the transform PowerSpectrum left: log power (floor -32), mirrored,
    // and its inverse transform, the real cepstrum, into N floats of cepstrum.
    void RealCepstrum(float* cepstrum);

    // The pre-emphasis memory is one for all calculators; the front end
    // clears it when it resets them.
    static void ResetPreEmphasis();
    static float PreEmphasisMemory();

    void SetDcOffset(int16_t offset) { dcOffset_ = offset; }
    int16_t DcOffset() const { return dcOffset_; }
    int WindowLength() const { return windowLength_; }
    int FrameShift() const { return frameShift_; }
    int SampleRate() const { return sampleRate_; }
    int FftSize() const { return fft_.Size(); }
    const float* HammingWeights() const { return hamming_; }

protected:
    Fft fft_;
    int windowLength_ = 0;
    int sampleRate_ = 0;
    int frameShift_ = 0;
    float energyLow_ = 0.0f;
    float energyHigh_ = 1000.0f;
    int16_t dcOffset_ = 0;
    float* hamming_ = nullptr;
};

// A required integer of the configuration: 0, or -1 after the report
// "Resource [<section>.<key>] is missing." under tag.
int ReadRequiredInt(Resource* resource, const char* section, const char* key, const char* tag,
                    int* out);
