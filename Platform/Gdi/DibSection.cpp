/*
 * Builds a bitmap in one step: checks the header, works out the pixel size in 64 bits, then
 * allocates the pixels and hands them over.
 */
#include "DibSection.h"

#include <limits>
#include <new>

std::unique_ptr<DibSection> DibSection::Create(const BITMAPINFOHEADER& header) {
    // The lowest int32_t has no positive counterpart, so GetHeight could not negate it.
    if (header.biPlanes != 1 || header.biBitCount != 32 || header.biCompression != BI_RGB ||
        header.biWidth < 1 || header.biHeight == 0 ||
        header.biHeight == std::numeric_limits<int32_t>::min()) {
        return nullptr;
    }
    int64_t rows = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    int64_t bytes = int64_t{header.biWidth} * rows * 4;
    // 32768 by 16384 pixels take 2^31 bytes, one more than fits.
    if (bytes > std::numeric_limits<int32_t>::max()) {
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
    if (!bits) {
        return nullptr;
    }
    BITMAPINFOHEADER kept = header;
    kept.biSize = sizeof(BITMAPINFOHEADER);
    kept.biSizeImage = static_cast<uint32_t>(bytes);
    return std::unique_ptr<DibSection>(new DibSection(kept, std::move(bits)));
}
