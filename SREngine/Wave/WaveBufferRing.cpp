/*
 * Cycles a fixed set of preallocated buffers between a capture device and a writer. A slot goes
 * through Take, is marked finished by its flag, is seen by Done and is given back by Release. The
 * mutex covers single calls only, so a Done and Release pair needs one consumer at a time.
 */
#include "WaveBufferRing.h"

#include <cstring>
#include <new>

bool WaveBufferRing::Init(int slots, int samplesPerBuffer, int blockSize, int preserved) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.reset();
    // With no slots, Take and Done return null, which is the state a failed Init leaves.
    slots_ = 0;
    if (slots < 2 || slots > kMaxSlots || samplesPerBuffer <= 0 || blockSize <= 0 ||
        static_cast<int64_t>(samplesPerBuffer) * blockSize * slots > (1 << 30)) {
        return false;
    }
    const size_t bytes = static_cast<size_t>(samplesPerBuffer) * blockSize;
    memory_.reset(new (std::nothrow) uint8_t[bytes * slots]);
    if (!memory_) {
        return false;
    }
    slots_ = slots;
    samplesPerBuffer_ = samplesPerBuffer;
    blockSize_ = blockSize;
    preserved_ = preserved;
    for (int i = 0; i < slots; ++i) {
        headers_[i].data = memory_.get() + bytes * i;
        headers_[i].bufferLength = static_cast<uint32_t>(bytes);
        headers_[i].bytesRecorded = 0;
        headers_[i].flags.store(0);
        headers_[i].user = nullptr;
    }
    write_ = read_ = 0;
    return true;
}

void WaveBufferRing::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    write_ = read_ = 0;
    for (int i = 0; i < slots_; ++i) {
        headers_[i].flags.store(0);
        headers_[i].bytesRecorded = 0;
    }
}

WaveInHeader* WaveBufferRing::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With 10 slots and preserved_ 2, the seventh slot is still given and the eighth refused,
    // because only 3 are free then.
    if (slots_ == 0 || slots_ - UsedLocked() <= preserved_ + 1) {
        return nullptr;
    }
    WaveInHeader* header = &headers_[write_];
    write_ = (write_ + 1) % slots_;
    return header;
}

WaveInHeader* WaveBufferRing::Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slots_ == 0 || write_ == read_) {
        return nullptr;
    }
    WaveInHeader* header = &headers_[read_];
    // Only the oldest slot is looked at, so a later buffer that finishes early waits its turn.
    return (header->flags.load(std::memory_order_acquire) & WHDR_DONE) ? header : nullptr;
}

void WaveBufferRing::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slots_ != 0 && write_ != read_) {
        // Cleared before the index moves, or the slot would look finished when it comes round
        // again.
        headers_[read_].flags.fetch_and(~WHDR_DONE);
        read_ = (read_ + 1) % slots_;
    }
}

bool WaveBufferRing::Empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return write_ == read_;
}
