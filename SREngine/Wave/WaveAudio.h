// The front end's sample source: the recorder's temporary wave, read as
// samples of the capture format, and the DC offset of what it holds.
#pragma once

#include <cstdint>

#include "StopRequest.h"
#include "WavePlayer.h"
#include "WaveRecorder.h"

class WaveAudio {
public:
    static constexpr int kNoiseMs = 1000;

    // Builds the recorder and initialises it; InitResult says how that went.
    WaveAudio(int sampleRate, int bitsPerSample,
              uint32_t sizeLimit = WaveRecorder::kDefaultSizeLimit);
    virtual ~WaveAudio() = default;
    WaveAudio(const WaveAudio&) = delete;
    WaveAudio& operator=(const WaveAudio&) = delete;

    int InitResult() const { return initResult_; }
    // One second of the microphone into the temporary wave; then its DC offset.
    int RecordNoise();
    // The wave's data into the temporary wave; then its DC offset (kept as it
    // was on failure, and when a stop request cut the copy or the offset
    // short: RECORDER_ERR_STOPPED).
    int LoadWaveFile(const char* path);
    // Samples from sample position on: one byte each (0 .. 255) or 16-bit;
    // the number delivered (0 after a failed read).
    int ReadSamples(int position, int count, int16_t* out);
    // Mean of all samples in the temporary wave, truncated toward zero; of
    // those read so far once a stop is requested.
    int16_t ComputeDcOffset();
    // The request that the loads and the loops reading this source obey.
    void SetStopRequest(const StopRequest* request) {
        stopRequest_ = request;
        recorder_.SetStopRequest(request);
    }
    bool StopRequested() const { return ::StopRequested(stopRequest_); }

    int16_t GetDcOffset() const { return dcOffset_; }
    bool IsRecording() const { return recorder_.IsRecording(); }
    int GetSampleRate() const { return recorder_.SampleRate(); }
    // The temporary wave's size limit in samples.
    int GetCapacity() const;
    void SetSizeLimitCallback(WaveRecorder::SizeLimitCallback callback, void* argument) {
        recorder_.SetSizeLimitCallback(callback, argument);
    }
    int StopRecording() { return recorder_.Stop(); }
    int ResetTemp() { return recorder_.ResetTemp(); }
    int DeleteTemp() { return recorder_.DeleteTemp(); }
    WaveRecorder& Recorder() { return recorder_; }

private:
    WaveRecorder recorder_;
    WavePlayer player_;
    const StopRequest* stopRequest_ = nullptr;
    int initResult_ = 0;
    int16_t dcOffset_ = 0;
};
