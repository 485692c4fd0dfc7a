// The program's replacements of the global operator new and delete. Every
// form that takes its memory from these is replaced, so no block is freed by
// an allocator other than the one that gave it; the array and aligned forms
// keep the library's own pairs.
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_limit{0};

}  // namespace

void SetAllocationLimit(std::size_t bytes) {
    g_limit.store(bytes);
}

void* operator new(std::size_t size) {
    const std::size_t limit = g_limit.load();
    if (limit != 0 && size > limit) {
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
