#include "CpuPath.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <string>

namespace {

// A fake processor: each probe answers from `answers` and appends its letter
// to `calls`, so a test sees which probes ran and in what order.
struct FakeCpu {
    static inline const char* answers = "";  // order: sse2, cpuid, runs, os
    static inline std::string calls;
    static int Answer(int index, char letter) {
        calls += letter;
        return answers[index] == '1' ? 1 : 0;
    }
    static int Sse2() { return Answer(0, '2'); }
    static int Id() { return Answer(1, 'i'); }
    static int Runs() { return Answer(2, 'r'); }
    static int Os() { return Answer(3, 'o'); }
};

const CpuProbes kFake = {FakeCpu::Sse2, FakeCpu::Id, FakeCpu::Runs, FakeCpu::Os};

}  // namespace

TEST(CpuPath, DetectionOrderOverInjectedProbes) {
    struct Case {
        const char* answers;
        CpuPath path;
        const char* calls;
    };
    const Case cases[] = {
        {"1000", CPU_PATH_P4, "2"},          // SSE2 of any vendor: no further probe
        {"0111", CPU_PATH_P3, "2iro"},       // SSE from the named vendor
        {"0011", CPU_PATH_GENERIC, "2i"},    // SSE from another vendor
        {"0101", CPU_PATH_GENERIC, "2ir"},   // instruction refused
        {"0110", CPU_PATH_GENERIC, "2iro"},  // system without SSE support
        {"0000", CPU_PATH_GENERIC, "2i"},
    };
    for (const Case& c : cases) {
        FakeCpu::answers = c.answers;
        FakeCpu::calls.clear();
        EXPECT_EQ(DetectCpuPath(kFake), c.path) << c.answers;
        EXPECT_EQ(FakeCpu::calls, c.calls) << c.answers;
    }
}

TEST(CpuPath, DecompressorTestUsesOnlyTheSseProbes) {
    FakeCpu::answers = "1111";
    FakeCpu::calls.clear();
    EXPECT_EQ(HasUsableSse(kFake.sse), 1);
    EXPECT_EQ(FakeCpu::calls, "iro");
}

TEST(CpuPath, RealProbesLeaveTheSseStateAsFound) {
    unsigned int before = _mm_getcsr();
    EXPECT_EQ(CpuRunsSse(), 1);  // every x86-64 processor has SSE and SSE2
    EXPECT_EQ(CpuRunsSse2(), 1);
    EXPECT_EQ(OsHandlesSseExceptions(), 1);
    CpuIdHasSse();  // vendor-dependent answer; it must only not disturb state
    EXPECT_EQ(DetectCpuPath(), CPU_PATH_P4);
    EXPECT_EQ(_mm_getcsr(), before);

    // A masked division by zero still yields infinity in this thread.
    volatile float zero = 0.0f;
    __m128 q = _mm_div_ps(_mm_set1_ps(1.0f), _mm_set1_ps(zero));
    EXPECT_TRUE(std::isinf(_mm_cvtss_f32(q)));
}
