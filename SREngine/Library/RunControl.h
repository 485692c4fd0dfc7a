// The recognition under way and the abort that ends it. A run marks its
// start and its end; an abort between the two sets the stop request that the
// run's loops read and waits until that run has ended. An abort while no
// run is under way changes nothing: the next run starts unstopped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "StopRequest.h"

class RunControl {
public:
    void Begin();
    void End();
    // False when no run was under way; else true once that run has ended.
    bool Abort();

    const StopRequest* Request() const { return &request_; }
    bool Stopped() const { return request_.IsSet(); }

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool running_ = false;
    uint64_t runs_ = 0;  // which run an abort waits for
    StopRequest request_;
};

// Begin and End around a scope, on every way out of it.
class RunScope {
public:
    explicit RunScope(RunControl& control) : control_(control) { control_.Begin(); }
    ~RunScope() { control_.End(); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    RunControl& control_;
};
