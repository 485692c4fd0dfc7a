/*
 * Turns a fatal signal raised by a probe into a return value: the handler records the signal
 * number and jumps back into RunGuardedProbe, which then puts the previous handlers back.
 */
#include "CpuProbeGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_probeMutex;
sigjmp_buf g_probeJump;
volatile sig_atomic_t g_probeSignal = 0;

void OnProbeSignal(int signal) {
    g_probeSignal = signal;
    siglongjmp(g_probeJump, 1);
}

}  // namespace

int RunGuardedProbe(void (*body)(void* context), void* context) {
    std::lock_guard<std::mutex> lock(g_probeMutex);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnProbeSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldIll, oldFpe;
    sigaction(SIGILL, &action, &oldIll);
    sigaction(SIGFPE, &action, &oldFpe);

    g_probeSignal = 0;
    // The second argument saves the signal mask, so the jump also unblocks the signal that was
    // blocked while its handler ran.
    if (sigsetjmp(g_probeJump, 1) == 0) {
        body(context);
    }
    int caught = g_probeSignal;

    sigaction(SIGILL, &oldIll, nullptr);
    sigaction(SIGFPE, &oldFpe, nullptr);
    return caught;
}
