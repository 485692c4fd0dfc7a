#include "RunControl.h"

// The request is cleared under the lock that an abort sets it under, and only
// at a run's start and end: an abort that met the run is never undone.
void RunControl::Begin() {
    std::lock_guard<std::mutex> lock(lock_);
    running_ = true;
    ++runs_;
    request_.Clear();
}

void RunControl::End() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        running_ = false;
        request_.Clear();
    }
    ended_.notify_all();
}

bool RunControl::Abort() {
    std::unique_lock<std::mutex> lock(lock_);
    if (!running_) {
        return false;
    }
    // Only this run: the next one may already be under way when this one's end is seen.
    const uint64_t running = runs_;
    request_.Set();
    ended_.wait(lock, [&] { return !running_ || runs_ != running; });
    return true;
}
