// Polygon traversal and the flat and Gouraud drawers of a rasterizer build.
// Included by the three build units.
#include <algorithm>

#include "FixedPoint.h"
#include "FrameEdge.h"
#include "RasterizerBuild.h"

template <int Path>
bool RasterizerBuild<Path>::TraversePolygon(const ScreenPolygon& polygon, bool withColours,
                                            SpanList& out) {
    // Nearly every polygon is a triangle that needed no clipping: its walk
    // is compiled for three corners.
    return polygon.count == 3 ? TraverseCorners<3>(polygon, withColours, out)
                              : TraverseCorners<0>(polygon, withColours, out);
}

template <int Path>
template <int Corners>
bool RasterizerBuild<Path>::TraverseCorners(const ScreenPolygon& polygon, bool withColours,
                                            SpanList& out) {
    const int n = Corners != 0 ? Corners : polygon.count;
    if (n < 3 || n > kMaxPolygonCorners) {
        return false;
    }
    const auto& p = polygon.corner;
    for (int i = 0; i < n; ++i) {
        if (p[i][0] < 0 || p[i][0] > width_ || p[i][1] < 0 || p[i][1] > height_) {
            return false;
        }
    }
    int top = 0;
    int bottom = 0;
    for (int i = 1; i < n; ++i) {
        if (p[i][1] < p[top][1]) {
            top = i;
        } else if (p[i][1] > p[bottom][1]) {
            bottom = i;
        }
    }
    const int32_t topRow = p[top][1];
    if (topRow == p[bottom][1]) {
        return false;
    }
    auto next = [n](int i) { return i + 1 == n ? 0 : i + 1; };
    auto previous = [n](int i) { return i == 0 ? n - 1 : i - 1; };
    int a = top;
    while (p[next(a)][1] == topRow) {
        a = next(a);
    }
    int b = top;
    while (p[previous(b)][1] == topRow) {
        b = previous(b);
    }
    int direction = -1;
    if (p[b][0] > p[a][0]) {
        std::swap(a, b);
        direction = 1;
    } else if (p[b][0] == p[a][0]) {
        int bp = previous(b);
        int an = next(a);
        int64_t cross = (int64_t(p[bp][1]) - p[b][1]) * (int64_t(p[an][0]) - p[b][0]) -
                        (int64_t(p[bp][0]) - p[b][0]) * (int64_t(p[an][1]) - p[b][1]);
        if (cross < 0) {
            std::swap(a, b);
            direction = 1;
        }
    }
    SpanRow* rows = spanBuffer_.data();
    SpanRow* end = rows + spanBuffer_.size();
    // The right chain steps forward when direction is -1, the left chain the other way.
    const int chainStep[2] = {direction == -1 ? 1 : -1, direction == -1 ? -1 : 1};
    const int chainStart[2] = {a, b};
    for (int side = kRightSide; side <= kLeftSide; ++side) {
        SpanCursor cursor{rows, end};
        int i = chainStart[side];
        for (int steps = 0; i != bottom && steps < n; ++steps) {
            int j = chainStep[side] == 1 ? next(i) : previous(i);
            if (withColours) {
                WalkEdgeColour(p[i][1], p[j][1], polygon.colour[i], polygon.colour[j], side,
                               cursor);
            }
            side == kLeftSide ? WalkEdgeOnSide<kLeftSide>(p[i], p[j], cursor)
                              : WalkEdgeOnSide<kRightSide>(p[i], p[j], cursor);
            i = j;
        }
    }
    out.rowCount = p[bottom][1] - topRow;
    out.firstRow = topRow;
    out.rows = rows;
    return true;
}

namespace {

// The two ends of a span row in drawing order, clamped to the frame; false
// when the row has no pixel to draw.
struct SpanEnds {
    int32_t xa, xb, za, zb;
    const int32_t* ca;
    const int32_t* cb;
};

bool OrderAndClampSpan(const SpanRow& row, int32_t width, SpanEnds& e) {
    e = {row.leftColumn, row.rightColumn, row.leftDepth,
         row.rightDepth, row.leftColour,  row.rightColour};
    if (e.xa > e.xb) {
        std::swap(e.xa, e.xb);
        std::swap(e.za, e.zb);
        std::swap(e.ca, e.cb);
    }
    if ((e.xa >= width && e.xb >= width) || (e.xa < 0 && e.xb < 0)) {
        return false;
    }
    e.xa = std::max(e.xa, 0);
    e.xb = std::min(e.xb, width);
    return e.xb - e.xa > 0;
}

}  // namespace

template <int Path>
void RasterizerBuild<Path>::DrawFlatTriangle(const ScreenPolygon& polygon,
                                             const BatchTriangle& triangle) {
    SpanList spans;
    if (!CanDraw() || !TraversePolygon(polygon, false, spans)) {
        return;
    }
    int32_t normal[3];
    FaceNormal(triangle, normal);
    const uint8_t* copy = VisibleSide(triangle, normal);
    uint8_t lit[4] = {copy[0], copy[1], copy[2], 0};
    if (lighting_) {
        const float* eye = triangle.vertex[0] != nullptr ? &triangle.vertex[0]->eyeX : nullptr;
        LightFace(normal, eye, copy, lit);
    }
    uint32_t colour = uint32_t(lit[0]) | uint32_t(lit[1]) << 8 | uint32_t(lit[2]) << 16;
    if (depthTest_) {
        FillFlatSpansZ(spans, colour);
    } else {
        FillFlatSpans(spans, colour);
    }
}

template <int Path>
void RasterizerBuild<Path>::FillFlatSpansZ(const SpanList& spans, uint32_t colour) {
    const uint32_t value = colour & 0x00FFFFFF;
    for (int32_t k = 0; k < spans.rowCount; ++k) {
        int32_t r = spans.firstRow + k;
        SpanEnds e;
        if (r < 0 || r >= height_ || !OrderAndClampSpan(spans.rows[k], width_, e)) {
            continue;
        }
        int32_t n = e.xb - e.xa;
        int32_t dz = DivideToInt32(int64_t(e.zb) - e.za, int64_t(n) + 1);
        int64_t z = e.za;
        uint32_t* pixel = PixelRow(r) + e.xa;
        int32_t* depth = DepthRow(r) + e.xa;
        for (int32_t i = 0; i < n; ++i, z += dz) {
            if (depth[i] < z) {
                depth[i] = static_cast<int32_t>(z);
                pixel[i] = value;
            }
        }
    }
}

template <int Path>
void RasterizerBuild<Path>::FillFlatSpans(const SpanList& spans, uint32_t colour) {
    const uint32_t value = colour & 0x00FFFFFF;
    for (int32_t k = 0; k < spans.rowCount; ++k) {
        int32_t r = spans.firstRow + k;
        SpanEnds e;
        if (r < 0 || r >= height_ || !OrderAndClampSpan(spans.rows[k], width_, e)) {
            continue;
        }
        uint32_t* pixel = PixelRow(r) + e.xa;
        std::fill(pixel, pixel + (e.xb - e.xa), value);
    }
}

template <int Path>
void RasterizerBuild<Path>::DrawGouraudTriangle(const ScreenPolygon& polygon,
                                                const BatchTriangle&) {
    SpanList spans;
    if (!CanDraw() || !TraversePolygon(polygon, true, spans)) {
        return;
    }
    FillGouraudSpans(spans);
}

template <int Path>
void RasterizerBuild<Path>::FillGouraudSpans(const SpanList& spans) {
    for (int32_t k = 0; k < spans.rowCount; ++k) {
        int32_t r = spans.firstRow + k;
        SpanEnds e;
        if (r < 0 || r >= height_ || !OrderAndClampSpan(spans.rows[k], width_, e)) {
            continue;
        }
        int32_t n = e.xb - e.xa;
        int32_t dz = DivideToInt32(int64_t(e.zb) - e.za, int64_t(n) + 1);
        int64_t z = e.za;
        int64_t c[3], dc[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = e.ca[i];
            dc[i] = (int64_t(e.cb[i]) - e.ca[i]) / n;
        }
        uint32_t* pixel = PixelRow(r) + e.xa;
        int32_t* depth = DepthRow(r) + e.xa;
        for (int32_t i = 0; i < n; ++i) {
            if (depth[i] < z) {
                depth[i] = static_cast<int32_t>(z);
                uint32_t red = uint32_t(c[0] >> 16) & 0xFF;
                uint32_t green = uint32_t(c[1] >> 16) & 0xFF;
                uint32_t blue = uint32_t(c[2] >> 16) & 0xFF;
                pixel[i] = (pixel[i] & 0xFF000000) | red << 16 | green << 8 | blue;
            }
            z += dz;
            for (int j = 0; j < 3; ++j) {
                c[j] += dc[j];
            }
        }
    }
}
