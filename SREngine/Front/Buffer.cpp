/*
 * Keeps a fixed table of heap blocks, searched linearly by id. InitBuffer must succeed before
 * CreateBuffer can add a slot; the getters then hand out pointers to blocks that the table owns
 * and frees. The valid flags are only stored here: GetData and GetSamples return a block whether
 * or not its flag is set.
 */
#include "Buffer.h"

#include <cstring>

#include "Memory.h"
#include "Report.h"

namespace {

constexpr const char* kTag = "BUFFER";

}  // namespace

Buffer::~Buffer() {
    // Only the first count_ slots were ever filled in; the others hold nothing to free.
    for (int i = 0; i < count_; ++i) {
        MemFree(slots_[i].data, kTag);
    }
    if (slots_ != nullptr) {
        MemFree(slots_, kTag);
    }
}

int Buffer::InitBuffer(int max) {
    if (slots_ != nullptr || max <= 0) {
        return -1;
    }
    slots_ = static_cast<BufferSlot*>(MemAlloc(kTag, max * static_cast<int>(sizeof(BufferSlot))));
    if (slots_ == nullptr) {
        return ReportError("Buffer::InitBuffer()", -1, "Memory allocation error.\n");
    }
    max_ = max;
    return 0;
}

int Buffer::Find(int typeId) const {
    for (int i = 0; i < count_; ++i) {
        if (slots_[i].typeId == typeId) {
            return i;
        }
    }
    return -1;
}

int Buffer::CreateBuffer(int typeId, int elementSize, int count) {
    constexpr const char* kCreateTag = "Buffer::CreateBuffer()";
    if (count < 1) {
        count = 1;
    }
    // Computed in 64 bits and held to 268435456 bytes, so that the casts to int below cannot
    // overflow.
    const int64_t bytes = int64_t{elementSize} * count;
    if (elementSize <= 0 || bytes > (1 << 28)) {
        return ReportError(kCreateTag, -1, "Memory allocation error.\n");
    }
    const int existing = Find(typeId);
    if (existing >= 0) {
        BufferSlot& slot = slots_[existing];
        // Sizes are compared in bytes: 400 floats (1600 bytes) already serve a request for 512
        // int16_t (1024 bytes). Such a slot keeps its contents, flag and element count.
        if (int64_t{slot.elementSize} * slot.elementCount >= bytes) {
            return 0;
        }
        // Growing may move the block, so pointers taken earlier from GetData or GetSamples must be
        // fetched again. The slot is rewritten only once the new block is there.
        void* grown = MemRealloc(kTag, slot.data, static_cast<int>(bytes));
        if (grown == nullptr) {
            return ReportError(kCreateTag, -1, "Memory allocation error.\n");
        }
        memset(grown, 0, static_cast<size_t>(bytes));
        slot = {grown, 0, elementSize, count, typeId};
        return 0;
    }
    if (slots_ == nullptr || count_ >= max_) {
        return ReportError(kCreateTag, -1, "Too many buffers defined.\n");
    }
    void* data = MemAlloc(kTag, static_cast<int>(bytes));
    if (data == nullptr) {
        return ReportError(kCreateTag, -1, "Memory allocation error.\n");
    }
    memset(data, 0, static_cast<size_t>(bytes));
    slots_[count_++] = {data, 0, elementSize, count, typeId};
    return 0;
}

int Buffer::GetIndex(int typeId) const {
    const int index = Find(typeId);
    if (index < 0) {
        ReportError("Buffer::GetIndex()", -1, "TypeID not exist [%d]\n", typeId);
    }
    return index;
}

// The slot's elementSize is not compared with the type returned, so the caller must ask for the
// type the buffer was created with.
float* Buffer::GetData(int typeId) const {
    const int index = GetIndex(typeId);
    return index < 0 ? nullptr : static_cast<float*>(slots_[index].data);
}

int16_t* Buffer::GetSamples(int typeId) const {
    const int index = GetIndex(typeId);
    return index < 0 ? nullptr : static_cast<int16_t*>(slots_[index].data);
}

int Buffer::ElementCount(int typeId) const {
    const int index = Find(typeId);
    return index < 0 ? 0 : slots_[index].elementCount;
}

bool Buffer::IsValid(int typeId) const {
    const int index = Find(typeId);
    return index >= 0 && slots_[index].valid != 0;
}

void Buffer::SetValid(int typeId, bool valid) {
    const int index = Find(typeId);
    if (index >= 0) {
        slots_[index].valid = valid ? 1 : 0;
    }
}

void Buffer::InvalidateAll() {
    for (int i = 0; i < count_; ++i) {
        slots_[i].valid = 0;
    }
}
