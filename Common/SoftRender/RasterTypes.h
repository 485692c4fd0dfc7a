// Working records of the rasterizer: polygons between the pipeline stages,
// span rows, span lists and lights.
#pragma once

#include <cstdint>

constexpr int kMaxPolygonCorners = 10;  // a triangle cut by the near plane and four frame edges

// Corners are eye x, y, depth until projected, then frame x, y and depth.
// Colours are red, green, blue as 16.16 fractions of 255 (smooth shading).
struct ClipPolygon {
    int32_t count = 0;
    float corner[kMaxPolygonCorners][3];
    int32_t colour[kMaxPolygonCorners][3];
};

// Corners are frame column, row and depth value (kDepthScale / depth).
struct ScreenPolygon {
    int32_t count = 0;
    int32_t corner[kMaxPolygonCorners][3];
    int32_t colour[kMaxPolygonCorners][3];
};

// One frame row of the polygon being drawn.
struct SpanRow {
    int32_t leftColumn;
    int32_t rightColumn;
    int32_t leftDepth;
    int32_t rightDepth;
    int32_t leftColour[3];  // red, green, blue as 16.16 fractions of 255
    int32_t rightColour[3];
};

// The rows a drawer hands to its span filler: row k is frame row firstRow + k.
struct SpanList {
    int32_t rowCount;
    int32_t firstRow;
    SpanRow* rows;
};

// The frame rows a filler draws into, row 0 first, and the ray slopes of
// the frame's columns and rows.
struct SpanTarget {
    uint32_t* pixels;
    int32_t* depths;
    int32_t width, height;
    const int32_t* columnSlopes;
    const int32_t* rowSlopes;
};

// The inverse of the map from texture space to a triangle's plane, rows
// C, D, E in 16.16, and the texel addressing of the triangle's texture.
// The offsets are corner 1's whole texel as 16.16 texel positions. Not
// usable for a triangle without corners or texture.
struct TextureMapping {
    int32_t c[3], d[3], e[3];
    uint32_t sOffset, tOffset;
    int32_t lw, lh;
    uint32_t columnMask, rowMask;
    const uint32_t* texels;
    bool usable;
};

// A span-row cursor: the next row to write and the end of the buffer, so a
// malformed chain of edges can never write past it.
struct SpanCursor {
    SpanRow* row;
    SpanRow* end;
};

// One directional light, colours as 16.16 fractions of 255.
struct RasterLight {
    int32_t on;
    int32_t ambientRed, ambientGreen, ambientBlue;
    int32_t diffuseRed, diffuseGreen, diffuseBlue;
    uint8_t specular[4];   // blue, green, red, spare
    float specularSwitch;  // 0.0 selects the full highlight
    float directionX, directionY, directionZ;
    float w;
};

// Side argument of the edge walkers.
constexpr int kRightSide = 0;
constexpr int kLeftSide = 1;

// Writes the columns and depth values of the rows from `from` down to (not
// including) `to` into the left (side 1) or right (side 0) fields of the span
// rows at the cursor, advancing it one row per row. Corners are column, row,
// depth value. Edges that do not run downward add nothing.
void WalkEdge(const int32_t* from, const int32_t* to, int side, SpanCursor& cursor);

// Writes the colours of rows fromRow .. toRow - 1 into the span rows from the
// cursor on, without advancing it.
void WalkEdgeColour(int32_t fromRow, int32_t toRow, const int32_t* fromColour,
                    const int32_t* toColour, int side, const SpanCursor& cursor);
