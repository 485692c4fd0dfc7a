// One output queue per listed feature, in the order of Feature.Feature. A
// delivered vector is one vector of each queue, one after another.
#pragma once

#include "FeatureQueue.h"

class FqueueMgr {
public:
    FqueueMgr() = default;
    ~FqueueMgr();
    FqueueMgr(const FqueueMgr&) = delete;
    FqueueMgr& operator=(const FqueueMgr&) = delete;

    // Room for count queues; 0, or -1 (reported).
    int InitFqueueMgr(int count);
    // Queue index for a feature type of a dimension; 0, or -1 (reported).
    int InitQueue(int index, int type, int dimension, int blocks, int preserved);

    // The queue of a type (the first one set up for it), or NULL.
    FeatureQueue* QueueOfType(int type);
    // Total dimension of a delivered vector.
    int TotalDimension() const;
    // One vector of each queue into out, all or none; 0, or -1 when a queue is empty.
    int GetData(float* out);
    // The vectors read back reads ago; 0, or -1 when one is no longer kept.
    int LookBack(int back, float* out) const;
    void Clear();

    int Count() const { return count_; }
    FeatureQueue* Queue(int index) { return index >= 0 && index < count_ ? &queues_[index] : nullptr; }
    int Type(int index) const { return types_[index]; }

private:
    FeatureQueue* queues_ = nullptr;
    int* types_ = nullptr;
    int count_ = 0;
};
