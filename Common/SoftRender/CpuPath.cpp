// The SSE2 test and the choice of a processor path.
#include "CpuPath.h"

#if defined(__x86_64__) || defined(__i386__)

#include "CpuProbeGuard.h"

// RunGuarded's 0 means the instruction ran, so the answer is turned round here.
int CpuRunsSse2() {
    return RunGuarded([] { asm volatile("xorpd %%xmm0, %%xmm0" ::: "xmm0"); }) == 0 ? 1 : 0;
}

#else

int CpuRunsSse2() {
    return 0;
}

#endif

namespace {

// Holds the functions, not their answers, so each detection probes anew.
const CpuProbes kHostProbes = {CpuRunsSse2, {CpuIdHasSse, CpuRunsSse, OsHandlesSseExceptions}};

}  // namespace

const CpuProbes& HostCpuProbes() {
    return kHostProbes;
}

// The SSE probes run only when SSE2 is refused.
CpuPath DetectCpuPath(const CpuProbes& probes) {
    if (probes.runsSse2()) {
        return CPU_PATH_P4;
    }
    if (HasUsableSse(probes.sse)) {
        return CPU_PATH_P3;
    }
    return CPU_PATH_GENERIC;
}
