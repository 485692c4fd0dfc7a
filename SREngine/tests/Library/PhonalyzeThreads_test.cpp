// The exports from a second thread while the first builds, frees or runs the
// recognizer: an abort at any moment, and syllable lookups during a run.
// Built from the library's own objects, with the allocator wrapped so that a
// run can be made to meet an allocation failure in its search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "Library/ToneClient.h"
#include "Phonalyze.h"
#include "Report.h"
#include "ScratchDir.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using namespace toneclient;

// Allocations of this tag still to pass before one fails; below 0, none fails.
constexpr char kFailingTag[] = "TreeSearchSpace(token)";
std::atomic<int> g_allocationsBeforeFailure{-1};
std::atomic<int> g_lookups{0};

// Every search makes its history pool when it begins and frees it when it
// ends; the pool's block table is allocated once: the searches ended so far.
constexpr char kHistoryTag[] = "TreeSearch(WordHistory)";
constexpr int kHistoryTableBytes = 256 * int(sizeof(char*));
std::atomic<void*> g_historyTable{nullptr};
std::atomic<int> g_searchesEnded{0};

}  // namespace

// The linker sends every call of MemAlloc and MemFree (outside their own
// file) here.
extern "C" void* __real__Z8MemAllocPKci(const char* tag, int bytes);
extern "C" int __real__Z7MemFreePvPKc(void* block, const char* tag);
extern "C" int __wrap__Z7MemFreePvPKc(void* block, const char* tag) {
    if (block != nullptr && block == g_historyTable.load()) {
        g_historyTable = nullptr;
        ++g_searchesEnded;
    }
    return __real__Z7MemFreePvPKc(block, tag);
}
extern "C" void* __wrap__Z8MemAllocPKci(const char* tag, int bytes) {
    if (tag != nullptr && bytes == kHistoryTableBytes && strcmp(tag, kHistoryTag) == 0) {
        void* table = __real__Z8MemAllocPKci(tag, bytes);
        g_historyTable = table;
        return table;
    }
    if (tag != nullptr && strcmp(tag, kFailingTag) == 0 && g_allocationsBeforeFailure.load() >= 0 &&
        g_allocationsBeforeFailure.fetch_sub(1) == 0) {
        ReportFatalError("MemAlloc", -1, "Out of memory when [%s] requesting [%d] bytes!", tag, bytes);
        // The lookup thread gets its turn between this report and the end of the run.
        const int seen = g_lookups.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (g_lookups.load() < seen + 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        return nullptr;
    }
    return __real__Z8MemAllocPKci(tag, bytes);
}

namespace {

TEST(PhonalyzeThreadsTest, AbortWhileTheRecognizerIsBuiltAndFreed) {
    // Before, an abort read the search as it was freed.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    std::atomic<bool> done{false};
    std::atomic<int> aborts{0};
    std::thread aborter([&] {
        while (!done) {
            const int result = VREAbort();
            EXPECT_TRUE(result == 0 || result == VRE_ERR_NOT_INITIALIZED) << result;
            ++aborts;
        }
    });
    while (aborts == 0) std::this_thread::yield();
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(VREInit(config.c_str()), 0);
        EXPECT_EQ(VREDestroy(), 0);
    }
    done = true;
    aborter.join();
    EXPECT_EQ(VREAbort(), VRE_ERR_NOT_INITIALIZED);
}

TEST(PhonalyzeThreadsTest, AbortEndsTheRunningSearchAndReturnsWithIt) {
    // Runs back to back; aborts from a second thread, one after the other.
    // An abort that meets a run stops it and returns once it has ended; one
    // between two runs has no effect. Before, an abort waited for a moment
    // without any search, one or more whole runs later.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    const std::string wave = ToneWave(dir, "long.wav", "5-5A5B", 600);
    ASSERT_EQ(VREPhonalyze(wave.c_str()), 2 * 600);  // uninterrupted
    std::atomic<bool> stop{false};
    std::atomic<int> finished{0};
    std::atomic<int> stopped{0};
    std::thread runs([&] {
        while (!stop) {
            const int result = VREPhonalyze(wave.c_str());
            if (result == VRE_ERR_NO_RESULT) {
                ++stopped;
                EXPECT_EQ(VREGetNumResult(), 0);
            } else {
                EXPECT_EQ(result, 2 * 600);
            }
            ++finished;
        }
    });
    // While an abort waits, the search it stopped ends, and no other.
    int late = 0;
    while (stopped < 5 && finished < 200) {
        const int ended = g_searchesEnded;
        EXPECT_EQ(VREAbort(), 0);
        if (g_searchesEnded - ended > 1) ++late;
    }
    stop = true;
    runs.join();
    EXPECT_GE(stopped, 5);
    EXPECT_EQ(late, 0);
    // The recognizer is ready for the next run.
    EXPECT_EQ(VREPhonalyze(ToneWave(dir, "short.wav", kPattern).c_str()), 2);
    EXPECT_EQ(Text(Results()), Expected());
    EXPECT_EQ(VREDestroy(), 0);
}

// Bytes in a file, -1 without one.
int64_t FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? int64_t{info.st_size} : -1;
}

TEST(PhonalyzeThreadsTest, AnAbortBeforeTheSearchEndsTheRun) {
    // Ten minutes of tones, aborted while they are copied into the temporary
    // wave, with and without the noise measurement that copies them first.
    // Before, the abort found no search and did nothing: the run went on for
    // seconds and returned all its records.
    for (const std::string variant : {"good", "noise-comp"}) {
        SCOPED_TRACE(variant);
        ScratchDir dir(true);
        ASSERT_EQ(VREInit(ToneSet(dir, variant).c_str()), 0);
        const std::string wave = ToneWave(dir, "ten-minutes.wav", "5-5A5B", 4000);
        const std::string temp = dir.File("$HHHER00.WAV");
        ASSERT_EQ(VREPhonalyze(ToneWave(dir, "short.wav", kPattern).c_str()), 2);
        const int searches = g_searchesEnded;
        std::atomic<bool> ended{false};
        int result = 0;
        std::thread run([&] {
            result = VREPhonalyze(wave.c_str());
            ended = true;
        });
        // Its copy has begun (the short run removed the wave at its end).
        while (FileSize(temp) <= 44 && !ended) std::this_thread::yield();
        EXPECT_EQ(VREAbort(), 0);
        run.join();
        EXPECT_EQ(result, VRE_ERR_NO_RESULT);
        EXPECT_EQ(VREGetNumResult(), 0);
        EXPECT_EQ(g_searchesEnded, searches);  // it ended before its search
        // The next run is whole.
        EXPECT_EQ(VREPhonalyze(dir.File("short.wav").c_str()), 2);
        EXPECT_EQ(Text(Results()), Expected());
        EXPECT_EQ(VREDestroy(), 0);
    }
}

TEST(PhonalyzeThreadsTest, AbortsAtRandomMomentsEachEndTheirRun) {
    // Each abort comes at a random moment of its run, from the first bytes
    // copied into the temporary wave to the first frames of the search; the
    // run alone goes on for seconds.
    ScratchDir dir(true);
    ASSERT_EQ(VREInit(ToneSet(dir).c_str()), 0);
    const std::string wave = ToneWave(dir, "three-minutes.wav", "5-5A5B", 1200);
    const std::string temp = dir.File("$HHHER00.WAV");
    std::mt19937 random(71);
    std::uniform_int_distribution<int> moment(0, 40000);  // microseconds
    int lost = 0;
    for (int k = 0; k < 500; ++k) {
        std::atomic<bool> ended{false};
        int result = 0;
        std::thread run([&] {
            result = VREPhonalyze(wave.c_str());
            ended = true;
        });
        // Under way: its copy has begun (each run removes the wave at its end).
        while (FileSize(temp) <= 44 && !ended) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        EXPECT_EQ(VREAbort(), 0);
        run.join();
        if (result != VRE_ERR_NO_RESULT || VREGetNumResult() != 0) {
            ++lost;
            ADD_FAILURE() << "run " << k << " gave " << result << " and kept " << VREGetNumResult();
            if (lost >= 5) break;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(VREDestroy(), 0);
}

TEST(PhonalyzeThreadsTest, ASearchThatFailsFailsItsRunWhateverIsLookedUpMeanwhile) {
    // Before, a lookup on another thread cleared the run's fatal report: the
    // run stored its records and returned success.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    const std::string shortWave = ToneWave(dir, "short.wav", kPattern);
    const std::string longWave = ToneWave(dir, "long.wav", "5-5A5B", 100);
    ASSERT_EQ(VREPhonalyze(shortWave.c_str()), 2);
    std::atomic<bool> done{false};
    std::thread lookups([&] {
        char text[16];
        while (!done) {
            EXPECT_EQ(VREGetSyl(1, text), 0);
            ++g_lookups;
        }
    });
    g_allocationsBeforeFailure = 20;  // a few frames into the search
    CaptureStderr();
    const int result = VREPhonalyze(longWave.c_str());
    const std::string report = GetCapturedStderr();
    done = true;
    lookups.join();
    EXPECT_LT(g_allocationsBeforeFailure.load(), 0);  // the failure came
    g_allocationsBeforeFailure = -1;
    EXPECT_EQ(result, VRE_ERR_WAVE);
    EXPECT_NE(report.find("FatalError [MemAlloc -1] : Out of memory"), std::string::npos) << report;
    EXPECT_EQ(Text(Results()), Expected());  // the last run's records stay
    EXPECT_EQ(VREPhonalyze(longWave.c_str()), 2 * 100);
    EXPECT_EQ(VREDestroy(), 0);
}

}  // namespace
