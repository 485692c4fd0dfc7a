// The front end's calculators with their buffer wiring, run each frame in
// ascending priority.
#pragma once

#include <cstdint>

class _Feature;
class Buffer;
class FqueueMgr;

struct FeaturePackEntry {
    _Feature* calculator;  // owned; NULL for a copy-only type
    int32_t type;
    int32_t output;
    int32_t dimension;
    int32_t stage1In, stage1Out;
    int32_t stage2In, stage2Out;
    int32_t copyFrom, copyOffset;
    int32_t priority;
};

class FeaturePack {
public:
    static constexpr int kMaxEntries = 20;

    FeaturePack() = default;
    ~FeaturePack();
    FeaturePack(const FeaturePack&) = delete;
    FeaturePack& operator=(const FeaturePack&) = delete;

    // Room for max entries; 0, or -1 (reported).
    int InitFeaturePack(int max);
    // Registers an entry, taking over its calculator; 0, or -1 (reported;
    // the calculator is deleted).
    int InitFeature(const FeaturePackEntry& entry);

    // One frame through every entry.
    void Process(Buffer& buffers);
    // One more output of each calculator with output pending whose input is
    // still valid, stored into the queues of their types.
    void Flush(Buffer& buffers, FqueueMgr& queues);

    bool IsRegistered(int type) const;
    int Count() const { return count_; }
    const FeaturePackEntry& Entry(int i) const { return entries_[i]; }
    // Index of the i-th entry in processing order.
    int Order(int i);
    // The same operation on every calculator.
    void ResetAll();
    void SetDcOffset(int16_t offset);

private:
    void Sort();
    // Stage input -> output when both are set and the input is valid.
    static void RunStage(_Feature* calculator, bool post, int in, int out, Buffer& buffers);

    FeaturePackEntry* entries_ = nullptr;
    int order_[kMaxEntries] = {};
    int count_ = 0;
    int max_ = 0;
    bool sorted_ = false;
};

// Stores the output buffer of an entry into its type's queue when valid;
// false (reported with index) when the insert is refused.
bool StoreEntryOutput(const FeaturePackEntry& entry, int index, Buffer& buffers, FqueueMgr& queues);
