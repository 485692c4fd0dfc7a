// The program's replacements of the global operator new and delete, in
// their plain and array forms, so that blocks of either kind are limited
// (a sanitizer's own array forms would not call the plain one). Every form
// that takes its memory from these is replaced, so no block is freed by an
// allocator other than the one that gave it; the aligned forms keep the
// library's own pairs.
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_limit{0};
std::atomic<std::size_t> g_refused{0};

}  // namespace

void SetAllocationLimit(std::size_t bytes) {
    g_refused.store(0);
    g_limit.store(bytes);
}

std::size_t RefusedAllocations() {
    return g_refused.load();
}

void* operator new(std::size_t size) {
    const std::size_t limit = g_limit.load();
    if (limit != 0 && size > limit) {
        g_refused.fetch_add(1);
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

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
