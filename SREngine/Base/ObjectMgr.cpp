/*
 * Hands out fixed-size slots from large blocks, moving a fill mark forward and opening a new block
 * when the current one lacks room. A table of block pointers grows in steps; the blocks themselves
 * never move, so objects keep their addresses until the pool is destroyed. Single objects and
 * contiguous runs draw on the same fill mark, but only single ones are counted for access by
 * index.
 */
#include "ObjectMgr.h"

#include <cstdio>

#include "Memory.h"
#include "Report.h"

namespace {

// A block too large for the allocator's int size asks for -1 bytes, which it refuses.
int BlockBytes(int objects, int32_t objectSize) {
    // Multiplied in 64 bits so that the product cannot overflow before it is compared.
    const int64_t bytes = static_cast<int64_t>(objects) * objectSize;
    return bytes > INT32_MAX ? -1 : static_cast<int>(bytes);
}

}  // namespace

ObjectMgr::ObjectMgr(int objectSize, const char* name) {
    Init(objectSize, kDefaultObjectsPerBlock, name);
}

ObjectMgr::ObjectMgr(int objectSize, int objectsPerBlock, const char* name) {
    Init(objectSize, objectsPerBlock, name);
}

void ObjectMgr::Init(int objectSize, int objectsPerBlock, const char* name) {
    snprintf(name_, sizeof name_, "%s", name ? name : "");
    // Sizes below 1 become 1, so the division by perBlock_ in GetObject is always defined.
    objectSize_ = objectSize > 0 ? objectSize : 1;
    perBlock_ = objectsPerBlock > 0 ? objectsPerBlock : 1;
    blocks_ = static_cast<char**>(MemAlloc(name_, kBlockTableStep * sizeof(char*)));
    if (blocks_ == nullptr) {
        return;
    }
    capacity_ = kBlockTableStep;
    blocks_[0] = static_cast<char*>(MemAlloc(name_, BlockBytes(perBlock_, objectSize_)));
    // If the block could not be had, current_ stays -1 and the next request tries again in
    // MakeRoom.
    if (blocks_[0] != nullptr) {
        current_ = 0;
    }
}

ObjectMgr::~ObjectMgr() {
    // With current_ at -1 no block is freed. The table goes last because the loop reads it.
    for (int i = 0; i <= current_; ++i) {
        MemFree(blocks_[i], name_);
    }
    MemFree(blocks_, name_);
}

// Makes the current block one with room for n more objects.
bool ObjectMgr::MakeRoom(int n) {
    if (blocks_ == nullptr) {
        return false;
    }
    // The table is enlarged before a block is added, so the index ++current_ below has a place.
    if (current_ == capacity_ - 1) {
        void* grown =
            MemRealloc(name_, blocks_, (capacity_ + kBlockTableStep) * static_cast<int>(sizeof(char*)));
        if (grown == nullptr) {
            return false;
        }
        blocks_ = static_cast<char**>(grown);
        capacity_ += kBlockTableStep;
    }
    // With 8 objects per block and 6 used, a run of 3 starts a new block and the last 2 places
    // stay unused.
    if (current_ < 0 || used_ + n > perBlock_) {
        char* block = static_cast<char*>(MemAlloc(name_, BlockBytes(perBlock_, objectSize_)));
        if (block == nullptr) {
            return false;
        }
        blocks_[++current_] = block;
        used_ = 0;
    }
    return true;
}

void* ObjectMgr::NewObject() {
    if (!MakeRoom(1)) {
        return nullptr;
    }
    void* object = blocks_[current_] + static_cast<int64_t>(used_) * objectSize_;
    ++used_;
    ++handedOut_;
    return object;
}

void* ObjectMgr::RequestObject(int n) {
    // A run must be contiguous and so can never span two blocks.
    if (n > perBlock_ || n < 0) {
        ReportError("ObjectMgr::RequestObject", -1,
                    "Number of requested objects [%d] exceed limit [%d]", n, perBlock_);
        return nullptr;
    }
    if (!MakeRoom(n)) {
        return nullptr;
    }
    void* run = blocks_[current_] + static_cast<int64_t>(used_) * objectSize_;
    used_ += n;
    return run;
}

void* ObjectMgr::GetObject(int index) const {
    if (index < 0 || index >= handedOut_) {
        return nullptr;
    }
    // Holds for a pool filled through NewObject alone, where each block is full before the next
    // opens: with 8192 per block, index 10000 is place 1808 of block 1. Runs from RequestObject
    // would shift the places.
    return blocks_[index / perBlock_] + static_cast<int64_t>(index % perBlock_) * objectSize_;
}
