/*
 * Compares c0 with a running minimum and counts the frames in a row that lie beyond a threshold.
 * Only DetectStart lowers the minimum; DetectEnd works with what it left.
 */
#include "EndpointDetector.h"

namespace {

float Limited(float factor) {
    return factor > EndpointDetector::kMaxFactor ? EndpointDetector::kMaxFactor : factor;
}

}  // namespace

void EndpointDetector::RegisterFeature(_Feature* source) {
    source_ = source;
    SetDefaultConditions();
}

void EndpointDetector::SetDefaultConditions() {
    startFactor_ = endFactor_ = 1.2f;
    startCount_ = endCount_ = 5;
}

void EndpointDetector::SetStartCondition(int count, float factor) {
    startCount_ = count;
    startFactor_ = Limited(factor);
}

void EndpointDetector::SetEndCondition(int count, float factor) {
    endCount_ = count;
    endFactor_ = Limited(factor);
}

void EndpointDetector::Reset() {
    minimum_ = kMinimumReset;
    startCounter_ = endCounter_ = framesSinceStart_ = 0;
}

bool EndpointDetector::DetectStart(float c0) {
    // The minimum does not include this c0 yet. With a minimum of 100, factor 1.2 and count 5, the
    // fifth c0 in a row above 120 fires.
    startCounter_ = c0 > startFactor_ * minimum_ ? startCounter_ + 1 : 0;
    if (c0 < minimum_) {
        minimum_ = c0;
    }
    if (startCounter_ >= startCount_) {
        framesSinceStart_ = 0;
        return true;
    }
    return false;
}

bool EndpointDetector::DetectEnd(float c0) {
    ++framesSinceStart_;
    if (framesSinceStart_ <= startCount_ + 20) {
        return false;
    }
    // Pinned so that the count cannot overflow. With a start count of 5 the first 25 calls return
    // false; after a Reset, an end count of 5 is met at call 30 at the earliest.
    framesSinceStart_ = startCount_ + 21;
    endCounter_ = endFactor_ * minimum_ > c0 ? endCounter_ + 1 : 0;
    return endCounter_ >= endCount_;
}
