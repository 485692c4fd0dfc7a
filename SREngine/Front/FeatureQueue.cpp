/*
 * Stores vectors in one flat float array, block b starting at b * vectorSize_, and moves a write
 * and a read index round it; equal indices mean empty. Reading just advances the read index, so a
 * block stays in place for LookBack until the writer reaches it. The valid flags tell blocks
 * written since the last Clear from the rest. Nothing here locks, so threads sharing a queue must
 * serialise their calls.
 */
#include "FeatureQueue.h"

#include <cstring>

#include "Memory.h"
#include "Report.h"

namespace {

constexpr const char* kTag = "FEATUREQUEUE";

}  // namespace

FeatureQueue::~FeatureQueue() {
    if (data_ != nullptr) {
        MemFree(data_, kTag);
    }
    if (valid_ != nullptr) {
        MemFree(valid_, kTag);
    }
}

int FeatureQueue::InitFeatureQueue(int blocks, int preserved, int vectorSize) {
    if (preserved >= blocks) {
        return ReportError("FeatureQueue::InitFeatureQueue()", -1,
                           "Number of blocks preserved is greater than max. blocks count.\n");
    }
    // The product is taken in 64 bits so that it cannot overflow before the limit test. A vector
    // size of 0 counts as 1, which keeps the allocation nonempty. The limit of 2^26 values is 2^28
    // bytes, which still fits the int given to MemAlloc.
    const int64_t values = int64_t{blocks} * (vectorSize > 0 ? vectorSize : 1);
    if (data_ != nullptr || blocks <= 0 || preserved < 0 || vectorSize < 0 ||
        values > (1 << 26)) {
        return ReportError("FeatureQueue", -1, "Memory allocation error.\n");
    }
    data_ = static_cast<float*>(MemAlloc(kTag, static_cast<int>(values * 4)));
    valid_ = static_cast<int32_t*>(MemAlloc(kTag, blocks * 4));
    if (data_ == nullptr || valid_ == nullptr) {
        return ReportError("FeatureQueue", -1, "Memory allocation error.\n");
    }
    memset(data_, 0, static_cast<size_t>(values * 4));
    blocks_ = blocks;
    preserved_ = preserved;
    vectorSize_ = vectorSize;
    // Has to follow the assignment of blocks_, which sets how many flags are zeroed.
    Clear();
    return 0;
}

bool FeatureQueue::Ready(const char* tag) const {
    if (data_ == nullptr) {
        ReportError(tag, -1, "Object hasn't initialized.\n");
        return false;
    }
    return true;
}

int FeatureQueue::Queued() const {
    // Adding blocks_ keeps the difference from going negative once the writer has wrapped: with 10
    // blocks, read 8 and write 2, the count is (2 - 8 + 10) % 10 = 4.
    return blocks_ == 0 ? 0 : (write_ - read_ + blocks_) % blocks_;
}

int FeatureQueue::InsertData(const float* vector) {
    if (!Ready("FeatureQueue::InsertData()")) {
        return -1;
    }
    // With 10 blocks and 3 preserved, an insert needs 5 free blocks, so at most 6 vectors wait
    // unread. This also keeps write_ from catching up with read_, which would look empty.
    if (FreeBlocks() <= preserved_ + 1) {
        return -1;
    }
    memcpy(data_ + static_cast<int64_t>(write_) * vectorSize_, vector,
           static_cast<size_t>(vectorSize_) * 4);
    valid_[write_] = 1;
    write_ = (write_ + 1) % blocks_;
    return 0;
}

int FeatureQueue::GetData(float* out) {
    if (!Ready("FeatureQueue::InsertData()") || read_ == write_) {
        return -1;
    }
    if (out != nullptr) {
        memcpy(out, data_ + static_cast<int64_t>(read_) * vectorSize_,
               static_cast<size_t>(vectorSize_) * 4);
    }
    read_ = (read_ + 1) % blocks_;
    return 0;
}

int FeatureQueue::PeekData(int k, float* out) const {
    if (!Ready("FeatureQueue::InsertData()") || k < 0 || k >= Queued()) {
        return -1;
    }
    const int block = (read_ + k) % blocks_;
    memcpy(out, data_ + static_cast<int64_t>(block) * vectorSize_,
           static_cast<size_t>(vectorSize_) * 4);
    return 0;
}

int FeatureQueue::LookBack(int back, float* out) const {
    if (!Ready("FeatureQueue::InsertData()") || back < 1 || back > preserved_) {
        return -1;
    }
    // The % operator keeps the sign of a negative operand, hence the second round: with 10 blocks,
    // read 1 and back 3, -2 becomes 8.
    const int block = ((read_ - back) % blocks_ + blocks_) % blocks_;
    // Soon after Clear, the blocks behind the read index may not have been written yet.
    if (!valid_[block]) {
        return -1;
    }
    if (out != nullptr) {
        memcpy(out, data_ + static_cast<int64_t>(block) * vectorSize_,
               static_cast<size_t>(vectorSize_) * 4);
    }
    return 0;
}

void FeatureQueue::Clear() {
    write_ = read_ = 0;
    if (valid_ != nullptr) {
        memset(valid_, 0, static_cast<size_t>(blocks_) * 4);
    }
}
