// Tagged heap allocation with running statistics per tag.
//
// Every block carries a 16-byte header holding its size, so blocks stay
// 16-byte aligned (the Gaussian arrays rely on it) and a free knows how much
// to take off its tag. Not locked: all callers run on the recognizing thread.
#pragma once

#include <cstdint>

inline constexpr int kMemMaxTags = 255;

// Uncleared memory of `bytes`, charged to `tag`; NULL (after a fatal report)
// when the heap has none.
void* MemAlloc(const char* tag, int bytes);
// Contents kept, the block may move; NULL (after a fatal report, the old block
// untouched) for an unknown tag or when the heap has none. A NULL block allocates.
void* MemRealloc(const char* tag, void* block, int bytes);
// 0, or -1 when the tag was never used (reported; the block is freed anyway).
int MemFree(void* block, const char* tag);

struct MemTagStats {
    int32_t current = 0;
    int32_t peak = 0;
};

struct MemTotals {
    int64_t current = 0;
    int64_t peak = 0;
    int64_t allocated = 0;  // cumulative
    int64_t freed = 0;      // cumulative
    int64_t overflow = 0;   // current bytes of tags beyond the first 255
    int tags = 0;
};

// False when the tag has no entry of its own.
bool MemGetTagStats(const char* tag, MemTagStats* out);
MemTotals MemGetTotals();
