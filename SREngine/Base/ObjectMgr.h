// A pool of fixed-size objects taken from blocks of many at a time. Objects
// are never returned singly: everything goes when the pool goes. Object
// memory is not cleared.
#pragma once

#include <cstdint>

class ObjectMgr {
public:
    static constexpr int kDefaultObjectsPerBlock = 8192;
    static constexpr int kBlockTableStep = 256;

    ObjectMgr(int objectSize, const char* name);
    ObjectMgr(int objectSize, int objectsPerBlock, const char* name);
    ~ObjectMgr();
    ObjectMgr(const ObjectMgr&) = delete;
    ObjectMgr& operator=(const ObjectMgr&) = delete;

    // One object; NULL only when memory ran out.
    void* NewObject();
    // n contiguous objects, or NULL (reported) when n exceeds the block size.
    // A run that does not fit into the rest of the current block starts a new one.
    void* RequestObject(int n);
    // The index-th object handed out by NewObject, or NULL beyond them.
    void* GetObject(int index) const;

    int ObjectsPerBlock() const { return perBlock_; }
    int BlockCount() const { return current_ + 1; }
    int HandedOut() const { return handedOut_; }

private:
    void Init(int objectSize, int objectsPerBlock, const char* name);
    bool MakeRoom(int n);

    char name_[256] = {};
    int32_t objectSize_ = 0;
    int capacity_ = 0;
    int perBlock_ = 0;
    int current_ = -1;
    int used_ = 0;
    int handedOut_ = 0;
    char** blocks_ = nullptr;
};
