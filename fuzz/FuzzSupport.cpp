/*
 * Measures how far one input pushes the heap above its starting level, and aborts when that rise
 * exceeds an allowance scaled to the input's size. The counters are fed by sanitizer hooks and
 * exist only in AddressSanitizer builds; in other builds the body simply runs. The file helpers
 * share one scratch folder, made by whichever of them is called first. Failures and findings alike
 * end in an abort.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define PV_FUZZ_MEASURES_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_FUZZ_MEASURES_HEAP 1
#endif
#endif

#ifdef PV_FUZZ_MEASURES_HEAP
// The sanitizer runtime's allocator interface; g++ ships no header for it.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace {

#ifdef PV_FUZZ_MEASURES_HEAP
// Bytes held on the heap and the most held since the last reset, counted by
// the sanitizer's allocation hooks.
std::atomic<int64_t> g_heapBytes{0};
std::atomic<int64_t> g_heapPeak{0};

// A failed exchange reloads peak, so the loop ends once this total is stored or another thread has
// stored one at least as high.
void OnMalloc(const volatile void*, size_t size) {
    int64_t now = g_heapBytes.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void OnFree(const volatile void* p) {
    g_heapBytes.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
}

// Blocks allocated before this initializer runs are not counted, yet their later frees are
// subtracted. The total is therefore only meaningful as a difference.
const bool g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#endif

std::string g_folder;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

void RemoveFolder() {
    if (!g_folder.empty()) {
        // FTW_DEPTH visits a folder's contents before the folder itself, which remove() needs
        // because it refuses a non-empty one. FTW_PHYS keeps the walk from following symbolic
        // links out of the folder.
        nftw(g_folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

const std::string& Folder() {
    if (g_folder.empty()) {
        const char* base = getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp writes the final name into this string in
        // place.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pvfuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            FuzzFinding("cannot make the scratch folder");
        }
        g_folder = pattern;
        setenv("TMPDIR", g_folder.c_str(), 1);
        atexit(RemoveFolder);
    }
    return g_folder;
}

}  // namespace

int RunFuzzInput(const uint8_t* data, size_t size, FuzzBody body) {
#ifdef PV_FUZZ_MEASURES_HEAP
    const int64_t before = g_heapBytes.load();
    g_heapPeak.store(before);
#endif
    body(data, size);
#ifdef PV_FUZZ_MEASURES_HEAP
    const int64_t grew = g_heapPeak.load() - before;
    // An input of 1000 bytes may add 16777216 + 8192000 = 24969216 bytes.
    const int64_t allowance =
        static_cast<int64_t>(kFuzzFixedAllowance + kFuzzAllowancePerByte * size);
    if (g_hooksInstalled && grew > allowance) {
        fprintf(stderr, "heap grew by %lld bytes for an input of %zu bytes\n",
                static_cast<long long>(grew), size);
        FuzzFinding("allocation out of proportion to the input");
    }
#endif
    return 0;
}

std::string FuzzInputFile(const uint8_t* data, size_t size, const char* name) {
    std::string path = Folder() + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        FuzzFinding("cannot write the input file");
    }
    // write() may take fewer bytes than asked, so the loop resumes after those already written. An
    // empty input skips it and leaves an empty file.
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            FuzzFinding("cannot write the input file");
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return path;
}

std::string FuzzScratchPath(const char* name) {
    std::string path = Folder() + "/" + name;
    remove(path.c_str());
    return path;
}

void FuzzFinding(const char* what) {
    fprintf(stderr, "fuzz finding: %s\n", what);
    abort();
}
