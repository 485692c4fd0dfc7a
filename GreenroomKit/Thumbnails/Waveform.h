// A drawing of the first ten seconds of a show's speech stretched over a
// picture: black, a centre line, and per column a vertical line from the
// largest to the smallest sample of the column's share of the speech, in
// the waveform colour.
#pragma once

#include <cstdint>
#include <memory>

#include "BitmapInfo.h"
#include "DibSection.h"
#include "ShowData.h"

// The pen colour RGB(203, 185, 156) as the bytes of a 32-bit pixel.
inline constexpr uint8_t kWaveformBlue = 156, kWaveformGreen = 185, kWaveformRed = 203;
inline constexpr uint32_t kWaveformSeconds = 10;

// Opens the show's speech, draws it into a new picture of the header's size
// (a 32-bit picture) and closes the speech again. nullptr when the speech
// cannot be opened or the picture cannot be made; `bits` (when given) gets
// the picture's pixels.
std::unique_ptr<DibSection> DrawWaveform(ShowData& show, const BITMAPINFOHEADER& header, void** bits = nullptr);

// Draws a waveform of width x height (each at least 1) and writes it as a BMP.
// 0 when it cannot be drawn, or written: then `writeError`, when given, holds
// the system's error of the write.
int32_t WriteWaveformBmp(ShowData& show, int32_t width, int32_t height, const char* bmpPath,
                         int* writeError = nullptr);
