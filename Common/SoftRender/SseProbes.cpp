// The SSE tests: the vendor and feature bit, one instruction, and the
// system's handling of SSE exceptions.
#include <csignal>
#include <cstring>

#include "CpuPath.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <xmmintrin.h>

#include "CpuProbeGuard.h"

int CpuIdHasSse() {
    unsigned int regs[4] = {0, 0, 0, 0};
    unsigned int features = 0;
    int caught = RunGuarded([&] {
        __cpuid(0, regs[0], regs[1], regs[2], regs[3]);
        unsigned int a, b, c, d;
        __cpuid(1, a, b, c, d);
        features = d;
    });
    // A signal during cpuid counts as no SSE. This check must come first because regs and features
    // then hold nothing to judge by.
    if (caught != 0) {
        return 0;
    }
    char vendor[13];
    // Leaf 0 spells the vendor name across EBX, EDX and ECX in that order, so regs[3] is copied
    // before regs[2].
    memcpy(vendor + 0, &regs[1], 4);  // EBX
    memcpy(vendor + 4, &regs[3], 4);  // EDX
    memcpy(vendor + 8, &regs[2], 4);  // ECX
    vendor[12] = '\0';
    if (strcmp(vendor, "GenuineIntel") != 0) {
        return 0;
    }
    // Bit 25 of leaf 1's EDX is the SSE flag.
    return (features & (1u << 25)) != 0 ? 1 : 0;
}

int CpuRunsSse() {
    return RunGuarded([] { asm volatile("xorps %%xmm0, %%xmm0" ::: "xmm0"); }) == 0 ? 1 : 0;
}

int OsHandlesSseExceptions() {
    static const float kNumerator[4] __attribute__((aligned(16))) = {1.0f, 2.0f, 3.0f, 4.0f};
    static const float kZero[4] __attribute__((aligned(16))) = {0.0f, 0.0f, 0.0f, 0.0f};
    constexpr unsigned int kDivideByZeroMask = 1u << 9;

    // This read runs outside the guard and is itself an SSE instruction, so call this probe only
    // once CpuRunsSse has answered 1.
    unsigned int saved = _mm_getcsr();
    int caught = RunGuarded([&] {
        _mm_setcsr(saved & ~kDivideByZeroMask);
        asm volatile(
            "movaps %0, %%xmm0\n\t"
            "divps %1, %%xmm0\n\t"
            :
            : "m"(kNumerator), "m"(kZero)
            : "xmm0");
    });
    // The jump out of a handler does not restore the register: do it here,
    // flags and masks alike.
    _mm_setcsr(saved);
    // Only SIGILL means no support. The SIGFPE that 1/0 raises with the mask bit cleared gives 1,
    // and so does catching nothing.
    return caught == SIGILL ? 0 : 1;
}

#else

int CpuIdHasSse() {
    return 0;
}
int CpuRunsSse() {
    return 0;
}
int OsHandlesSseExceptions() {
    return 0;
}

#endif

namespace {

const SseProbes kHostSseProbes = {CpuIdHasSse, CpuRunsSse, OsHandlesSseExceptions};

}  // namespace

const SseProbes& HostSseProbes() {
    return kHostSseProbes;
}

int HasUsableSse(const SseProbes& probes) {
    // The && chain stops at the first 0, which keeps the later probes from running SSE
    // instructions on a processor that failed an earlier one.
    return probes.idHasSse() && probes.runsSse() && probes.osHandlesSseExceptions() ? 1 : 0;
}
