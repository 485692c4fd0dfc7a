// Open-addressing hash table (linear probing) of caller-owned entries, keyed
// by bytes that a key function finds inside each entry. No removal. The slot
// array is taken at first use and doubles when the count passes size x load.
//
// Two-step use: Lookup (or FindSlot) a key; when nothing is there, make the
// entry and Put it into the slot just found (Add when Lookup reported -1).
// A slot index holds only until the next insertion: growing moves entries.
#pragma once

#include <cstdint>

// The key bytes of an entry; their count goes to *length.
using HashKeyFunc = const void* (*)(const void* entry, int* length);

class HashTable {
public:
    HashTable(int log2Size, HashKeyFunc keyFunc, const char* name);
    ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    void SetLoadFactor(float factor);
    // The slot holding the key's entry, else the empty slot where it belongs.
    int FindSlot(const void* key, int length);
    // The entry or NULL; *slot as FindSlot, or -1 (nothing probed) while empty.
    void* Lookup(const void* key, int length, int* slot);
    // The entry the slot held before, or NULL when it was empty.
    void* Put(void* entry, int slot);
    void Add(void* entry);
    void* GetAt(int slot);
    void Grow();

    int Size() const { return size_; }
    int Count() const { return count_; }
    int Threshold() const { return threshold_; }

private:
    bool EnsureSlots();
    uint32_t Hash(const uint8_t* key, int length) const;

    char name_[256] = {};
    int size_ = 0;
    int threshold_ = 0;
    uint32_t mask_ = 0;
    uint32_t random_[256] = {};
    int count_ = 0;
    void** slots_ = nullptr;
    float loadFactor_ = 0.8f;
    HashKeyFunc keyFunc_ = nullptr;
};
