/*
 * Keeps the texture records in a singly linked list and works out, on demand, which columns of
 * each texel row carry blend weight. Create checks both sides through TextureSizeLog2 before it
 * allocates, so a record in the list has power-of-two sides up to 1024. Delete and the destructor
 * free records and their column tables but leave the caller's texels alone. BlendColumnsOf reads
 * those texels once per record, so they must still be there at its first call.
 */
#include "TextureStore.h"

#include <new>

int32_t TextureSizeLog2(int32_t size) {
    static const int32_t kSizes[11] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    for (int32_t e = 0; e < 11; ++e) {
        if (kSizes[e] == size) {
            return e;
        }
    }
    return -1;
}

const BlendColumns* BlendColumnsOf(const TextureRecord& texture) {
    if (texture.blendColumns == nullptr) {
        texture.blendColumns.reset(new (std::nothrow) BlendColumns[size_t(texture.height)]);
        if (texture.blendColumns == nullptr) {
            return nullptr;
        }
        for (int32_t r = 0; r < texture.height; ++r) {
            const uint32_t* row = texture.pixels + size_t(r) * size_t(texture.width);
            // A row with no weighted texel keeps these start values, an empty range: a width of 8
            // gives {8, -1}.
            int32_t first = texture.width;
            int32_t last = -1;
            for (int32_t c = 0; c < texture.width; ++c) {
                // The shift drops the colour bytes and alpha's lowest bit, so alpha 0 and 1 count
                // as no weight and alpha 2 is the first that does.
                if ((row[c] >> 25) != 0) {
                    first = first < c ? first : c;
                    last = c;
                }
            }
            texture.blendColumns[r] = {int16_t(first), int16_t(last)};
        }
    }
    return texture.blendColumns.get();
}

TextureStore::~TextureStore() {
    while (head_ != nullptr) {
        TextureRecord* next = head_->next;
        delete head_;
        head_ = next;
    }
}

TextureRecord* TextureStore::Create(const void* pixels, int32_t width, int32_t height) {
    int32_t lw = TextureSizeLog2(width);
    int32_t lh = TextureSizeLog2(height);
    if (pixels == nullptr || lw < 0 || lh < 0) {
        return nullptr;
    }
    TextureRecord* record = new (std::nothrow) TextureRecord;
    if (record == nullptr) {
        return nullptr;
    }
    record->next = nullptr;
    record->height = height;
    record->width = width;
    record->log2Height = lh;
    record->log2Width = lw;
    record->pixels = static_cast<const uint32_t*>(pixels);
    if (tail_ == nullptr) {
        head_ = record;
    } else {
        tail_->next = record;
    }
    tail_ = record;
    return record;
}

void TextureStore::Delete(TextureRecord* record) {
    if (record == nullptr) {
        return;
    }
    TextureRecord* previous = nullptr;
    for (TextureRecord* r = head_; r != nullptr; previous = r, r = r->next) {
        if (r != record) {
            continue;
        }
        if (previous == nullptr) {
            head_ = r->next;
        } else {
            previous->next = r->next;
        }
        // Removing the last record moves the tail back, to null when the list becomes empty.
        // Otherwise the next Create would append to a freed record.
        if (tail_ == r) {
            tail_ = previous;
        }
        delete r;
        return;
    }
}
