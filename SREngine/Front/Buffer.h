// The front end's table of work buffers, found by buffer id, each with a
// flag saying whether it holds this frame's data.
#pragma once

#include <cstdint>

struct BufferSlot {
    void* data;
    int32_t valid;
    int32_t elementSize;
    int32_t elementCount;
    int32_t typeId;
};

class Buffer {
public:
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Room for max buffers; 0, or -1 (reported).
    int InitBuffer(int max);
    // A cleared buffer of count elements under id; an id that exists is kept
    // (and grown when it is smaller). 0, or -1 (reported).
    int CreateBuffer(int typeId, int elementSize, int count);
    // The slot index of an id, or -1 (reported).
    int GetIndex(int typeId) const;
    // Without a report: whether the id exists.
    bool Exists(int typeId) const { return Find(typeId) >= 0; }

    // NULL (reported) for an id never created.
    float* GetData(int typeId) const;
    int16_t* GetSamples(int typeId) const;
    int ElementCount(int typeId) const;
    bool IsValid(int typeId) const;
    void SetValid(int typeId, bool valid);
    void InvalidateAll();

private:
    int Find(int typeId) const;

    BufferSlot* slots_ = nullptr;
    int count_ = 0;
    int max_ = 0;
};
