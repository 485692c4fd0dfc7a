// Arrays and objects of the model classes, taken from the tagged allocator
// under their class's tag so the memory statistics show what each one holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "Memory.h"
#include "Report.h"

// n uncleared elements, or NULL after a fatal report when n is negative, the
// size does not fit the allocator's int or the heap has none.
template <typename T>
T* MemArray(const char* tag, int64_t n) {
    if (n < 0 || n > std::numeric_limits<int>::max() / static_cast<int64_t>(sizeof(T))) {
        ReportFatalError("MemAlloc", -1, "Out of memory when [%s] requesting [%lld] elements!", tag,
                         static_cast<long long>(n));
        return nullptr;
    }
    return static_cast<T*>(MemAlloc(tag, static_cast<int>(n * static_cast<int64_t>(sizeof(T)))));
}

// n elements set to value.
template <typename T>
T* MemArrayFilled(const char* tag, int64_t n, const T& value) {
    T* a = MemArray<T>(tag, n);
    if (a != nullptr) {
        for (int64_t i = 0; i < n; ++i) {
            a[i] = value;
        }
    }
    return a;
}

template <typename T>
void MemRelease(T*& block, const char* tag) {
    if (block != nullptr) {
        MemFree(block, tag);
        block = nullptr;
    }
}

// Base of a class whose objects come from the tagged allocator; Tag names a
// constant string. A failed allocation makes the new-expression NULL.
template <const char* Tag>
struct TaggedObject {
    static void* operator new(size_t bytes) noexcept {
        return MemAlloc(Tag, static_cast<int>(bytes));
    }
    static void operator delete(void* block) noexcept {
        if (block != nullptr) {
            MemFree(block, Tag);
        }
    }
};
