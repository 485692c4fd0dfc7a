// The processor path: which build of the device and rasterizer to use.
//
// Each probe executes an instruction of the set in question and answers 1
// when it runs, 0 when the processor or the system refuses it. The probes
// leave the calling thread's processor state as they found it.
#pragma once

#include <cstdint>

enum CpuPath : int32_t {
    CPU_PATH_GENERIC = 0,
    CPU_PATH_P3 = 1,
    CPU_PATH_P4 = 2,
};

// CPUID function 0 names the vendor "GenuineIntel" and function 1 reports SSE.
int CpuIdHasSse();
// One SSE instruction (clearing an XMM register) runs.
int CpuRunsSse();
// An SSE division by zero with the exception unmasked does not raise an
// illegal-instruction fault (the system saves and restores SSE state).
int OsHandlesSseExceptions();
// One SSE2 instruction (clearing an XMM register as doubles) runs.
int CpuRunsSse2();

// The three SSE tests in the order they are evaluated; tests give any processor.
struct SseProbes {
    int (*idHasSse)();
    int (*runsSse)();
    int (*osHandlesSseExceptions)();
};

// The probes a detection consults: the SSE2 test, then the SSE tests.
struct CpuProbes {
    int (*runsSse2)();
    SseProbes sse;
};

// The real probes of this processor. The SSE tests live apart from the SSE2
// test and the detection, so that the decompressor, which has no P4 build,
// links only them.
const SseProbes& HostSseProbes();
const CpuProbes& HostCpuProbes();

// 1 when the three SSE tests all answer 1, evaluated in order and stopping at
// the first 0. The decompressor uses this alone to pick its SSE build.
int HasUsableSse(const SseProbes& probes = HostSseProbes());

// P4 when SSE2 runs; else P3 when HasUsableSse; else generic.
CpuPath DetectCpuPath(const CpuProbes& probes = HostCpuProbes());
