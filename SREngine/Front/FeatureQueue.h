// A ring of fixed-size float vectors. The preserved most recently read
// vectors stay readable behind the read index, so a vector may be inserted
// only while more than preserved + 1 blocks are free.
#pragma once

#include <cstdint>

class FeatureQueue {
public:
    FeatureQueue() = default;
    ~FeatureQueue();
    FeatureQueue(const FeatureQueue&) = delete;
    FeatureQueue& operator=(const FeatureQueue&) = delete;

    // 0, or -1 (reported).
    int InitFeatureQueue(int blocks, int preserved, int vectorSize);
    bool IsInitialized() const { return data_ != nullptr; }

    // 0, or -1 when the queue is full or was never set up (reported then).
    int InsertData(const float* vector);
    // The oldest unread vector into out (may be NULL to drop it); 0, or -1 when empty.
    int GetData(float* out);
    // The k-th unread vector (0 the oldest) without taking it; 0 or -1.
    int PeekData(int k, float* out) const;
    // The vector read back reads ago (1 the last one read), while it is
    // still preserved; 0, or -1.
    int LookBack(int back, float* out) const;
    // Empty, every valid flag cleared.
    void Clear();

    int Queued() const;
    int FreeBlocks() const { return blocks_ - Queued(); }
    int VectorSize() const { return vectorSize_; }
    int Blocks() const { return blocks_; }
    int Preserved() const { return preserved_; }

private:
    bool Ready(const char* tag) const;

    int32_t blocks_ = 0;
    float* data_ = nullptr;
    int32_t* valid_ = nullptr;
    int32_t write_ = 0;
    int32_t read_ = 0;
    int32_t preserved_ = 0;
    int32_t vectorSize_ = 0;
};
