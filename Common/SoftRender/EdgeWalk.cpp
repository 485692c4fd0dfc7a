/*
 * Fills one side of consecutive span rows by stepping along a polygon edge, with depth and colour
 * linear in the row number. WalkEdge hands edges that fit the frame to the table-driven walk and
 * steps wider ones with an integer remainder. It advances the cursor and WalkEdgeColour does not,
 * so colours for the same rows need the cursor as it stood before WalkEdge.
 */
#include <algorithm>

#include "FixedPoint.h"
#include "FrameDivision.h"
#include "FrameEdge.h"
#include "RasterTypes.h"

void WalkEdge(const int32_t* from, const int32_t* to, int side, SpanCursor& cursor) {
    if (to[1] <= from[1]) {
        return;
    }
    if (IsFrameEdge(from, to)) {
        side == kLeftSide ? WalkFrameEdge<kLeftSide>(from, to, cursor)
                          : WalkFrameEdge<kRightSide>(from, to, cursor);
        return;
    }
    const int64_t dy = int64_t(to[1]) - from[1];
    const int64_t dx = int64_t(to[0]) - from[0];
    const int64_t dz = (int64_t(to[2]) - from[2]) / dy;
    int64_t adx = dx < 0 ? -dx : dx;
    // offset(k) = ceil(k |dx| / dy), kept as quotient and remainder.
    int64_t step = adx / dy;
    int64_t carry = adx % dy;
    int64_t quotient = 0;
    int64_t remainder = 0;
    for (int64_t k = 0; k < dy && cursor.row < cursor.end; ++k) {
        // A remainder rounds the offset up, away from from[0]: dx = 5 and dy = 3 give offsets 0,
        // 2, 4.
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
        // carry is below dy, so one subtraction always brings the remainder back under dy.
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
    // A local pointer leaves the caller's cursor in place.
    SpanRow* row = cursor.row;
    for (int64_t k = 0; k < d && row < cursor.end; ++k, ++row) {
        int32_t* out = side == kLeftSide ? row->leftColour : row->rightColour;
        for (int i = 0; i < 3; ++i) {
            out[i] = ClampToInt32(fromColour[i] + k * dc[i]);
        }
    }
}
