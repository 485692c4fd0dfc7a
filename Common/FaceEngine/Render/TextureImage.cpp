/*
 * Turns the loader's 3-byte rows into 4-byte texels and can join two such images into one. The
 * constructor hands decoded rows to TakeRows, the step that sets the size and the loaded flag, so
 * a failed decode leaves the empty defaults. MergeMask then relies on that flag before it touches
 * pixels.
 */
#include "TextureImage.h"

#include <new>

#include "JpegLoader.h"

namespace {

constexpr size_t kTexelBytes = 4;
constexpr size_t kDecodedBytes = 3;  // blue, green, red from the loader

}  // namespace

TextureImage::TextureImage(const uint8_t* data, size_t length, int32_t alphaMode,
                           int32_t exactWidth, int32_t exactHeight)
    : m_alphaMode(alphaMode != 0) {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> rows =
        LoadJpegFromMemory(data, length, 0, width, height, exactWidth, exactHeight);
    if (rows) {
        TakeRows(rows.get(), width, height);
    }
}

TextureImage::~TextureImage() = default;

void TextureImage::GetSize(int32_t& width, int32_t& height) const {
    width = m_width;
    height = m_height;
}

void TextureImage::TakeRows(const uint8_t* rows, int32_t width, int32_t height) {
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The trailing parentheses zero the buffer, which a mask needs because it writes just the
    // alpha byte. A 2 x 1 picture reads 6 bytes and fills 8. If the allocation fails, size and
    // flag stay 0.
    m_pixels.reset(new (std::nothrow) uint8_t[count * kTexelBytes]());
    if (!m_pixels) {
        return;
    }
    uint8_t* texel = m_pixels.get();
    for (size_t i = 0; i < count; ++i, texel += kTexelBytes, rows += kDecodedBytes) {
        if (m_alphaMode) {
            texel[3] = rows[0];
        } else {
            texel[0] = rows[0];
            texel[1] = rows[1];
            texel[2] = rows[2];
            texel[3] = 255;
        }
    }
    m_width = width;
    m_height = height;
    m_loaded = 1;
}

void TextureImage::MergeMask(const TextureImage& other) {
    // Both images must be loaded, equal in size and of opposite kinds. Merging an image with
    // itself fails the last test.
    if (!m_loaded || !other.m_loaded || m_width != other.m_width || m_height != other.m_height ||
        m_alphaMode == other.m_alphaMode) {
        return;
    }
    size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    uint8_t* texel = m_pixels.get();
    const uint8_t* from = other.m_pixels.get();
    for (size_t i = 0; i < count; ++i, texel += kTexelBytes, from += kTexelBytes) {
        if (m_alphaMode) {
            texel[0] = from[0];
            texel[1] = from[1];
            texel[2] = from[2];
        } else {
            texel[3] = from[3];
        }
    }
    // The result counts as a colour image, so a later mask can still replace its alpha.
    m_alphaMode = 0;
}
