#include <algorithm>

#include "FixedPoint.h"
#include "RasterTypes.h"

namespace {

// Edges up to this long in rows and columns are walked in 32 bits: the
// remainder stays below twice the row count. Frame corners lie inside the
// frame, at most 8192 pixels on a side.
constexpr int64_t kShortEdge = int64_t(1) << 30;

// The rows of a short edge into the column and depth fields of one side.
// The depth value of a row lies between the two ends', so it fits 32 bits.
// The steps select rather than branch: edge slopes follow no pattern.
void WalkSide(const int32_t* from, int32_t dy, int32_t dx, int64_t dz, int32_t SpanRow::*column,
              int32_t SpanRow::*depth, SpanCursor& cursor) {
    const int32_t rows = int32_t(std::min<int64_t>(dy, cursor.end - cursor.row));
    const int32_t adx = dx < 0 ? -dx : dx;
    const int32_t negate = dx < 0 ? -1 : 0;  // offsets go left: -offset = (offset ^ -1) + 1
    // offset(k) = ceil(k |dx| / dy), kept as quotient and remainder.
    const int32_t step = adx / dy;
    const int32_t carry = adx % dy;
    int32_t quotient = 0;
    int32_t remainder = 0;
    int64_t z = from[2];
    SpanRow* row = cursor.row;
    for (int32_t k = 0; k < rows; ++k, ++row) {
        const int32_t offset = quotient + (remainder > 0 ? 1 : 0);
        row->*column = from[0] + ((offset ^ negate) - negate);
        row->*depth = int32_t(z);
        z += dz;
        quotient += step;
        remainder += carry;
        const int32_t wraps = -int32_t(remainder >= dy);  // all ones when it wraps
        quotient -= wraps;
        remainder -= dy & wraps;
    }
    cursor.row = row;
}

}  // namespace

void WalkEdge(const int32_t* from, const int32_t* to, int side, SpanCursor& cursor) {
    if (to[1] <= from[1]) {
        return;
    }
    const int64_t dy = int64_t(to[1]) - from[1];
    const int64_t dx = int64_t(to[0]) - from[0];
    if (dy <= kShortEdge && dx <= kShortEdge && dx >= -kShortEdge) {
        const int64_t depthChange = int64_t(to[2]) - from[2];
        const int64_t dz = depthChange >= INT32_MIN && depthChange <= INT32_MAX
                               ? int64_t(int32_t(depthChange) / int32_t(dy))
                               : depthChange / dy;
        if (side == kLeftSide) {
            WalkSide(from, int32_t(dy), int32_t(dx), dz, &SpanRow::leftColumn, &SpanRow::leftDepth,
                     cursor);
        } else {
            WalkSide(from, int32_t(dy), int32_t(dx), dz, &SpanRow::rightColumn,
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
