// The header every off-screen picture of the program is described by: 32-bit
// uncompressed, rows bottom-up, 100 pixels a metre, no colour table.
#pragma once

#include <cstdint>

#include "BitmapInfo.h"

// Each side below 1 becomes 1.
BITMAPINFOHEADER MakePictureHeader(int32_t width, int32_t height);

// width x height x 4 for an uncompressed 32-bit one-plane header with both
// sides at least 1; 0 for any other header or when the size passes 2^31 - 1.
uint32_t PictureBytes(const BITMAPINFOHEADER& header);
