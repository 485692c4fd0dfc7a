// The ring of capture buffers: slots are taken in order for the device and
// written out in the same order. Equal indices mean empty, and a slot is
// taken only while more than preserved + 1 are free.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "WaveIn.h"

class WaveBufferRing {
public:
    static constexpr int kMaxSlots = 100;

    WaveBufferRing() = default;
    WaveBufferRing(const WaveBufferRing&) = delete;
    WaveBufferRing& operator=(const WaveBufferRing&) = delete;

    // False when the buffers cannot be had (nothing is kept then).
    bool Init(int slots, int samplesPerBuffer, int blockSize, int preserved);
    void Clear();

    // The slot at the write index, which then moves on; NULL when none is free.
    WaveInHeader* Take();
    // The slot at the read index when it holds a finished buffer, else NULL.
    WaveInHeader* Done();
    // Moves the read index past the slot Done gave.
    void Release();
    bool Empty();

    int SampleCount() const { return samplesPerBuffer_; }
    int BufferBytes() const { return samplesPerBuffer_ * blockSize_; }

private:
    int UsedLocked() const { return (write_ - read_ + slots_) % slots_; }

    std::mutex mutex_;
    WaveInHeader headers_[kMaxSlots];
    std::unique_ptr<uint8_t[]> memory_;
    int slots_ = 0;
    int samplesPerBuffer_ = 0;
    int blockSize_ = 0;
    int preserved_ = 0;
    int write_ = 0;
    int read_ = 0;
};
