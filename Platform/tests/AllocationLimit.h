// An address space too small for large blocks, for the program that links
// AllocationLimit.cpp: while a limit is set, operator new refuses every block
// above it with std::bad_alloc, as it does when the system has no room. The
// program's operator new is the one a loaded driver module calls too.
#pragma once

#include <cstddef>

// Sets the largest block operator new hands out; 0 lifts the limit.
void SetAllocationLimit(std::size_t bytes);
// The blocks refused since the limit was last set.
std::size_t RefusedAllocations();

// The limit for as long as it lives.
class ScopedAllocationLimit {
public:
    explicit ScopedAllocationLimit(std::size_t bytes) { SetAllocationLimit(bytes); }
    ~ScopedAllocationLimit() { SetAllocationLimit(0); }
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

    std::size_t Refused() const { return RefusedAllocations(); }
};
