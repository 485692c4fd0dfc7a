/*
 * Finds caller-owned entries by hashing their key bytes and walking forward from the hashed slot
 * to a match or a gap. The slot array and the random numbers behind the hash are made together at
 * first use; the numbers then stay fixed, so growth can rehash the entries into a larger array.
 * Inserting through a slot depends on that slot coming from a search for the same key, with no
 * insertion in between.
 */
#include "HashTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Memory.h"
#include "Report.h"

namespace {

// Keeps each random number below 2^28, still wide enough for the 27-bit mask of the largest table.
constexpr uint32_t kRandomModulus = 0x0FFFFFFF;

void** NewSlots(const char* name, int size) {
    void** slots = static_cast<void**>(MemAlloc(name, size * static_cast<int>(sizeof(void*))));
    if (slots) {
        memset(slots, 0, size * sizeof(void*));
    }
    return slots;
}

}  // namespace

// Only sizes are settled here; memory waits for first use. With log2Size 10 there are 1024 slots,
// a mask of 1023 and a threshold of 819 (1024 x 0.8, truncated).
HashTable::HashTable(int log2Size, HashKeyFunc keyFunc, const char* name) : keyFunc_(keyFunc) {
    snprintf(name_, sizeof name_, "%s", name ? name : "");
    if (log2Size < 0) {
        log2Size = 0;
    } else if (log2Size > 26) {
        log2Size = 26;
    }
    size_ = 1 << log2Size;
    mask_ = static_cast<uint32_t>(size_ - 1);
    threshold_ = static_cast<int>(size_ * loadFactor_);
}

HashTable::~HashTable() { MemFree(slots_, name_); }

// Nothing grows at once: the new threshold is first compared when Put next fills an empty slot.
void HashTable::SetLoadFactor(float factor) {
    loadFactor_ = factor;
    threshold_ = static_cast<int>(size_ * loadFactor_);
}

bool HashTable::EnsureSlots() {
    if (slots_) {
        return true;
    }
    slots_ = NewSlots(name_, size_);
    if (slots_ == nullptr) {
        return false;
    }
    // Only where entries land depends on these, never which entry is found.
    for (uint32_t& r : random_) {
        const uint32_t r1 = static_cast<uint32_t>(rand());
        const uint32_t r2 = static_cast<uint32_t>(rand());
        r = ((r1 << 16) + r2) % kRandomModulus;
    }
    return true;
}

uint32_t HashTable::Hash(const uint8_t* key, int length) const {
    if (length <= 0) {
        return 0;
    }
    uint32_t h = random_[key[0]];
    for (int i = 1; i < length; ++i) {
        // Shifts left by one and feeds the old bit 20 back into bit 0, so the result depends on
        // the order of the bytes as well as their values.
        h = ((h << 1) | ((h >> 20) & 1)) ^ random_[key[i]];
    }
    return h & mask_;
}

int HashTable::FindSlot(const void* key, int length) {
    if (!EnsureSlots()) {
        return -1;
    }
    uint32_t slot = Hash(static_cast<const uint8_t*>(key), length);
    // An empty slot proves the key absent, because entries are never removed and so leave no holes
    // in a run. The loop relies on at least one slot being empty. The mask wraps the walk: with 8
    // slots, 7 is followed by 0.
    while (slots_[slot] != nullptr) {
        int entryLength = 0;
        const void* entryKey = keyFunc_(slots_[slot], &entryLength);
        if (entryLength == length && memcmp(entryKey, key, length) == 0) {
            break;
        }
        slot = (slot + 1) & mask_;
    }
    return static_cast<int>(slot);
}

void* HashTable::Lookup(const void* key, int length, int* slot) {
    if (count_ == 0) {
        if (slot) {
            *slot = -1;
        }
        return nullptr;
    }
    const int found = FindSlot(key, length);
    if (slot) {
        *slot = found;
    }
    return found < 0 ? nullptr : slots_[found];
}

// Does not check that the entry's key belongs in this slot. Replacing an entry leaves the count
// alone; only filling an empty slot can trigger growth.
void* HashTable::Put(void* entry, int slot) {
    if (!EnsureSlots() || slot < 0 || slot >= size_) {
        return nullptr;
    }
    void* previous = slots_[slot];
    slots_[slot] = entry;
    if (previous == nullptr) {
        ++count_;
        if (count_ > threshold_) {
            Grow();
        }
    }
    return previous;
}

// An entry with the same key is replaced, and the old pointer is not handed back.
void HashTable::Add(void* entry) {
    int length = 0;
    const void* key = keyFunc_(entry, &length);
    Put(entry, FindSlot(key, length));
}

void* HashTable::GetAt(int slot) {
    if (!EnsureSlots() || slot < 0 || slot >= size_) {
        return nullptr;
    }
    return slots_[slot];
}

void HashTable::Grow() {
    // With 8-byte pointers, 2^27 slots take 2^30 bytes; one more doubling would pass the
    // allocator's int size.
    if (!EnsureSlots() || size_ >= (1 << 27)) {
        return;
    }
    void** oldSlots = slots_;
    const int oldSize = size_;
    void** fresh = NewSlots(name_, oldSize * 2);
    if (fresh == nullptr) {
        ReportFatalError("HashTable::Grow", -1, "Out of memory.");
        return;  // the table stays as it was
    }
    slots_ = fresh;
    size_ = oldSize * 2;
    mask_ = static_cast<uint32_t>(size_ - 1);
    threshold_ = static_cast<int>(size_ * loadFactor_);
    // Add counts every entry again as it is put into its new slot, so the count must restart from
    // zero.
    count_ = 0;
    for (int i = 0; i < oldSize; ++i) {
        if (oldSlots[i]) {
            Add(oldSlots[i]);
        }
    }
    MemFree(oldSlots, name_);
}
