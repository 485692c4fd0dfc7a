/*
 * Both calls rest on the standard library; narrowing the millisecond count to 32 bits makes
 * timeGetTime wrap.
 */
#include "SteadyTime.h"

#include <chrono>
#include <thread>

uint32_t timeGetTime() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
