/*
 * Wraps the C heap so that every block remembers its size and is charged to a named tag.
 * Allocation, resizing and freeing go through one process-wide set of statistics, holding a record
 * per tag, up to a fixed number, and overall totals. A block must be resized and freed under the
 * tag it was allocated with, or the charges no longer match; and only through these functions, as
 * the caller's pointer is not the one the heap gave out.
 */
#include "Memory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Report.h"

namespace {

// The size needs fewer bytes, but a full 16 keeps the caller's pointer on the alignment that the
// heap's block has.
constexpr size_t kHeader = 16;
static_assert(alignof(std::max_align_t) >= kHeader, "the heap must hand out 16-byte aligned blocks");

struct TagEntry {
    std::string name;  // private copy
    MemTagStats stats;
};

struct Statistics {
    TagEntry entries[kMemMaxTags];
    int count = 0;
    MemTotals totals;
};

// Built at the first call, so allocations made while other static objects are being constructed
// already find it ready.
Statistics& Stats() {
    static Statistics stats;
    return stats;
}

// Compares the text, not the pointer, so equal tags from different places share one entry. Entries
// are never removed or moved, so the result stays valid.
TagEntry* FindTag(const char* tag) {
    Statistics& s = Stats();
    for (int i = 0; i < s.count; ++i) {
        if (s.entries[i].name == tag) {
            return &s.entries[i];
        }
    }
    return nullptr;
}

void RaisePeak(int32_t current, int32_t& peak) {
    if (current > peak) {
        peak = current;
    }
}

void ChargeTotals(int64_t delta) {
    MemTotals& t = Stats().totals;
    t.current += delta;
    t.allocated += delta;
    if (t.current > t.peak) {
        t.peak = t.current;
    }
}

// The stored size is what the caller asked for, without the header.
size_t BlockSize(void* block) {
    size_t size;
    memcpy(&size, static_cast<char*>(block) - kHeader, sizeof size);
    return size;
}

// A request for 24 bytes takes 40 from the heap: the size goes in front and the caller gets the
// address 16 bytes in.
void* WithHeader(void* raw, size_t bytes) {
    memcpy(raw, &bytes, sizeof bytes);
    return static_cast<char*>(raw) + kHeader;
}

}  // namespace

void* MemAlloc(const char* tag, int bytes) {
    if (tag == nullptr) {
        tag = "";
    }
    Statistics& s = Stats();
    if (TagEntry* entry = FindTag(tag)) {
        entry->stats.current += bytes;
        RaisePeak(entry->stats.current, entry->stats.peak);
    } else if (s.count < kMemMaxTags) {
        // First use of a tag: it takes the next free entry, and its peak starts at this block's
        // size. Once the entries run out, new tags are charged together to overflow.
        TagEntry& fresh = s.entries[s.count++];
        fresh.name = tag;
        fresh.stats.current = fresh.stats.peak = bytes;
        s.totals.tags = s.count;
    } else {
        s.totals.overflow += bytes;
    }
    ChargeTotals(bytes);
    // A negative size is refused before it could turn into a huge unsigned one. Zero is allowed
    // and gives a block with only a header.
    void* raw = bytes < 0 ? nullptr : malloc(kHeader + static_cast<size_t>(bytes));
    if (raw == nullptr) {
        ReportFatalError("MemAlloc", -1, "Out of memory when [%s] requesting [%d] bytes!", tag,
                         bytes);
        return nullptr;
    }
    return WithHeader(raw, static_cast<size_t>(bytes));
}

void* MemRealloc(const char* tag, void* block, int bytes) {
    if (tag == nullptr) {
        tag = "";
    }
    if (block == nullptr) {
        return MemAlloc(tag, bytes);
    }
    TagEntry* entry = FindTag(tag);
    if (entry == nullptr) {
        ReportFatalError("MemRealloc", -1, "No such memory [%s].", tag);
        return nullptr;
    }
    if (bytes < 0) {
        ReportFatalError("MemRealloc", -1, "Out of memory when [%s] requesting [%d] bytes!", tag,
                         bytes);
        return nullptr;
    }
    // Must be read before realloc, which may release the old block and its header.
    const int64_t old = static_cast<int64_t>(BlockSize(block));
    void* raw = realloc(static_cast<char*>(block) - kHeader, kHeader + static_cast<size_t>(bytes));
    if (raw == nullptr) {
        ReportFatalError("MemRealloc", -1, "Out of memory when [%s] requesting [%d] bytes!", tag,
                         bytes);
        return nullptr;
    }
    // Only the difference is charged: shrinking a tag's single block from 100 to 60 bytes takes 40
    // off its current figure and leaves its peak at 100.
    entry->stats.current += static_cast<int32_t>(bytes - old);
    RaisePeak(entry->stats.current, entry->stats.peak);
    ChargeTotals(bytes - old);
    return WithHeader(raw, static_cast<size_t>(bytes));
}

int MemFree(void* block, const char* tag) {
    if (block == nullptr) {
        return 0;
    }
    if (tag == nullptr) {
        tag = "";
    }
    Statistics& s = Stats();
    const int64_t size = static_cast<int64_t>(BlockSize(block));
    int result = 0;
    // While entries are still free, a tag without one has never been charged, so the caller's tag
    // is wrong. Once the table is full, such a tag is taken as one of those counted under
    // overflow.
    if (TagEntry* entry = FindTag(tag)) {
        entry->stats.current -= static_cast<int32_t>(size);
    } else if (s.count < kMemMaxTags) {
        // A caller's slip: said, but the block is still given back, so nothing leaks.
        result = ReportError("MemFree", -1, "No memory block [%s]", tag);
    } else {
        s.totals.overflow -= size;
    }
    s.totals.current -= size;
    s.totals.freed += size;
    free(static_cast<char*>(block) - kHeader);
    return result;
}

// Passing NULL for out just asks whether the tag has an entry.
bool MemGetTagStats(const char* tag, MemTagStats* out) {
    const TagEntry* entry = FindTag(tag ? tag : "");
    if (entry == nullptr) {
        return false;
    }
    if (out) {
        *out = entry->stats;
    }
    return true;
}

MemTotals MemGetTotals() { return Stats().totals; }
