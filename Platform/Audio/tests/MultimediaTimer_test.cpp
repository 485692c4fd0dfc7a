/*
 * Runs real timers with short periods and watches them through a Ticks record, whose address
 * travels in the user argument. The callback counts its runs and, when a flag asks for it, holds
 * the tick open or kills the timer from inside. The tests then check the count after the timer has
 * ended, with a sleep of several periods to let a stray tick show.
 */
#include "MultimediaTimer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Event.h"
#include "SteadyTime.h"

namespace {

constexpr uint32_t kWaitMs = 30000;

// Shared by the test and the timer's thread, hence the atomics; the two plain flags are set before
// the timer starts.
struct Ticks {
    std::atomic<int> count{0};
    std::atomic<bool> inTick{false};
    bool holdUntilKill = false;
    bool killInside = false;
    // 99 is neither of the two result codes, so it means that no kill has returned yet.
    std::atomic<UINT> killResult{99};
    Event first{true, false};
    Event killing{true, false};

    static void Proc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
        auto* ticks = reinterpret_cast<Ticks*>(user);
        ticks->inTick = true;
        ++ticks->count;
        ticks->first.Set();
        if (ticks->holdUntilKill) {
            // Still running when the kill is asked for, and a while after.
            ticks->killing.Wait(kWaitMs);
            Sleep(100);
        }
        if (ticks->killInside) {
            ticks->killResult = timeKillEvent(id);
        }
        ticks->inTick = false;
    }
};

TEST(MultimediaTimer, TicksEveryPeriodUntilKilled) {
    Ticks ticks;
    UINT id = timeSetEvent(10, 10, Ticks::Proc, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    while (ticks.count < 3) {
        Sleep(5);
    }
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // Read after the kill, which has waited for a running tick, so the count is final.
    int after = ticks.count;
    Sleep(50);
    EXPECT_EQ(ticks.count, after);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM) << "killed once only";
}

TEST(MultimediaTimer, KillFromAnotherThreadWaitsForTheRunningTick) {
    Ticks ticks;
    ticks.holdUntilKill = true;
    UINT id = timeSetEvent(5, 5, Ticks::Proc, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ticks.first.Wait(kWaitMs));
    // Releases the held tick, which then sleeps 100 ms more, so the kill normally arrives while it
    // is still running.
    ticks.killing.Set();
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    EXPECT_FALSE(ticks.inTick) << "returned while a tick ran";
    EXPECT_EQ(ticks.count, 1);
}

TEST(MultimediaTimer, KillInsideItsOwnTickReturnsAndEndsTheTimer) {
    Ticks ticks;
    ticks.killInside = true;
    UINT id = timeSetEvent(5, 5, Ticks::Proc, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ticks.first.Wait(kWaitMs));
    // first is set before the inner kill, so the result has to be awaited separately.
    while (ticks.killResult == 99u) {
        Sleep(1);
    }
    EXPECT_EQ(ticks.killResult, TIMERR_NOERROR);
    Sleep(50);
    EXPECT_EQ(ticks.count, 1);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimer, OneShotTicksOnceAndRefusesBadArguments) {
    Ticks ticks;
    UINT id = timeSetEvent(5, 5, Ticks::Proc, reinterpret_cast<DWORD_PTR>(&ticks), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ticks.first.Wait(kWaitMs));
    // The tick signals first before it returns; the sleep gives the timer's thread time to leave
    // the registry.
    Sleep(50);
    EXPECT_EQ(ticks.count, 1);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM) << "a one-shot timer is gone once it ticked";
    auto user = reinterpret_cast<DWORD_PTR>(&ticks);
    EXPECT_EQ(timeSetEvent(0, 5, Ticks::Proc, user, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(5, 5, nullptr, user, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(5, 5, Ticks::Proc, user, 7), 0u);
}

}  // namespace
