// Texture records of the software device and the store that owns them.
// Texels belong to the caller and are never copied.
#pragma once

#include <cstdint>

struct TextureRecord {
    TextureRecord* next;
    int32_t height;
    int32_t width;
    int32_t log2Height;
    int32_t log2Width;
    const uint32_t* pixels;  // width x height texels, bytes blue, green, red, alpha
};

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
