// Makes one write of the machine hive fail, as a full disk or a right taken
// away would: the n-th rename of a file onto "machine.reg" in this process
// fails with EIO, and the hive stays as it was. The hive store commits every
// change with one such rename. n comes from PV_FAIL_HIVE_WRITE when this is
// preloaded into a program, or from FailHiveWrite in a test linked with it.
//
// No stdio header here: its declaration of rename carries a noexcept of
// its own, which this definition would clash with.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace {

std::atomic<int> g_failAt{0};
std::atomic<int> g_writes{0};

bool IsMachineHive(const char* path) {
    const char* slash = strrchr(path, '/');
    return strcmp(slash != nullptr ? slash + 1 : path, "machine.reg") == 0;
}

__attribute__((constructor)) void ReadFailAt() {
    if (const char* n = getenv("PV_FAIL_HIVE_WRITE")) {
        g_failAt = atoi(n);
    }
}

}  // namespace

// Fails the n-th hive write from now on; 0 fails none.
extern "C" void FailHiveWrite(int n) {
    g_writes = 0;
    g_failAt = n;
}

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (to != nullptr && IsMachineHive(to) && ++g_writes == g_failAt) {
        errno = EIO;
        return -1;
    }
    return next(from, to);
}
