// The recognizer's sample store: one temporary wave in the current folder
// ("$HHHER<nn>.WAV"), filled either by copying a wave into it or by recording
// the microphone. The wave is held under an advisory lock while it is in
// use, so that one a killed process left, which nobody holds, is told from a
// live one's and reused. Recording runs a capture thread (from Init to
// release: requeues the buffers the device hands back) and, while recording,
// a writer thread (appends finished buffers to the temporary wave).
//
// Locks: the recorder's re-entrant lock guards the temporary wave, the device
// and the recording state; the ring has its own. The writer and the capture
// thread take the recorder's lock; the caller never waits for either while
// holding it. Results: 0, a RECORDER_ERR_* or a WAVEFILE_ERR_* code.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "WaveBufferRing.h"
#include "WaveFile.h"
#include "WaveIn.h"

class StopRequest;

class WaveRecorder {
public:
    static constexpr uint32_t kDefaultSizeLimit = 12000000;
    static constexpr int kRingSlots = 80;
    static constexpr int kPreserved = 6;
    static constexpr int kQueuedAtStart = 5;

    // Called (argument, 0) from the writer thread at each write that leaves
    // the temporary wave above the size limit.
    using SizeLimitCallback = void (*)(void* argument, int unused);

    explicit WaveRecorder(uint32_t sizeLimit = kDefaultSizeLimit);
    virtual ~WaveRecorder();
    WaveRecorder(const WaveRecorder&) = delete;
    WaveRecorder& operator=(const WaveRecorder&) = delete;

    // Capture format (PCM, mono), the temporary wave (the first number whose
    // file is new or one that a killed recognizer left; nobody else's file is
    // touched, and no name left is reported), the ring, the capture thread.
    int Init(int sampleRate, int bitsPerSample);
    int Start();
    int Stop();
    // Copies the data of a wave into the emptied temporary wave, as samples
    // of the capture format whatever the wave's own format. A stop request
    // ends the copy between two of its blocks (RECORDER_ERR_STOPPED).
    int LoadWaveFile(const char* path);
    // While recording, waits until the bytes asked for have been written.
    int ReadData(void* buffer, uint32_t offset, uint32_t bytes, uint32_t* bytesRead);
    // Empties the temporary wave, through its handle.
    int ResetTemp();
    // Writes the sizes, closes and deletes the temporary wave; the next
    // start or load creates it again.
    int DeleteTemp();

    void SetSizeLimitCallback(SizeLimitCallback callback, void* argument);
    // Set before the loads it is to stop; null: none.
    void SetStopRequest(const StopRequest* request) { stopRequest_ = request; }
    bool IsReady() const { return ready_.load(); }
    bool IsRecording() const { return recording_.load(); }
    int SampleRate() const { return ready_.load() ? sampleRate_ : 0; }
    int BlockSize() const { return format_.blockAlign; }
    uint32_t SizeLimit() const { return sizeLimit_; }
    const char* TempName() const { return tempName_; }
    // Bytes of data in the temporary wave (0 without one).
    uint32_t TempDataSize();

private:
    void Release();
    int CreateTemp();
    int RecreateTemp();
    void CloseAndRemoveTemp();
    int QueueBuffer();
    int WriteDoneBuffers();
    int AppendDoneBuffers(bool fromWriter);
    int CloseDevice();
    void JoinWriter();
    void CaptureThreadProc();
    void WriterThreadProc();

    std::recursive_mutex lock_;
    char folder_[257] = {};
    char tempName_[260] = {};
    dev_t tempDevice_ = 0;
    ino_t tempInode_ = 0;
    WaveFile temp_;
    WaveFileFormat format_;
    int sampleRate_ = 0;
    const uint32_t sizeLimit_;
    WaveInDevice device_;
    WaveInMessageQueue messages_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> recording_{false};
    std::atomic<bool> writerIdle_{true};
    SizeLimitCallback callback_ = nullptr;
    void* callbackArgument_ = nullptr;
    const StopRequest* stopRequest_ = nullptr;
    WaveBufferRing ring_;
    std::thread captureThread_;
    std::thread writerThread_;
    std::thread::id writerId_;
};
