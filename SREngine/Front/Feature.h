// The feature front end: samples of the wave source become one feature
// vector per frame. Each frame runs DC removal, pre-emphasis and window,
// spectrum and cepstrum, then the calculators of the listed features in
// priority order; their outputs are queued, and the search is handed one
// concatenated vector per call. An energy endpoint detector on c0 decides
// when speech starts and ends; until the start, frames are consumed without
// being delivered.
//
// The settings are checked at initialisation (sample rate, bits, windows,
// shifts, filter and cepstrum counts, every dimension against the feature it
// is taken from); a setting out of range is reported by its key and fails it.
#pragma once

#include <cstdint>

#include "Buffer.h"
#include "EndpointDetector.h"
#include "FeaturePack.h"
#include "FeatureQueue.h"
#include "FeatureTypes.h"
#include "FqueueMgr.h"

class _Feature;
class Resource;
class WaveAudio;

class Feature {
public:
    static constexpr int kMaxFeatures = 20;
    static constexpr int kMaxBuffers = 40;
    static constexpr int kQueueBlocks = 800;
    static constexpr int kQueuePreserved = 20;
    static constexpr int kSingleQueuePreserved = 40;
    static constexpr int kFlushPasses = 4;
    static constexpr int kMaxCepstrum = 30;

    enum StateValue { kWaitingForSpeech = 0, kInSpeech = 1, kEndOfData = 2 };

    // Takes over the resource; with createWaveSource the wave source is built
    // too. InitResult says how the initialisation went.
    Feature(Resource* resource, bool createWaveSource);
    ~Feature();
    Feature(const Feature&) = delete;
    Feature& operator=(const Feature&) = delete;

    int InitFeatureEx(Resource* resource, bool createWaveSource);
    int InitResult() const { return initResult_; }
    // Feature.Feature and Feature.Dimension into the lists; 0 or -1 (reported).
    int GetFeatureAttr(Resource* resource);
    // 0, or -1 / the calculator's failure (reported).
    int CreateFeatureObjectAndDataType(int type, int dimension);
    // One frame; 0, or -1 at the end of the data or for a missing buffer.
    int ProcessWaveFeature();

    // back 0: the next vector of the speech (0), or -1 with none; back > 0:
    // the vector of back calls earlier, 0 for speech and -1 for non-speech or
    // when it is no longer kept. *position is the frame's sample position.
    int GetFeatureVector(int back, float* vector, int* position);
    int ComputeCepMean(const char* path);
    int LoadWaveFile(const char* path);
    void DeleteTempWave();
    int Reset(bool force);
    void SetStartCondition(int count, float factor) { detector_.SetStartCondition(count, factor); }
    void SetEndCondition(int count, float factor) { detector_.SetEndCondition(count, factor); }
    void SetInitialFrames(int count) { detector_.SetInitialFrames(count); }

    int TotalDimension() const { return totalDimension_; }
    int NumFeatures() const { return numFeatures_; }
    int FeatureTypeAt(int i) const { return types_[i]; }
    int FeatureDimensionAt(int i) const { return dimensions_[i]; }
    int SampleRate() const { return sampleRate_; }
    int BitsPerSample() const { return bitsPerSample_; }
    int LargestWindow() const { return largestWindow_; }
    int FrameShift() const { return frameShift_; }
    int State() const { return state_; }
    WaveAudio* WaveSource() const { return source_; }
    _Feature* GeneralFeature() const { return general_; }
    const EndpointDetector& Detector() const { return detector_; }
    const FeaturePack& Pack() const { return pack_; }

private:
    int CheckSettings(Resource* resource);
    int CheckDimensions(Resource* resource);
    _Feature* MakeCalculator(int type);
    int CreateBuffers(const FeaturePackEntry& entry, int numCepstrum);
    void StoreDataIntoQueue();
    bool FindSpeechStart();
    void RestartStreams();
    void InsertFlag(float flag);
    int WaitingForSpeech(float* vector, int* position);
    int InSpeech(float* vector, int* position);
    int EndOfData(float* vector, int* position);
    static void OnSizeLimit(void* feature, int unused);

    Resource* resource_ = nullptr;
    WaveAudio* source_ = nullptr;
    _Feature* general_ = nullptr;
    _Feature* pitch_ = nullptr;
    FeaturePack pack_;
    Buffer buffers_;
    FqueueMgr queues_;
    FeatureQueue c0Queue_;
    FeatureQueue flagQueue_;
    EndpointDetector detector_;

    int initResult_ = -1;
    int numFeatures_ = 0;
    int types_[kMaxFeatures] = {};
    int dimensions_[kMaxFeatures] = {};
    int needed_[FT_COUNT] = {};
    int numNeeded_ = 0;
    int totalDimension_ = 0;
    int sampleRate_ = 0;
    int bitsPerSample_ = 0;
    int largestWindow_ = 0;
    int frameShift_ = 0;

    int readPosition_ = 0;
    int outputPosition_ = 0;
    int state_ = kWaitingForSpeech;
    int flushPasses_ = 0;
    bool prefill_ = true;
    // Kept across loads: the position reported once the data ran out, and
    // whether speech started before it did.
    int lastOutputPosition_ = 0;
    bool speechSeen_ = false;
};
