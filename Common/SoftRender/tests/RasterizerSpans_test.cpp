/*
 * Checks how a Rasterizer turns screen polygons into pixels, from single edge walks through flat
 * and Gouraud fills to the viewport setup. The edge tests write into a SpanRow buffer through a
 * SpanCursor, which carries the write position from row to row. The fill tests pair a
 * ScreenPolygon for the shape with a BatchTriangle for the flat colour, draw them into a Frame and
 * read pixels and depths back. Expected values are exact integers, so a change in rounding or in
 * the order of scaling and truncating fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "FixedPoint.h"
#include "RasterizerBuild.h"

namespace {

// A rasterizer over an owned frame of width x height, z-buffer cleared.
struct Frame {
    // The rasterizer goes on drawing into the address it gets here, so pixels must not be resized
    // or swapped for other storage while raster is in use.
    Frame(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {
        raster.SetViewport(0, w, h, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 10.0f, pixels.data());
        // Depths start at 0 and a larger value wins, so a polygon with depth values above 0 draws
        // on its first touch.
        raster.ClearZBuffer();
    }
    uint32_t At(int column, int row) const { return pixels[size_t(row) * width + column]; }
    int32_t DepthAt(int column, int row) const {
        return raster.ZBuffer()[size_t(row) * width + column];
    }
    // One character per pixel, rows in buffer order: '#' where the low 24
    // bits are set, '.' elsewhere.
    std::vector<std::string> Picture() const {
        // Only the colour bytes count: a pixel still at a fill of 0xAB000000 prints as '.', and so
        // does one drawn in black.
        std::vector<std::string> rows;
        for (int r = 0; r < height; ++r) {
            std::string line;
            for (int c = 0; c < width; ++c) {
                line += (At(c, r) & 0xFFFFFF) ? '#' : '.';
            }
            rows.push_back(line);
        }
        return rows;
    }

    int width, height;
    std::vector<uint32_t> pixels;
    Rasterizer raster;
};

// Each corner is column, row and depth value, already in screen units, so the fills are tested
// without projection or clipping. Nothing checks the number of corners here; callers stay within
// kMaxPolygonCorners.
ScreenPolygon Polygon(std::initializer_list<std::array<int32_t, 3>> corners) {
    ScreenPolygon p;
    p.count = 0;
    for (const auto& c : corners) {
        for (int i = 0; i < 3; ++i) {
            p.corner[p.count][i] = c[i];
            // Black at each corner; the Gouraud test overwrites these, while flat fills take their
            // colour from the BatchTriangle.
            p.colour[p.count][i] = 0;
        }
        ++p.count;
    }
    return p;
}

// A front-facing triangle in the plane of depth 5 with the given colour.
struct Triangle {
    explicit Triangle(uint8_t red = 255, uint8_t green = 255, uint8_t blue = 255) {
        const float eye[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (int i = 0; i < 3; ++i) {
            v[i].eyeX = eye[i][0];
            v[i].eyeY = eye[i][1];
            v[i].eyeZ = 5.0f;
            // The triangle refers to its corners by address, so the object must stay where it was
            // built: a memberwise copy would still point at the corners of the original.
            t.vertex[i] = &v[i];
        }
        // Stored blue first, the reverse of the constructor's arguments. Front and back get the
        // same colour, so an expected pixel does not depend on which side the fill picks.
        t.colour[0] = t.backColour[0] = blue;
        t.colour[1] = t.backColour[1] = green;
        t.colour[2] = t.backColour[2] = red;
    }
    BatchVertex v[3];
    BatchTriangle t;
};

// Walks one edge on the left side and returns the column of each row the cursor moved over, so the
// length of the result is also the number of rows walked.
std::vector<int32_t> WalkColumns(std::array<int32_t, 3> from, std::array<int32_t, 3> to,
                                 int rows = 16) {
    // The -99 is outside the expected columns, so a row that the walk passes without writing is
    // visible in the result.
    std::vector<SpanRow> buffer(rows, SpanRow{-99, -99, 0, 0, {}, {}});
    SpanCursor cursor{buffer.data(), buffer.data() + buffer.size()};
    WalkEdge(from.data(), to.data(), kLeftSide, cursor);
    std::vector<int32_t> columns;
    for (const SpanRow* r = buffer.data(); r < cursor.row; ++r) {
        columns.push_back(r->leftColumn);
    }
    return columns;
}

}  // namespace

TEST(WalkEdge, ColumnSequencesRoundAwayFromTheStartCorner) {
    struct Case {
        std::array<int32_t, 3> from, to;
        std::vector<int32_t> columns;
    };
    // Worked out: 20 columns over 6 rows is 3.33 per row, so 3.33 becomes 4 and 6.67 becomes 7.
    // Leftwards, 10 columns over 4 rows is -2.5, so 7.5 becomes 7 and 2.5 becomes 2. The end row
    // itself gets no entry, which lets the next edge start there without writing it twice.
    const Case cases[] = {
        {{0, 0, 0}, {20, 6, 0}, {0, 4, 7, 10, 14, 17}},
        {{10, 0, 0}, {0, 4, 0}, {10, 7, 5, 2}},
        {{0, 0, 0}, {1, 5, 0}, {0, 1, 1, 1, 1}},  // steep
        {{3, 2, 0}, {3, 5, 0}, {3, 3, 3}},        // vertical
        {{0, 3, 0}, {9, 3, 0}, {}},               // horizontal
        {{0, 5, 0}, {4, 1, 0}, {}},               // upward
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WalkColumns(c.from, c.to), c.columns);
    }
    EXPECT_EQ(WalkColumns({0, 0, 0}, {20, 6, 0}, 2), (std::vector<int32_t>{0, 4}))
        << "the cursor stops at the end of the span buffer";
}

TEST(WalkEdge, DepthAndColourStepByTruncatedIncrements) {
    std::vector<SpanRow> rows(4);
    SpanCursor cursor{rows.data(), rows.data() + rows.size()};
    const int32_t from[3] = {0, 0, 100};
    const int32_t to[3] = {0, 3, 0};
    const int32_t c0[3] = {0, 0xFF0000, 10};
    const int32_t c1[3] = {0xFF0000, 0, 0};
    // The colour walk comes first because it leaves the cursor where it is, while WalkEdge moves
    // it past the rows written. In the other order the colours would start at row 3. The check for
    // rows.data() + 3 below relies on both facts.
    WalkEdgeColour(0, 3, c0, c1, kRightSide, cursor);
    WalkEdge(from, to, kRightSide, cursor);
    EXPECT_EQ(cursor.row, rows.data() + 3);
    EXPECT_EQ(rows[1].rightDepth, 67);  // dz = trunc(-100 / 3) = -33
    EXPECT_EQ(rows[2].rightDepth, 34);
    EXPECT_EQ(rows[2].rightColour[0], 2 * 5570560);  // trunc(0xFF0000 / 3)
    EXPECT_EQ(rows[2].rightColour[1], 0xFF0000 - 2 * 5570560);
    // trunc(-10 / 3) = -3, so row 2 holds 4, where rounding down to -4 would give 2.
    EXPECT_EQ(rows[2].rightColour[2], 10 - 2 * 3);
}

TEST(FlatFill, TopRowAndLeftColumnAreDrawnBottomAndRightAreNot) {
    // Row r runs from column 0 to column 7 - r; column 8 and row 8 are not drawn.
    const std::vector<std::string> expected = {
        "########", "#######.", "######..", "#####...",
        "####....", "###.....", "##......", "#.......",
    };
    // Both windings and every starting corner fill the same pixels.
    const ScreenPolygon polygons[] = {
        Polygon({{0, 0, 1000}, {8, 0, 1000}, {0, 8, 1000}}),
        Polygon({{8, 0, 1000}, {0, 8, 1000}, {0, 0, 1000}}),
        Polygon({{0, 0, 1000}, {0, 8, 1000}, {8, 0, 1000}}),
        Polygon({{0, 8, 1000}, {8, 0, 1000}, {0, 0, 1000}}),
    };
    // Both settings are run because the filled shape has to be the same with and without the
    // z-buffer.
    for (bool depthTest : {false, true}) {
        for (const ScreenPolygon& p : polygons) {
            Frame f(8, 8);
            f.raster.SetDepthTest(depthTest);
            Triangle t;
            f.raster.DrawFlatTriangle(p, t.t);
            EXPECT_EQ(f.Picture(), expected);
        }
    }
}

TEST(FlatFill, DegenerateAndOutOfFramePolygonsDrawNothing) {
    // The whole polygon is refused, not trimmed: a corner at column 8 equals the width and is
    // allowed, but column 9 drops even the rows that lie inside the frame. INT32_MIN is what a NaN
    // becomes when converted to an integer on x86.
    const ScreenPolygon polygons[] = {
        Polygon({{0, 3, 1000}, {8, 3, 1000}, {4, 3, 1000}}),          // one row
        Polygon({{0, 0, 1000}, {8, 0, 1000}}),                        // two corners
        Polygon({{0, 0, 1000}, {9, 0, 1000}, {0, 8, 1000}}),          // past the frame
        Polygon({{0, 0, 1000}, {8, 0, 1000}, {INT32_MIN, 8, 1000}}),  // a NaN corner
    };
    ScreenPolygon overfull = Polygon({{0, 0, 1000}, {8, 0, 1000}, {0, 8, 1000}});
    // Only the count is raised; three corners are set. The fill has to reject the count before it
    // reads any corner beyond them.
    overfull.count = kMaxPolygonCorners + 1;
    for (const ScreenPolygon& p : {polygons[0], polygons[1], polygons[2], polygons[3], overfull}) {
        Frame f(8, 8);
        Triangle t;
        f.raster.DrawFlatTriangle(p, t.t);
        // Compares the whole frame, fourth bytes included, so a single stray pixel fails.
        EXPECT_EQ(f.pixels, std::vector<uint32_t>(64, 0));
    }
}

TEST(FlatFill, DepthTestKeepsTheFirstOfEqualDepthsAndSwitchesOffCleanly) {
    // The nonzero fourth byte makes it visible that a flat fill replaces all 32 bits.
    Frame f(8, 8, 0xAB000000);
    f.raster.SetDepthTest(1);
    Triangle red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    const ScreenPolygon square1 = Polygon({{0, 0, 500}, {8, 0, 500}, {8, 8, 500}});
    f.raster.DrawFlatTriangle(square1, red.t);
    f.raster.DrawFlatTriangle(square1, green.t);  // equal depth: the first stays
    EXPECT_EQ(f.At(6, 1), 0x00FF0000u) << "flat fills write 0 into the fourth byte";
    EXPECT_EQ(f.DepthAt(6, 1), 500);

    f.raster.SetDepthTest(0);
    // Covers the half of the frame below the diagonal, which the first two triangles did not
    // touch. Its depth there is therefore still the cleared 0, and would be 900 if this fill had
    // written it.
    const ScreenPolygon nearer = Polygon({{0, 0, 900}, {8, 8, 900}, {0, 8, 900}});
    f.raster.DrawFlatTriangle(nearer, blue.t);
    EXPECT_EQ(f.At(1, 6), 0x000000FFu);
    EXPECT_EQ(f.DepthAt(1, 6), 0) << "without the depth test the z-buffer is left alone";
}

TEST(FlatFill, DepthValuesStepAcrossTheRow) {
    Frame f(8, 8);
    f.raster.SetDepthTest(1);
    Triangle t;
    // The divisor is the row's width plus one: 700 / 8 = 87.5, truncated to 87. Column 6 therefore
    // holds 522, short of the 700 given at the right corner.
    f.raster.DrawFlatTriangle(Polygon({{0, 0, 0}, {7, 0, 700}, {7, 7, 700}}), t.t);
    // Row 0 runs from depth value 0 to 700 over 7 pixels: dz = trunc(700 / 8).
    EXPECT_EQ(f.DepthAt(0, 0), 0);
    EXPECT_EQ(f.At(0, 0), 0u) << "the first pixel's value 0 does not beat the cleared 0";
    EXPECT_EQ(f.DepthAt(1, 0), 87);
    EXPECT_EQ(f.DepthAt(6, 0), 6 * 87);
}

TEST(GouraudFill, InterpolatesColoursAlwaysTestsDepthAndKeepsTheFourthByte) {
    Frame f(8, 4, 0xAB000000);
    f.raster.SetDepthTest(0);  // Gouraud triangles test and write depth regardless
    // Four corners, because clipping can hand the fill more than a triangle; the colours belong to
    // the rectangle's corners in the same order.
    ScreenPolygon p = Polygon({{0, 0, 1000}, {8, 0, 1000}, {8, 4, 1000}, {0, 4, 1000}});
    // Red, green, blue in 16.16 fixed point, so 0xFF0000 is 255. This order is the reverse of the
    // one in BatchTriangle.
    const int32_t colours[4][3] = {
        {0, 0, 0}, {0xFF0000, 0, 0}, {0xFF0000, 0, 0x800000}, {0, 0, 0x800000}};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) {
            p.colour[i][c] = colours[i][c];
        }
    }
    Triangle t;
    f.raster.DrawGouraudTriangle(p, t.t);
    // Row 0: red steps by trunc(0xFF0000 / 8) = 0x1FE000 per pixel.
    EXPECT_EQ(f.At(0, 0), 0xAB000000u);
    // 4 x 0x1FE000 = 0x7F8000, whose whole part is 0x7F; the 0xAB of the fill stays in place.
    EXPECT_EQ(f.At(4, 0), 0xAB000000u | (uint32_t(4 * 0x1FE000) >> 16) << 16);
    // Blue changes down the edges only: 0x800000 over 4 rows is 0x200000 per row, so row 2 has
    // 0x400000, a blue of 0x40.
    EXPECT_EQ(f.At(7, 2) & 0xFF, uint32_t((2 * (0x800000 / 4)) >> 16));
    EXPECT_EQ(f.DepthAt(3, 3), 1000);

    Frame g(8, 4);
    ScreenPolygon empty = Polygon({{3, 0, 1000}, {3, 0, 1000}, {3, 4, 1000}});
    g.raster.DrawGouraudTriangle(empty, t.t);
    EXPECT_EQ(g.pixels, std::vector<uint32_t>(32, 0)) << "a row of zero width draws nothing";
}

TEST(RasterizerSetup, ProjectionConstantsAndSlopeTables) {
    Rasterizer r;
    std::vector<uint32_t> frame(320 * 240);
    // A perspective volume left -2, right 2, top 1.5, bottom -1.5, near 1.
    r.SetViewport(1, 320, 240, -1.5f, 1.5f, -2.0f, 2.0f, 1.0f, 100.0f, frame.data());
    EXPECT_EQ(r.Width(), 320);
    EXPECT_EQ(r.CentreColumn(), 160);
    EXPECT_EQ(r.CentreRow(), 120);
    // 320 columns over an extent of 4 units give 80 pixels per unit.
    EXPECT_EQ(r.Scale(), 80.0f);
    // Entry i holds (i + 1 - centre) / scale in 16.16, so the zero sits at 159, one before the
    // centre column. The tables reach index width and index height, one entry past the last pixel.
    EXPECT_EQ(r.ColumnSlopes()[159], 0);
    EXPECT_EQ(r.ColumnSlopes()[0], TruncToInt32(-159.0f / 80.0f * 65536.0f));
    EXPECT_EQ(r.ColumnSlopes()[320], TruncToInt32(161.0f / 80.0f * 65536.0f));
    EXPECT_EQ(r.RowSlopes()[240], TruncToInt32(121.0f / 80.0f * 65536.0f));
    EXPECT_TRUE(r.CanDraw());

    // An asymmetric parallel volume: centre row = trunc(top / (top - bottom) x height).
    r.SetViewport(0, 100, 50, -3.0f, 1.0f, -1.0f, 3.0f, 1.0f, 10.0f, frame.data());
    // Zero lies a quarter of the way from -1 to 3, so 100 / 4 = 25. From -3 to 1 it lies three
    // quarters along: 37.5, truncated to 37. The scale is 100 columns / 4 units; the rows would
    // give 12.5.
    EXPECT_EQ(r.CentreColumn(), 25);
    EXPECT_EQ(r.CentreRow(), 37);
    EXPECT_EQ(r.Scale(), 25.0f);
}

TEST(RasterizerSetup, RefusesToDrawWithoutAUsableVolumeOrFrame) {
    struct Case {
        const char* name;
        int perspective, width, height;
        float y0, y1, x0, x1, zNear;
        bool frame;
        bool canDraw;
    };
    // A near distance of 0 rules out only the perspective volume; the parallel one still draws.
    const Case cases[] = {
        {"usable", 1, 8, 8, -1, 1, -1, 1, 1, true, true},
        {"left = right", 0, 8, 8, -1, 1, 1, 1, 1, true, false},
        {"top = bottom", 1, 8, 8, 1, 1, -1, 1, 1, true, false},
        {"perspective near 0", 1, 8, 8, -1, 1, -1, 1, 0, true, false},
        {"parallel near 0", 0, 8, 8, -1, 1, -1, 1, 0, true, true},
        {"NaN extent", 0, 8, 8, -1, 1, NAN, 1, 1, true, false},
        {"zero width", 0, 0, 8, -1, 1, -1, 1, 1, true, false},
        {"over the cap", 0, 8193, 8, -1, 1, -1, 1, 1, true, false},
        {"no frame", 0, 8, 8, -1, 1, -1, 1, 1, false, false},
    };
    // Sized for the widest case, so the 8193 columns are refused for the cap and not for lack of
    // memory.
    std::vector<uint32_t> frame(8193 * 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(frame.begin(), frame.end(), 0);
        Rasterizer r;
        r.SetViewport(c.perspective, c.width, c.height, c.y0, c.y1, c.x0, c.x1, c.zNear, 10.0f,
                      c.frame ? frame.data() : nullptr);
        EXPECT_EQ(r.CanDraw(), c.canDraw);
        Triangle t;
        r.DrawFlatTriangle(Polygon({{0, 0, 1000}, {8, 0, 1000}, {0, 8, 1000}}), t.t);
        // The polygon covers pixel 0, so a draw that ignored the refusal would change it.
        if (!c.canDraw && c.frame) {
            EXPECT_EQ(frame[0], 0u);
        }
    }
}
