/*
 * Turns a stream of feature vectors into slope vectors. InitDelta sizes a ring queue and computes
 * one weight per lag; ComputeFeature then stores its input in the ring and sums the weighted past
 * vectors. Reset only rewinds the two counters, which is enough because no slot is read before it
 * has been written again.
 */
#include "Delta.h"

#include <algorithm>

#include "Memory.h"
#include "Report.h"
#include "Resource.h"

namespace {

constexpr char kTag[] = "DELTA";
constexpr char kInitTag[] = "Delta::InitDelta()";
constexpr int kWarmUp = 3;  // vectors before the first output, whatever the shift

}  // namespace

Delta::~Delta() {
    MemFree(weights_, kTag);
    MemFree(queue_, kTag);
}

int Delta::InitFeature(int, Resource* resource, int dimension, WaveAudio*) {
    return InitDelta(resource, dimension);
}

int Delta::InitDelta(Resource* resource, int dimension) {
    // A missing shift is reported but not fatal: the default passes through the same range check,
    // while a bad shift or dimension ends initialisation.
    if (resource == nullptr || resource->GetInt("Feature", "DeltaShift", &shift_) != 0) {
        shift_ = 2;
        ReportError(kInitTag, -1, "Resource [Feature.DeltaShift] is missing. Default [2] is used.\n");
    }
    if (shift_ < 1 || shift_ > kMaxShift || dimension < 1 || dimension > kMaxDimension) {
        return ReportError(kInitTag, -1, "Invalid delta [shift %d, dimension %d].", shift_,
                           dimension);
    }
    dimension_ = dimension;
    capacity_ = 2 * shift_ + 6;
    weights_ = static_cast<float*>(MemAlloc(kTag, (2 * shift_ + 1) * static_cast<int>(sizeof(float))));
    queue_ = static_cast<float*>(
        MemAlloc(kTag, capacity_ * dimension_ * static_cast<int>(sizeof(float))));
    if (weights_ == nullptr || queue_ == nullptr) {
        return ReportError(kInitTag, -1, "Memory allocation error.\n");
    }
    const float s = static_cast<float>(shift_);
    // Twice the sum of the squares 1 .. S, so that an input rising by 1 per frame yields 1. S = 2
    // gives 10 and the weights 0.2, 0.1, 0, -0.1, -0.2.
    const float norm = s * (s + 1.0f) * (2.0f * s + 1.0f) / 3.0f;
    for (int i = 0; i <= 2 * shift_; ++i) {
        weights_[i] = static_cast<float>(shift_ - i) / norm;
    }
    Reset();
    return 0;
}

int Delta::ComputeFeature(const float* in, float* out) {
    std::copy(in, in + dimension_, queue_ + next_ * dimension_);
    next_ = (next_ + 1) % capacity_;
    // Saturates at the capacity, so a long input cannot overflow it.
    if (appended_ < capacity_) {
        ++appended_;
    }
    if (appended_ < kWarmUp) {
        return -1;
    }
    std::fill(out, out + dimension_, 0.0f);
    for (int i = 0; i <= 2 * shift_; ++i) {
        if (weights_[i] == 0.0f) {
            continue;
        }
        const int back = std::min(i, appended_ - 1);  // before the start: the oldest
        // The newest vector is at next_ - 1; the added capacity keeps the dividend positive. With
        // capacity 10, next_ = 1 and back = 3 this is 17 % 10 = slot 7.
        const float* x = queue_ + ((next_ - 1 - back + 2 * capacity_) % capacity_) * dimension_;
        for (int d = 0; d < dimension_; ++d) {
            out[d] += weights_[i] * x[d];
        }
    }
    return 0;
}

int Delta::Reset() {
    next_ = 0;
    appended_ = 0;
    return 0;
}
