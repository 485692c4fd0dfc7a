// A request that the recognition under way stop: set from another thread,
// read by the run's long loops between their steps (the copy of a wave, its
// DC offset and noise measurement, the search's frames).
#pragma once

#include <atomic>

class StopRequest {
public:
    bool IsSet() const { return set_.load(); }
    void Set() { set_.store(true); }
    void Clear() { set_.store(false); }

private:
    std::atomic<bool> set_{false};
};

// False without a request to read.
inline bool StopRequested(const StopRequest* request) {
    return request != nullptr && request->IsSet();
}
