// Which texels of a texture row can change a pixel under blending, and which
// pixels of a run along that row sample them.
#pragma once

#include <cstdint>

// The columns first..last of one texel row hold every texel of the row with
// a blend weight (alpha 2 or more); first > last when it has none.
struct BlendColumns {
    int16_t first, last;
};

// floor(a / b) and ceil(a / b) for b > 0.
inline int64_t FloorDivide(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}
inline int64_t CeilDivide(int64_t a, int64_t b) {
    return -FloorDivide(-a, b);
}

// A run of n pixels whose pixel k samples texture column
// ((u + k du) mod 2^32) >> 16 mod width (width a power of two up to 2^16):
// the pixels begin..end - 1 are those that may sample a column within
// `columns`; every other pixel samples a column outside. A run that goes
// around the texture is taken whole.
inline void PixelsWithin(uint32_t u, int32_t du, int32_t n, int32_t width, BlendColumns columns,
                         int32_t& begin, int32_t& end) {
    begin = 0;
    end = 0;
    if (columns.first > columns.last || n <= 0) {
        return;
    }
    // With t_k = u + k du unwrapped, the column is floor(t_k / 2^16) mod
    // width: 2^32 is a whole number of texture widths of positions.
    const int64_t start = u;
    const int64_t step = du;
    const int64_t last = start + int64_t(n - 1) * step;
    const int64_t low = (start < last ? start : last) >> 16;
    const int64_t high = (start < last ? last : start) >> 16;
    const int64_t base = low & ~int64_t(width - 1);
    end = n;
    if (high - base >= width) {
        return;
    }
    // Within low..high every column is base plus its texture column.
    const int64_t from = (base + columns.first) * 65536;     // the first t inside
    const int64_t to = (base + columns.last + 1) * 65536;    // the first t beyond
    int64_t b = 0;
    int64_t e = n;
    if (step > 0) {
        b = CeilDivide(from - start, step);
        e = CeilDivide(to - start, step);
    } else if (step < 0) {
        b = FloorDivide(start - to, -step) + 1;
        e = FloorDivide(start - from, -step) + 1;
    } else if (start < from || start >= to) {
        b = n;
    }
    b = b < 0 ? 0 : (b > n ? n : b);
    e = e < b ? b : (e > n ? n : e);
    begin = int32_t(b);
    end = int32_t(e);
}
