#include "PeriodicTimer.h"

PeriodicTimer::~PeriodicTimer() {
    Kill();
}

int32_t PeriodicTimer::Start(uint32_t period, uint32_t resolution, void* context,
                             Callback callback) {
    Kill();
    m_callback = callback;
    m_context = context;
    m_period = period;
    m_resolution = resolution;
    if (callback == nullptr) {
        return 0;
    }
    m_id = timeSetEvent(period, resolution, &PeriodicTimer::TimerProc,
                        reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    return m_id != 0 ? 1 : 0;
}

void PeriodicTimer::Kill() {
    if (m_id != 0) {
        timeKillEvent(m_id);
        m_id = 0;
    }
}

void PeriodicTimer::TimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    // The callback may kill and delete this timer: nothing of it is touched
    // once the callback has been called.
    const auto* timer = reinterpret_cast<const PeriodicTimer*>(user);
    Callback callback = timer->m_callback;
    void* context = timer->m_context;
    callback(context);
}
