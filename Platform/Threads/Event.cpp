#include "Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// One lock and one condition for every event: a wait on several events must
// see and consume their states at one instant. Events are few and set at
// frame rate, so waking every waiter on each change costs nothing that
// matters.
struct EventHub {
    std::mutex lock;
    std::condition_variable changed;
};

EventHub& Hub() {
    static EventHub hub;
    return hub;
}

}  // namespace

Event::Event(bool manualReset, bool initialState)
    : m_manualReset(manualReset), m_state(initialState) {
    // Made before any event is complete, so it outlives static events too.
    Hub();
}

void Event::Set() {
    EventHub& hub = Hub();
    {
        std::lock_guard<std::mutex> guard(hub.lock);
        m_state = true;
    }
    hub.changed.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> guard(Hub().lock);
    m_state = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> guard(Hub().lock);
    return m_state;
}

bool Event::Take() {
    if (!m_state) {
        return false;
    }
    if (!m_manualReset) {
        m_state = false;
    }
    return true;
}

bool Event::Wait(uint32_t ms) {
    Event* self = this;
    return WaitAny(std::span<Event* const>(&self, 1), ms) == 0;
}

int32_t WaitAny(std::span<Event* const> events, uint32_t ms) {
    if (events.empty()) {
        return kWaitTimeout;
    }
    EventHub& hub = Hub();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> guard(hub.lock);
    for (;;) {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]->Take()) {
                return static_cast<int32_t>(i);
            }
        }
        if (ms == kWaitInfinite) {
            hub.changed.wait(guard);
        } else if (hub.changed.wait_until(guard, deadline) == std::cv_status::timeout) {
            // One last look: an event set right at the deadline still counts.
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i]->Take()) {
                    return static_cast<int32_t>(i);
                }
            }
            return kWaitTimeout;
        }
    }
}

int32_t WaitAny(std::initializer_list<Event*> events, uint32_t ms) {
    return WaitAny(std::span<Event* const>(events.begin(), events.size()), ms);
}
