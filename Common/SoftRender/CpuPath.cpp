#include "CpuPath.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#define PV_HAVE_X86 1
#endif

#if PV_HAVE_X86

namespace {

// A probe runs its instruction with SIGILL and SIGFPE handlers that jump back
// here. Handlers are process-wide, so probes run one at a time.
std::mutex g_probeMutex;
sigjmp_buf g_probeJump;
volatile sig_atomic_t g_probeSignal = 0;

void OnProbeSignal(int signal) {
    g_probeSignal = signal;
    siglongjmp(g_probeJump, 1);
}

// Runs `body` under the guards. Returns 0 when it completed, else the signal
// number that interrupted it.
template <typename Body>
int RunGuarded(Body body) {
    std::lock_guard<std::mutex> lock(g_probeMutex);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnProbeSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldIll, oldFpe;
    sigaction(SIGILL, &action, &oldIll);
    sigaction(SIGFPE, &action, &oldFpe);

    g_probeSignal = 0;
    if (sigsetjmp(g_probeJump, 1) == 0) {
        body();
    }
    int caught = g_probeSignal;

    sigaction(SIGILL, &oldIll, nullptr);
    sigaction(SIGFPE, &oldFpe, nullptr);
    return caught;
}

}  // namespace

int CpuIdHasSse() {
    unsigned int regs[4] = {0, 0, 0, 0};
    unsigned int features = 0;
    int caught = RunGuarded([&] {
        __cpuid(0, regs[0], regs[1], regs[2], regs[3]);
        unsigned int a, b, c, d;
        __cpuid(1, a, b, c, d);
        features = d;
    });
    if (caught != 0) {
        return 0;
    }
    char vendor[13];
    memcpy(vendor + 0, &regs[1], 4);  // EBX
    memcpy(vendor + 4, &regs[3], 4);  // EDX
    memcpy(vendor + 8, &regs[2], 4);  // ECX
    vendor[12] = '\0';
    if (strcmp(vendor, "GenuineIntel") != 0) {
        return 0;
    }
    return (features & (1u << 25)) != 0 ? 1 : 0;
}

int CpuRunsSse() {
    return RunGuarded([] { asm volatile("xorps %%xmm0, %%xmm0" ::: "xmm0"); }) == 0 ? 1 : 0;
}

int CpuRunsSse2() {
    return RunGuarded([] { asm volatile("xorpd %%xmm0, %%xmm0" ::: "xmm0"); }) == 0 ? 1 : 0;
}

int OsHandlesSseExceptions() {
    static const float kNumerator[4] __attribute__((aligned(16))) = {1.0f, 2.0f, 3.0f, 4.0f};
    static const float kZero[4] __attribute__((aligned(16))) = {0.0f, 0.0f, 0.0f, 0.0f};
    constexpr unsigned int kDivideByZeroMask = 1u << 9;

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
    return caught == SIGILL ? 0 : 1;
}

#else

int CpuIdHasSse() { return 0; }
int CpuRunsSse() { return 0; }
int CpuRunsSse2() { return 0; }
int OsHandlesSseExceptions() { return 0; }

#endif

namespace {

const CpuProbes kHostProbes = {CpuRunsSse2, CpuIdHasSse, CpuRunsSse, OsHandlesSseExceptions};

}  // namespace

const CpuProbes& HostCpuProbes() { return kHostProbes; }

int HasUsableSse(const CpuProbes& probes) {
    return probes.idHasSse() && probes.runsSse() && probes.osHandlesSseExceptions() ? 1 : 0;
}

CpuPath DetectCpuPath(const CpuProbes& probes) {
    if (probes.runsSse2()) {
        return CPU_PATH_P4;
    }
    if (HasUsableSse(probes)) {
        return CPU_PATH_P3;
    }
    return CPU_PATH_GENERIC;
}
