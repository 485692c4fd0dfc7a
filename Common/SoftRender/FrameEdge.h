// The walk of a polygon edge that lies inside the frame, for one side of the
// span rows known when compiled: each row's column from one running product
// with the edge's reciprocal, no division per row. WalkEdge (RasterTypes.h)
// is this walk for such edges.
#pragma once

#include <algorithm>
#include <cstdint>

#include "FrameDivision.h"
#include "RasterTypes.h"

// Edges of frame polygons: rows and columns at most this many (frame corners
// lie inside the frame, at most 8192 pixels on a side).
constexpr int32_t kFrameEdge = 8192;

// The column offsets of an edge are ceil(k |dx| / dy) = floor(n_k / dy) with
// n_k = k |dx| + dy - 1 below 2^27. With m = ceil(2^41 / dy), m dy - 2^41 is
// below dy <= 2^14 = 2^(41 - 27), so floor(n m / 2^41) = floor(n / dy) for
// every such n: one running sum of n m gives each row's offset with a shift.
constexpr int kOffsetShift = 41;

struct EdgeReciprocals {
    uint64_t value[kFrameEdge + 1];
};

constexpr EdgeReciprocals MakeEdgeReciprocals() {
    EdgeReciprocals r{};
    for (uint64_t dy = 1; dy <= kFrameEdge; ++dy) {
        r.value[dy] = ((uint64_t(1) << kOffsetShift) + dy - 1) / dy;
    }
    return r;
}

inline constexpr EdgeReciprocals kEdgeReciprocals = MakeEdgeReciprocals();

// Whether WalkFrameEdge can walk the edge: it runs downward and fits the frame.
inline bool IsFrameEdge(const int32_t* from, const int32_t* to) {
    const int64_t dy = int64_t(to[1]) - from[1];
    const int64_t dx = int64_t(to[0]) - from[0];
    return dy > 0 && dy <= kFrameEdge && dx <= kFrameEdge && dx >= -kFrameEdge;
}

// The rows of a frame edge (IsFrameEdge) into the column and depth fields of
// the side (kLeftSide or kRightSide), columns going right (Direction 1) or
// left (-1). The depth value of a row lies between the two ends', so it fits
// 32 bits.
template <int Side, int Direction>
void WalkFrameEdgeRows(const int32_t* from, int32_t dy, int32_t adx, int64_t dz,
                       SpanCursor& cursor) {
    const int32_t rows = int32_t(std::min<int64_t>(dy, cursor.end - cursor.row));
    const uint64_t m = kEdgeReciprocals.value[dy];
    const uint64_t step = uint64_t(adx) * m;
    uint64_t sum = uint64_t(dy - 1) * m;
    const int32_t start = from[0];
    int64_t z = from[2];
    SpanRow* row = cursor.row;
    for (int32_t k = 0; k < rows; ++k, ++row) {
        const int32_t offset = int32_t(sum >> kOffsetShift);
        const int32_t column = Direction > 0 ? start + offset : start - offset;
        if constexpr (Side == kLeftSide) {
            row->leftColumn = column;
            row->leftDepth = int32_t(z);
        } else {
            row->rightColumn = column;
            row->rightDepth = int32_t(z);
        }
        z += dz;
        sum += step;
    }
    cursor.row = row;
}

template <int Side>
void WalkFrameEdge(const int32_t* from, const int32_t* to, SpanCursor& cursor) {
    const int32_t dy = to[1] - from[1];
    const int32_t dx = to[0] - from[0];
    const int64_t dz = TruncDivideByRowLength(int64_t(to[2]) - from[2], dy);
    if (dx >= 0) {
        WalkFrameEdgeRows<Side, 1>(from, dy, dx, dz, cursor);
    } else {
        WalkFrameEdgeRows<Side, -1>(from, dy, -dx, dz, cursor);
    }
}

// WalkEdge for one side: frame edges walked here, any other edge by WalkEdge.
template <int Side>
void WalkEdgeOnSide(const int32_t* from, const int32_t* to, SpanCursor& cursor) {
    if (IsFrameEdge(from, to)) {
        WalkFrameEdge<Side>(from, to, cursor);
    } else {
        WalkEdge(from, to, Side, cursor);
    }
}
