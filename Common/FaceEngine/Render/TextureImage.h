// A decoded JPEG picture as 32-bit texels for a face model texture slot.
//
// Texels are 4 bytes in memory order blue, green, red, alpha, rows top to
// bottom without padding. A colour picture has alpha 255 everywhere; a mask
// keeps its grey (the first decoded channel) in the alpha byte and zero in
// the colour bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TextureImage {
public:
    // Decodes the JPEG file; alphaMode non-zero reads it as a mask. A picture
    // that cannot be decoded gives an unloaded image of size 0 x 0. With
    // exactWidth and exactHeight above 0 a picture of another size is refused
    // unread.
    TextureImage(const char* path, int32_t alphaMode, int32_t exactWidth = 0,
                 int32_t exactHeight = 0);
    // The same for a JPEG held in memory.
    TextureImage(const uint8_t* data, size_t length, int32_t alphaMode, int32_t exactWidth = 0,
                 int32_t exactHeight = 0);
    virtual ~TextureImage();

    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    int32_t IsLoaded() const { return m_loaded; }
    // The texels, or null when nothing was loaded.
    const uint8_t* GetPixels() const { return m_pixels.get(); }
    void GetSize(int32_t& width, int32_t& height) const;

    // Joins a colour picture and a mask of the same size into this image: a
    // mask takes the other's colours and becomes a colour image, a colour
    // image takes the other's alpha. Anything else changes nothing.
    void MergeMask(const TextureImage& other);

private:
    void TakeRows(const uint8_t* rows, int32_t width, int32_t height);

    int32_t m_alphaMode;  // 1 when read as a mask
    int32_t m_loaded = 0;
    std::unique_ptr<uint8_t[]> m_pixels;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
