// Events that threads signal each other with, shaped like the Windows ones: a
// manual-reset event stays set until Reset; an auto-reset event is consumed
// by the one wait that takes it. WaitAny waits on several events at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

constexpr uint32_t kWaitInfinite = 0xFFFFFFFF;  // a wait without time limit
constexpr int32_t kWaitTimeout = -1;            // WaitAny: no event was set in time

class Event {
public:
    Event(bool manualReset, bool initialState);

    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // The state as it is; reading it consumes nothing.
    bool IsSet() const;
    // Waits until the event is set or ms milliseconds have passed
    // (kWaitInfinite: no limit). True when it was set; an auto-reset event is
    // then consumed. Wait (0) tests and consumes without blocking.
    bool Wait(uint32_t ms);

private:
    friend int32_t WaitAny(std::span<Event* const> events, uint32_t ms);

    // Under the shared lock: true when set, consuming an auto-reset event.
    bool Take();

    const bool m_manualReset;
    bool m_state;
};

// Waits until one of the events is set or ms milliseconds have passed
// (kWaitInfinite: no limit). Returns the index of the lowest-numbered event
// that is set, consuming only that one when it is auto-reset, or
// kWaitTimeout. An empty list times out at once.
int32_t WaitAny(std::span<Event* const> events, uint32_t ms);
int32_t WaitAny(std::initializer_list<Event*> events, uint32_t ms);
