// A callback every period milliseconds on the multimedia timer's thread.
#pragma once

#include <cstdint>

#include "MultimediaTimer.h"

class PeriodicTimer {
public:
    using Callback = int (*)(void* context);

    PeriodicTimer() = default;
    ~PeriodicTimer();  // Kill

    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // 1 when the timer runs. A running timer is killed first.
    int32_t Start(uint32_t period, uint32_t resolution, void* context, Callback callback);
    // Ends the timer. From another thread it waits for a running tick to end;
    // inside its own tick it does not wait.
    void Kill();

private:
    static void TimerProc(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    Callback m_callback = nullptr;
    void* m_context = nullptr;
    uint32_t m_period = 0;
    uint32_t m_resolution = 0;
    UINT m_id = 0;
};
