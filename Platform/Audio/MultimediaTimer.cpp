/*
 * Runs each timer on a thread of its own and keeps the live ones in a registry keyed by id.
 * timeSetEvent enters a timer and starts its thread under the registry's lock; timeKillEvent takes
 * the entry out, then flags the timer and wakes its thread. Whichever side removes the entry also
 * joins or detaches the thread, so that happens once per timer. The registry's lock and a timer's
 * lock are not held together, and the callback runs with neither held, so a tick may itself set or
 * kill timers.
 */
#include "MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    UINT id = 0;
    std::chrono::milliseconds period{0};
    bool periodic = false;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;

    std::mutex lock;
    std::condition_variable wake;
    // Guarded by lock; the wait in RunTimer reads it as its predicate.
    bool killed = false;
    std::thread thread;
};

struct Registry {
    std::mutex lock;
    std::map<UINT, std::shared_ptr<Timer>> timers;
    UINT lastId = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The timer's thread keeps its own reference, so a timer killed inside its
// own tick lives until that tick has returned.
void RunTimer(std::shared_ptr<Timer> timer) {
    Clock::time_point due = Clock::now() + timer->period;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(timer->lock);
            // The predicate is tested before sleeping, so a kill that came during the tick is seen
            // even when due has already passed.
            if (timer->wake.wait_until(guard, due, [&] { return timer->killed; })) {
                return;
            }
        }
        timer->callback(timer->id, 0, timer->user, 0, 0);
        if (!timer->periodic) {
            // A one-shot timer is done: it leaves the registry by itself.
            Registry& registry = TheRegistry();
            std::lock_guard<std::mutex> guard(registry.lock);
            auto found = registry.timers.find(timer->id);
            // The id alone does not prove identity: a tick may have killed its own timer, and the
            // number may since name another one.
            if (found != registry.timers.end() && found->second == timer) {
                found->second->thread.detach();
                registry.timers.erase(found);
            }
            return;
        }
        due += timer->period;
        // With a period of 10 and due at 100, a tick ending at 104 leaves the next at 110; one
        // ending at 125 has missed 110, so the next comes at 135.
        if (due <= Clock::now()) {
            due = Clock::now() + timer->period;
        }
    }
}

}  // namespace

UINT timeSetEvent(UINT delay, UINT /*resolution*/, LPTIMECALLBACK callback, DWORD_PTR user,
                  UINT event) {
    if (delay == 0 || callback == nullptr || (event != TIME_ONESHOT && event != TIME_PERIODIC)) {
        return 0;
    }
    auto timer = std::make_shared<Timer>();
    timer->period = std::chrono::milliseconds(delay);
    timer->periodic = event == TIME_PERIODIC;
    timer->callback = callback;
    timer->user = user;

    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // After the counter wraps, 0 is skipped because it means failure, and so are ids still in use.
    do {
        ++registry.lastId;
    } while (registry.lastId == 0 || registry.timers.count(registry.lastId) != 0);
    timer->id = registry.lastId;
    try {
        // Started under the registry's lock: a one-shot tick that ends at
        // once finds its entry made.
        timer->thread = std::thread(RunTimer, timer);
        registry.timers.emplace(timer->id, timer);
    } catch (const std::system_error&) {
        return 0;
    }
    return timer->id;
}

UINT timeKillEvent(UINT id) {
    std::shared_ptr<Timer> timer;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto found = registry.timers.find(id);
        if (found == registry.timers.end()) {
            return MMSYSERR_INVALPARAM;
        }
        timer = found->second;
        // With the entry gone, a second kill of the same id is refused and a finishing one-shot
        // leaves the thread to this call.
        registry.timers.erase(found);
    }
    {
        std::lock_guard<std::mutex> guard(timer->lock);
        timer->killed = true;
    }
    timer->wake.notify_all();
    if (timer->thread.get_id() == std::this_thread::get_id()) {
        timer->thread.detach();  // inside its own tick: it cannot wait for itself
    } else {
        timer->thread.join();
    }
    return TIMERR_NOERROR;
}
