/*
 * Checks the tagged allocator's bookkeeping, block alignment and handling of unknown tags. Figures
 * for one tag are compared as absolute values, because no other test here uses that tag, while
 * process totals are compared as differences, since other code may hold memory at the same time.
 * Where a report is expected, stderr is captured around the failing call and compared whole.
 */
#include "Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Report.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function returning
// void.
MemTagStats StatsOf(const char* tag) {
    MemTagStats stats;
    EXPECT_TRUE(MemGetTagStats(tag, &stats)) << tag;
    return stats;
}

TEST(MemoryTest, StatisticsFollowAllocReallocFree) {
    const MemTotals before = MemGetTotals();
    void* a = MemAlloc("MemTest.Stats", 100);
    void* b = MemAlloc("MemTest.Stats", 28);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(StatsOf("MemTest.Stats").current, 128);

    memset(a, 0x5A, 100);
    a = MemRealloc("MemTest.Stats", a, 300);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(a)[99], 0x5A);  // contents kept
    EXPECT_EQ(StatsOf("MemTest.Stats").current, 328);
    a = MemRealloc("MemTest.Stats", a, 50);
    EXPECT_EQ(StatsOf("MemTest.Stats").current, 78);
    EXPECT_EQ(StatsOf("MemTest.Stats").peak, 328);

    EXPECT_EQ(MemFree(a, "MemTest.Stats"), 0);
    EXPECT_EQ(MemFree(b, "MemTest.Stats"), 0);
    EXPECT_EQ(StatsOf("MemTest.Stats").current, 0);
    const MemTotals after = MemGetTotals();
    EXPECT_EQ(after.current, before.current);
    // A shrink is booked as a negative allocation, not as a free: 128 + 200 - 250 = 78. Freed
    // therefore rises only by the 50 + 28 bytes given back at the end.
    EXPECT_EQ(after.allocated - before.allocated, 128 + 200 - 250);
    EXPECT_EQ(after.freed - before.freed, 78);
}

TEST(MemoryTest, BlocksAreSixteenByteAligned) {
    for (int bytes : {1, 3, 16, 17, 1000}) {
        void* p = MemAlloc("MemTest.Align", bytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
        // Every new size differs from the old one, for example 1 becomes 8 and 17 becomes 56.
        p = MemRealloc("MemTest.Align", p, bytes * 3 + 5);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
        MemFree(p, "MemTest.Align");
    }
}

// The block is given back even so (LeakSanitizer would catch it otherwise).
TEST(MemoryTest, FreeUnderUnknownTagReportsAndStillFrees) {
    void* p = MemAlloc("MemTest.Owner", 64);
    // Taken after the allocation, so the difference below is the free alone.
    const MemTotals before = MemGetTotals();
    CaptureStderr();
    EXPECT_EQ(MemFree(p, "MemTest.NeverUsed"), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error [MemFree -1] : No memory block [MemTest.NeverUsed]\n");
    EXPECT_EQ(MemGetTotals().current, before.current - 64);
    // The failed free must not create a record for its tag.
    EXPECT_FALSE(MemGetTagStats("MemTest.NeverUsed", nullptr));
}

TEST(MemoryTest, ReallocUnderUnknownTagIsFatalAndKeepsTheBlock) {
    char* p = static_cast<char*>(MemAlloc("MemTest.Keep", 8));
    strcpy(p, "intact");
    // The flag outlives a test, so an earlier fatal report could otherwise satisfy the check
    // below.
    ClearFatalReport();
    CaptureStderr();
    EXPECT_EQ(MemRealloc("MemTest.Unknown", p, 64), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "FatalError [MemRealloc -1] : No such memory [MemTest.Unknown].\n");
    EXPECT_TRUE(FatalReported());
    ClearFatalReport();
    EXPECT_STREQ(p, "intact");
    MemFree(p, "MemTest.Keep");
}

}  // namespace
