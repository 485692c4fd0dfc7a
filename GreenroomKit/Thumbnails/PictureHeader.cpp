/*
 * Makes 32-bit picture headers and works out their size in bytes, with 0 for a header that does
 * not qualify.
 */
#include "PictureHeader.h"

#include <algorithm>
#include <limits>

BITMAPINFOHEADER MakePictureHeader(int32_t width, int32_t height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = std::max(width, 1);
    header.biHeight = std::max(height, 1);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // PictureBytes reads the fields set above, so this comes after them.
    header.biSizeImage = PictureBytes(header);
    header.biXPelsPerMeter = 100;
    header.biYPelsPerMeter = 100;
    return header;
}

uint32_t PictureBytes(const BITMAPINFOHEADER& header) {
    if (header.biWidth < 1 || header.biHeight < 1 || header.biBitCount != 32 || header.biPlanes != 1 ||
        header.biCompression != BI_RGB) {
        return 0;
    }
    // Multiplied in 64 bits: 32768 x 16384 x 4 is 2^31, one past the limit, and gives 0.
    const int64_t bytes = int64_t{header.biWidth} * header.biHeight * 4;
    return bytes > std::numeric_limits<int32_t>::max() ? 0 : static_cast<uint32_t>(bytes);
}
