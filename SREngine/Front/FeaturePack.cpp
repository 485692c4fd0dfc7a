/*
 * Feeds one frame through the registered calculators, which pass data to one another through
 * numbered Buffer slots with validity flags. InitFeaturePack has to succeed before InitFeature can
 * add entries. Process then walks them through Order, and a stage without valid input is skipped,
 * so a missing result holds back the stages that depend on it. Process does not clear old flags:
 * its caller invalidates the buffers before each frame and stores the results afterwards. Flush,
 * used at the end of the data, queues its results itself.
 */
#include "FeaturePack.h"

#include <algorithm>
#include <cstring>

#include "Buffer.h"
#include "FeatureCalculator.h"
#include "FqueueMgr.h"
#include "Memory.h"
#include "Report.h"

namespace {

constexpr const char* kTag = "FEATUREPACK";

}  // namespace

FeaturePack::~FeaturePack() {
    for (int i = 0; i < count_; ++i) {
        delete entries_[i].calculator;
    }
    if (entries_ != nullptr) {
        MemFree(entries_, kTag);
    }
}

int FeaturePack::InitFeaturePack(int max) {
    // The upper bound matches order_ and the noted array in Flush, both fixed at kMaxEntries. A
    // second call is refused, which keeps the first array and its calculators from being lost.
    if (entries_ != nullptr || max <= 0 || max > kMaxEntries) {
        return -1;
    }
    entries_ = static_cast<FeaturePackEntry*>(
        MemAlloc(kTag, max * static_cast<int>(sizeof(FeaturePackEntry))));
    if (entries_ == nullptr) {
        return ReportError("FeaturePack::InitFeaturePack()", -1, "Memory allocation error.\n");
    }
    max_ = max;
    return 0;
}

int FeaturePack::InitFeature(const FeaturePackEntry& entry) {
    if (entries_ == nullptr || count_ + 1 > max_) {
        delete entry.calculator;
        return ReportError("FeaturePack::InitFeature", -1, "Too many feature object created[%d].\n",
                           count_ + 1);
    }
    entries_[count_++] = entry;
    // The order is rebuilt by the next call to Order, so a run of registrations costs one sort.
    sorted_ = false;
    return 0;
}

bool FeaturePack::IsRegistered(int type) const {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].type == type) {
            return true;
        }
    }
    return false;
}

void FeaturePack::Sort() {
    for (int i = 0; i < count_; ++i) {
        order_[i] = i;
    }
    // Indices are sorted, not entries, so an index into entries_ keeps its meaning. Priorities 4,
    // 1, 4 give the order 1, 0, 2: equal priorities stay in registration order.
    std::stable_sort(order_, order_ + count_, [this](int a, int b) {
        return entries_[a].priority < entries_[b].priority;
    });
    sorted_ = true;
}

int FeaturePack::Order(int i) {
    if (!sorted_) {
        Sort();
    }
    return order_[i];
}

void FeaturePack::RunStage(_Feature* calculator, bool post, int in, int out, Buffer& buffers) {
    // A negative id marks a stage that is not wired, like the -1 pairs in kFeatureTypes.
    if (in < 0 || out < 0 || !buffers.IsValid(in)) {
        return;
    }
    const float* input = buffers.GetData(in);
    float* output = buffers.GetData(out);
    if (input == nullptr || output == nullptr) {
        return;
    }
    const int result =
        post ? calculator->PostProcessFeature(input, output) : calculator->ComputeFeature(input, output);
    // A nonzero result leaves the flag as it was. In a freshly invalidated frame that means unset,
    // and later readers of this buffer are skipped.
    if (result == 0) {
        buffers.SetValid(out, true);
    }
}

void FeaturePack::Process(Buffer& buffers) {
    for (int k = 0; k < count_; ++k) {
        const FeaturePackEntry& e = entries_[Order(k)];
        if (e.calculator != nullptr) {
            RunStage(e.calculator, false, e.stage1In, e.stage1Out, buffers);
            RunStage(e.calculator, true, e.stage2In, e.stage2Out, buffers);
        }
        // This stands outside the null test because a copy-only entry has no calculator, and after
        // the stages because the source may be this entry's own stage 2 output. By the MFCC row of
        // kFeatureTypes, stage 2 fills buffer 7 and the copy starts at offset 1 into buffer 8,
        // leaving value 0 to GAIN.
        if (e.copyFrom >= 0 && buffers.IsValid(e.copyFrom)) {
            const float* from = buffers.GetData(e.copyFrom);
            float* to = buffers.GetData(e.output);
            if (from != nullptr && to != nullptr) {
                memcpy(to, from + e.copyOffset, static_cast<size_t>(e.dimension) * sizeof(float));
                buffers.SetValid(e.output, true);
            }
        }
    }
}

void FeaturePack::Flush(Buffer& buffers, FqueueMgr& queues) {
    int noted[kMaxEntries];
    int count = 0;
    for (int k = 0; k < count_; ++k) {
        const int index = Order(k);
        const FeaturePackEntry& e = entries_[index];
        if (e.calculator == nullptr || !e.calculator->NeedsFlush() || e.stage1In < 0 ||
            e.stage1Out < 0 || !buffers.IsValid(e.stage1In)) {
            continue;
        }
        // The flag may still stand from the last frame or pass. If it were not cleared, a
        // calculator that delivers nothing would have its old vector queued again, and a later
        // delta would read it as new.
        buffers.SetValid(e.stage1Out, false);
        RunStage(e.calculator, false, e.stage1In, e.stage1Out, buffers);
        if (buffers.IsValid(e.stage1Out)) {
            noted[count++] = index;
        }
    }
    for (int k = 0; k < count; ++k) {
        StoreEntryOutput(entries_[noted[k]], noted[k], buffers, queues);
    }
}

void FeaturePack::ResetAll() {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].calculator != nullptr) {
            entries_[i].calculator->Reset();
        }
    }
}

void FeaturePack::SetDcOffset(int16_t offset) {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].calculator != nullptr) {
            entries_[i].calculator->SetDcOffset(offset);
        }
    }
}

bool StoreEntryOutput(const FeaturePackEntry& entry, int index, Buffer& buffers, FqueueMgr& queues) {
    if (!buffers.IsValid(entry.output)) {
        // Having no output yet counts as success, since a calculator may need several frames
        // before it delivers.
        return true;
    }
    FeatureQueue* queue = queues.QueueOfType(entry.type);
    const float* data = buffers.GetData(entry.output);
    if (queue == nullptr || data == nullptr || queue->InsertData(data) != 0) {
        ReportError("Feature::StoreDataIntoQueue()", -1, "Error inserting data into queue [index=%d]\n",
                    index);
        return false;
    }
    return true;
}
