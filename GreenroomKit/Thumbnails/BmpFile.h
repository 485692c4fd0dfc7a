// BMP files of 32-bit pictures: the 14-byte file header, the 40-byte info
// header, then the pixels as they are in memory.
#pragma once

#include <cstdint>

#include "BitmapInfo.h"

inline constexpr uint32_t kBmpPixelOffset = 14 + 40;

// Writes the picture to `path`, replacing an existing file only once the new
// one is complete. 1 on success; 0 when the header is not a 32-bit picture
// or the file cannot be written, and then any old file is left as it was and
// `writeError`, when given, holds the system's error (EINVAL for a picture
// that is none). The writer does not wait for the disk (a thumbnail is a
// picture that can be made again).
int32_t WriteBmpFile(const char* path, const BITMAPINFOHEADER& header, const void* pixels,
                     int* writeError = nullptr);
