/*
 * Copies a 32-bit frame into the top left corner of a QImage row by row, clipped to the smallest
 * of frame, client area and image. BlitFrame takes the pixels from the bitmap selected in a memory
 * DC.
 */
#include "FrameBlit.h"

#include <algorithm>
#include <cstring>

bool BlitFrame(const MemoryDC& dc, QImage& image, const QRect& client) {
    const DibSection* dib = dc.GetSelectedBitmap();
    if (dib == nullptr) {
        return false;
    }
    // A negative biHeight marks a bitmap stored top row first.
    return BlitPixels(dib->GetBits(), dib->GetWidth(), dib->GetHeight(),
                      dib->GetHeader().biHeight < 0, image, client);
}

bool BlitPixels(const void* pixels, int rowLength, int rows, bool topDown, QImage& image,
                const QRect& client) {
    if (pixels == nullptr || image.depth() != 32) {
        return false;
    }
    const int width = std::min({rowLength, client.width(), image.width()});
    const int height = std::min({rows, client.height(), image.height()});
    if (width <= 0 || height <= 0) {
        // Nothing visible to copy counts as success.
        return true;
    }
    const auto* bits = static_cast<const uint8_t*>(pixels);
    const size_t stride = size_t{static_cast<uint32_t>(rowLength)} * 4;
    for (int y = 0; y < height; ++y) {
        // Counts from `rows`, not the clipped height, so clipping cuts the bottom: with 480 rows,
        // y 0 takes row 479.
        const int source = topDown ? y : rows - 1 - y;
        std::memcpy(image.scanLine(y), bits + size_t{static_cast<uint32_t>(source)} * stride,
                    size_t{static_cast<uint32_t>(width)} * 4);
    }
    return true;
}
