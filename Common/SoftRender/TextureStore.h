// Texture records of the software device and the store that owns them.
// Texels belong to the caller and are never copied. They are read as they
// are drawn, except for which of a row's texels carry a blend weight: the
// first blended drawing notes that, so a caller that changes texels hands
// them in again (TexImage2D), as it would to GL.
#pragma once

#include <cstdint>
#include <memory>

#include "BlendColumns.h"

struct TextureRecord {
    TextureRecord* next;
    int32_t height;
    int32_t width;
    int32_t log2Height;
    int32_t log2Width;
    const uint32_t* pixels;  // width x height texels, bytes blue, green, red, alpha
    // One per texel row, made by BlendColumnsOf.
    mutable std::unique_ptr<BlendColumns[]> blendColumns;
};

// The blend columns of every row of the texture, noted at the first call;
// null when there is no memory for them.
const BlendColumns* BlendColumnsOf(const TextureRecord& texture);

// log2 of a valid texture side (1, 2, 4, ... 1024), or -1 for any other size.
int32_t TextureSizeLog2(int32_t size);

// A singly linked list of records, appended at the tail.
class TextureStore {
public:
    TextureStore() = default;
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;
    virtual ~TextureStore();

    // A new record, or null (nothing created) when pixels is null, a side is
    // not a valid size or memory runs out.
    TextureRecord* Create(const void* pixels, int32_t width, int32_t height);
    // Unlinks and frees record when it is in the list; never the texels.
    void Delete(TextureRecord* record);

    const TextureRecord* Head() const { return head_; }

private:
    TextureRecord* head_ = nullptr;
    TextureRecord* tail_ = nullptr;
};
