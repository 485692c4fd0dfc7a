/*
 * Keeps one queue per feature in two parallel arrays: slot i of types_ names the feature whose
 * vectors sit in slot i of queues_. InitFqueueMgr has to succeed once before InitQueue can set up
 * a slot; reads then walk the slots in index order and lay their vectors end to end in one buffer.
 */
#include "FqueueMgr.h"

#include <new>

#include "Memory.h"
#include "Report.h"

namespace {

constexpr const char* kTag = "FQUEUEMGR";

}  // namespace

FqueueMgr::~FqueueMgr() {
    for (int i = 0; i < count_; ++i) {
        queues_[i].~FeatureQueue();
    }
    if (queues_ != nullptr) {
        MemFree(queues_, kTag);
    }
    if (types_ != nullptr) {
        MemFree(types_, kTag);
    }
}

int FqueueMgr::InitFqueueMgr(int count) {
    if (queues_ != nullptr || count < 0 || count > 1024) {
        return ReportError("FqueueMgr::InitFqueueMgr()", -1, "Memory allocation error.\n");
    }
    // A count of 0 still asks for one slot, so neither request is for zero bytes; count_ stays 0.
    const int n = count > 0 ? count : 1;
    queues_ = static_cast<FeatureQueue*>(MemAlloc(kTag, n * static_cast<int>(sizeof(FeatureQueue))));
    types_ = static_cast<int*>(MemAlloc(kTag, n * static_cast<int>(sizeof(int))));
    // count_ is still 0 here, so after a failure the destructor destroys no queue and only frees a
    // block that was obtained.
    if (queues_ == nullptr || types_ == nullptr) {
        return ReportError("FqueueMgr::InitFqueueMgr()", -1, "Memory allocation error.\n");
    }
    for (int i = 0; i < count; ++i) {
        new (&queues_[i]) FeatureQueue();
        types_[i] = -1;
    }
    count_ = count;
    return 0;
}

int FqueueMgr::InitQueue(int index, int type, int dimension, int blocks, int preserved) {
    if (index < 0 || index >= count_) {
        return ReportError("FqueueMgr::InitQueue()", -1, "Index out of bound [%d].\n", index);
    }
    types_[index] = type;
    return queues_[index].InitFeatureQueue(blocks, preserved, dimension);
}

FeatureQueue* FqueueMgr::QueueOfType(int type) {
    for (int i = 0; i < count_; ++i) {
        if (types_[i] == type) {
            return &queues_[i];
        }
    }
    return nullptr;
}

int FqueueMgr::TotalDimension() const {
    int total = 0;
    for (int i = 0; i < count_; ++i) {
        total += queues_[i].VectorSize();
    }
    return total;
}

int FqueueMgr::GetData(float* out) {
    if (count_ == 0) {
        return -1;
    }
    // Checked for all queues before the first is read; otherwise a late empty queue would leave
    // the earlier ones a vector ahead.
    for (int i = 0; i < count_; ++i) {
        if (!queues_[i].IsInitialized() || queues_[i].Queued() == 0) {
            return -1;
        }
    }
    float* p = out;
    for (int i = 0; i < count_; ++i) {
        queues_[i].GetData(p);
        // Sizes of 13 and 26 put the second vector at out + 13.
        if (p != nullptr) {
            p += queues_[i].VectorSize();
        }
    }
    return 0;
}

int FqueueMgr::LookBack(int back, float* out) const {
    if (count_ == 0) {
        return -1;
    }
    float* p = out;
    for (int i = 0; i < count_; ++i) {
        // There is no check beforehand, so on -1 the vectors of earlier queues may already be in
        // out.
        if (queues_[i].LookBack(back, p) != 0) {
            return -1;
        }
        if (p != nullptr) {
            p += queues_[i].VectorSize();
        }
    }
    return 0;
}

void FqueueMgr::Clear() {
    for (int i = 0; i < count_; ++i) {
        queues_[i].Clear();
    }
}
