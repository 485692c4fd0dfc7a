// Windows colour values: COLORREF is 0x00BBGGRR.
#pragma once

#include <QColor>

#include "AfxTypes.h"

using COLORREF = DWORD;

// Each channel keeps its low 8 bits: RGB(255, 128, 0) gives 0x000080FF.
inline constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}

// Bits 24 to 31 are dropped.
inline QColor ColorFromRef(COLORREF color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
