// The 40-byte picture header of device-independent bitmaps, as it lies in
// files, streams and codec messages. Packed, so it can be read in place from
// any offset of a byte buffer.
#pragma once

#include "WinTypes.h"

constexpr DWORD BI_RGB = 0;

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;  // BI_RGB or a FourCC
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)

using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(alignof(BITMAPINFOHEADER) == 1);
