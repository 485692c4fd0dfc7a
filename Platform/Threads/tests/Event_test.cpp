/*
 * Tests events mainly through a table: each row builds its events, waits on them once and compares
 * the returned index and the states left behind. Separate tests cover waiting on a single event, a
 * wake-up from another thread and the millisecond clock.
 */
#include "Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "SteadyTime.h"

namespace {

struct EventSpec {
    bool manualReset;
    bool initialState;
};

struct WaitCase {
    const char* name;
    std::vector<EventSpec> events;
    // kWaitInfinite suits only a row with an event set from the start, as nothing sets one during
    // the wait.
    uint32_t ms;
    int32_t result;
    // One entry for each event, in the same order.
    std::vector<bool> after;  // states once the wait returned
};

constexpr bool kManual = true;
constexpr bool kAuto = false;

const WaitCase kWaitCases[] = {
    {"manual set stays set", {{kManual, true}}, 0, 0, {true}},
    {"auto set is consumed", {{kAuto, true}}, 0, 0, {false}},
    {"nothing set times out", {{kManual, false}, {kAuto, false}}, 0, kWaitTimeout, {false, false}},
    {"nothing set times out after a while", {{kAuto, false}}, 15, kWaitTimeout, {false}},
    {"lowest set wins and only it is consumed",
     {{kAuto, true}, {kAuto, true}},
     0,
     0,
     {false, true}},
    {"clear events are passed over",
     {{kManual, false}, {kAuto, true}, {kManual, true}},
     10,
     1,
     {false, false, true}},
    {"manual before auto leaves both set",
     {{kManual, true}, {kAuto, true}},
     kWaitInfinite,
     0,
     {true, true}},
};

TEST(EventTest, WaitAnyTakesTheLowestSetEvent) {
    for (const WaitCase& c : kWaitCases) {
        SCOPED_TRACE(c.name);
        // Event cannot be copied or moved, so the vector owns pointers, and a parallel list of raw
        // ones goes to WaitAny.
        std::vector<std::unique_ptr<Event>> owned;
        std::vector<Event*> events;
        for (const EventSpec& spec : c.events) {
            owned.push_back(std::make_unique<Event>(spec.manualReset, spec.initialState));
            events.push_back(owned.back().get());
        }
        // Reading the state consumes nothing, however often it is read.
        for (int read = 0; read < 2; ++read) {
            for (size_t i = 0; i < events.size(); ++i) {
                EXPECT_EQ(events[i]->IsSet(), c.events[i].initialState);
            }
        }
        EXPECT_EQ(WaitAny(events, c.ms), c.result);
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i]->IsSet(), c.after[i]) << "event " << i;
        }
    }
}

TEST(EventTest, SetResetAndSingleWait) {
    Event manual(kManual, false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    // Returns at once only because the wait before it left the manual event set.
    EXPECT_TRUE(manual.Wait(kWaitInfinite));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(5));

    Event automatic(kAuto, false);
    automatic.Set();
    automatic.Set();  // no count: two sets are one
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    // An empty list returns before the time limit is looked at, so even a wait without limit ends.
    EXPECT_EQ(WaitAny(std::span<Event* const>(), kWaitInfinite), kWaitTimeout);
}

TEST(EventTest, AnotherThreadsSetWakesAWaitWithoutLimit) {
    Event first(kManual, false);
    Event second(kAuto, false);
    // Neither an index nor kWaitTimeout, so a result never written would show.
    int32_t result = -2;
    std::thread waiter([&] { result = WaitAny({&first, &second}, kWaitInfinite); });
    // Gives the waiter time to block first. The outcome is the same if Set comes earlier, since
    // the event stays set until a wait takes it.
    Sleep(10);
    second.Set();
    // The join also makes the waiter's write to result visible here.
    waiter.join();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(second.IsSet());
    EXPECT_FALSE(first.IsSet());
}

TEST(SteadyTimeTest, SleepAdvancesTheMillisecondClock) {
    uint32_t before = timeGetTime();
    Sleep(30);
    // Unsigned subtraction holds across a wrap: from 0xFFFFFFF0 to 0x10 is 32.
    EXPECT_GE(timeGetTime() - before, 30u);
}

}  // namespace
