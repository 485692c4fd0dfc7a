#include "FrameBlit.h"

#include <algorithm>
#include <cstring>

bool BlitFrame(const MemoryDC& dc, QImage& image, const QRect& client) {
    const DibSection* dib = dc.GetSelectedBitmap();
    if (dib == nullptr || image.depth() != 32) {
        return false;
    }
    const int width = std::min({dib->GetWidth(), client.width(), image.width()});
    const int height = std::min({dib->GetHeight(), client.height(), image.height()});
    if (width <= 0 || height <= 0) {
        return true;
    }
    const auto* bits = static_cast<const uint8_t*>(dib->GetBits());
    const size_t stride = size_t{static_cast<uint32_t>(dib->GetWidth())} * 4;
    const bool bottomUp = dib->GetHeader().biHeight > 0;
    const int rows = dib->GetHeight();
    for (int y = 0; y < height; ++y) {
        const int source = bottomUp ? rows - 1 - y : y;
        std::memcpy(image.scanLine(y), bits + size_t{static_cast<uint32_t>(source)} * stride,
                    size_t{static_cast<uint32_t>(width)} * 4);
    }
    return true;
}
