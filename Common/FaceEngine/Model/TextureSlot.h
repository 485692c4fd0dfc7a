// Texture slots of a face model: which buffer a triangle is drawn with.
//
// Pixels are 4 bytes in memory order blue, green, red, alpha; rows are the
// slot's width long. Slots 3-6 and 9 exist as numbers but have no buffer.
#pragma once

#include <cstdint>

using TextureSlot = int32_t;

constexpr TextureSlot kTextureSlotFace = 0;  // face picture, the mask in its alpha bytes
constexpr TextureSlot kTextureSlotTopTeeth = 1;
constexpr TextureSlot kTextureSlotBottomTeeth = 2;
constexpr TextureSlot kTextureSlotBackground = 7;
constexpr TextureSlot kTextureSlotSpare = 8;  // may be named by triangles; nothing writes it
constexpr int32_t kTextureSlotCount = 10;
constexpr int32_t kTextureSlotTexelBytes = 4;

struct TextureSlotSize {
    int32_t width;
    int32_t height;
};

// Size of each slot's buffer; 0 x 0 for a slot without one.
constexpr TextureSlotSize kTextureSlotSizes[kTextureSlotCount] = {
    {256, 256}, {64, 16}, {64, 16}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {256, 256}, {256, 256}, {0, 0},
};

constexpr bool IsValidTextureSlot(int32_t slot) {
    return slot >= 0 && slot < kTextureSlotCount;
}
