// The program's statvfs, which the engine's calls reach before the C
// library's: the library's answer, with the free blocks cut to the limit.
#include "TempRoomLimit.h"

#include <dlfcn.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<uint64_t> g_limit{0};

}  // namespace

void SetTempRoomLimit(uint64_t bytes) {
    g_limit.store(bytes);
}

extern "C" int statvfs(const char* __restrict path, struct statvfs* __restrict info) noexcept {
    using Statvfs = int (*)(const char*, struct statvfs*);
    static const Statvfs next = reinterpret_cast<Statvfs>(dlsym(RTLD_NEXT, "statvfs"));
    if (next == nullptr) {
        return -1;
    }
    const int result = next(path, info);
    const uint64_t limit = g_limit.load();
    if (result == 0 && limit != 0 && info->f_frsize > 0) {
        const fsblkcnt_t blocks = static_cast<fsblkcnt_t>(limit / info->f_frsize);
        info->f_bavail = std::min(info->f_bavail, blocks);
        info->f_bfree = std::min(info->f_bfree, blocks);
    }
    return result;
}
