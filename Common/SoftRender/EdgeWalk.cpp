#include <algorithm>

#include "FixedPoint.h"
#include "FrameDivision.h"
#include "RasterTypes.h"

namespace {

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

constexpr EdgeReciprocals kEdgeReciprocals = MakeEdgeReciprocals();

// The rows of a frame edge into the column and depth fields of one side,
// columns going right (direction 1) or left (-1). The depth value of a row
// lies between the two ends', so it fits 32 bits.
template <int Direction>
void WalkFrameEdge(const int32_t* from, int32_t dy, int32_t adx, int64_t dz,
                   int32_t SpanRow::*column, int32_t SpanRow::*depth, SpanCursor& cursor) {
    const int32_t rows = int32_t(std::min<int64_t>(dy, cursor.end - cursor.row));
    const uint64_t m = kEdgeReciprocals.value[dy];
    const uint64_t step = uint64_t(adx) * m;
    uint64_t sum = uint64_t(dy - 1) * m;
    const int32_t start = from[0];
    int64_t z = from[2];
    SpanRow* row = cursor.row;
    for (int32_t k = 0; k < rows; ++k, ++row) {
        const int32_t offset = int32_t(sum >> kOffsetShift);
        row->*column = Direction > 0 ? start + offset : start - offset;
        row->*depth = int32_t(z);
        z += dz;
        sum += step;
    }
    cursor.row = row;
}

void WalkFrameEdge(const int32_t* from, int32_t dy, int32_t dx, int64_t dz,
                   int32_t SpanRow::*column, int32_t SpanRow::*depth, SpanCursor& cursor) {
    if (dx >= 0) {
        WalkFrameEdge<1>(from, dy, dx, dz, column, depth, cursor);
    } else {
        WalkFrameEdge<-1>(from, dy, -dx, dz, column, depth, cursor);
    }
}

}  // namespace

void WalkEdge(const int32_t* from, const int32_t* to, int side, SpanCursor& cursor) {
    if (to[1] <= from[1]) {
        return;
    }
    const int64_t dy = int64_t(to[1]) - from[1];
    const int64_t dx = int64_t(to[0]) - from[0];
    if (dy <= kFrameEdge && dx <= kFrameEdge && dx >= -kFrameEdge) {
        const int64_t dz = TruncDivideByRowLength(int64_t(to[2]) - from[2], int32_t(dy));
        if (side == kLeftSide) {
            WalkFrameEdge(from, int32_t(dy), int32_t(dx), dz, &SpanRow::leftColumn,
                          &SpanRow::leftDepth, cursor);
        } else {
            WalkFrameEdge(from, int32_t(dy), int32_t(dx), dz, &SpanRow::rightColumn,
                          &SpanRow::rightDepth, cursor);
        }
        return;
    }
    const int64_t dz = (int64_t(to[2]) - from[2]) / dy;
    int64_t adx = dx < 0 ? -dx : dx;
    // offset(k) = ceil(k |dx| / dy), kept as quotient and remainder.
    int64_t step = adx / dy;
    int64_t carry = adx % dy;
    int64_t quotient = 0;
    int64_t remainder = 0;
    for (int64_t k = 0; k < dy && cursor.row < cursor.end; ++k) {
        int64_t offset = quotient + (remainder > 0 ? 1 : 0);
        int32_t column = static_cast<int32_t>(dx >= 0 ? from[0] + offset : from[0] - offset);
        int32_t depth = ClampToInt32(from[2] + k * dz);
        if (side == kLeftSide) {
            cursor.row->leftColumn = column;
            cursor.row->leftDepth = depth;
        } else {
            cursor.row->rightColumn = column;
            cursor.row->rightDepth = depth;
        }
        ++cursor.row;
        quotient += step;
        remainder += carry;
        if (remainder >= dy) {
            remainder -= dy;
            ++quotient;
        }
    }
}

void WalkEdgeColour(int32_t fromRow, int32_t toRow, const int32_t* fromColour,
                    const int32_t* toColour, int side, const SpanCursor& cursor) {
    int64_t d = int64_t(toRow) - fromRow;
    if (d <= 0) {
        return;
    }
    int64_t dc[3];
    for (int i = 0; i < 3; ++i) {
        dc[i] = (int64_t(toColour[i]) - fromColour[i]) / d;
    }
    SpanRow* row = cursor.row;
    for (int64_t k = 0; k < d && row < cursor.end; ++k, ++row) {
        int32_t* out = side == kLeftSide ? row->leftColour : row->rightColour;
        for (int i = 0; i < 3; ++i) {
            out[i] = ClampToInt32(fromColour[i] + k * dc[i]);
        }
    }
}
