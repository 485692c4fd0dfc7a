// Pipeline stages of a rasterizer build between the modelview transform and
// the drawers: orientation, near clipping (with per-corner lighting),
// projection and frame clipping with the conversion to integers. Included
// by the three build units.
#include "FixedPoint.h"
#include "RasterizerBuild.h"

namespace {

// Appends one corner (and its colour) unless the polygon is full.
void AppendCorner(ClipPolygon& out, float x, float y, float depth, const int32_t* colour) {
    if (out.count >= kMaxPolygonCorners) {
        return;
    }
    float* c = out.corner[out.count];
    c[0] = x;
    c[1] = y;
    c[2] = depth;
    for (int i = 0; i < 3; ++i) {
        out.colour[out.count][i] = colour != nullptr ? colour[i] : 0;
    }
    ++out.count;
}

// The difference is taken in 64 bits: corners cut at no number (a NaN or
// infinite corner) carry colour 0x80000000 into the next stage, and any pair
// of 32-bit colours must give the float difference that fits.
int32_t InterpolateNear(int32_t from, int32_t to, float t) {
    const int64_t difference = int64_t(to) - from;
    return TruncToInt32(static_cast<float>(from) + t * static_cast<float>(difference));
}

void InterpolateColour(const int32_t* from, const int32_t* to, float t, int32_t* out) {
    for (int i = 0; i < 3; ++i) {
        out[i] = InterpolateNear(from[i], to[i], t);
    }
}

// Where the edge between corners p and c of a polygon crosses coordinate
// `edge` along `axis` (0 x, 1 y). The crossing is measured from the end with
// the smaller coordinate, so an edge shared by two polygons is cut
// identically whichever way it runs.
struct EdgeCrossing {
    const float* start;
    const float* end;
    float t;  // from start to end
    int32_t colour[3];
};

EdgeCrossing CrossEdge(const ClipPolygon& in, int p, int c, int axis, float edge) {
    const int s = in.corner[c][axis] > in.corner[p][axis] ? p : c;
    const int e = s == p ? c : p;
    EdgeCrossing x;
    x.start = in.corner[s];
    x.end = in.corner[e];
    x.t = (edge - x.start[axis]) / (x.end[axis] - x.start[axis]);
    InterpolateColour(in.colour[s], in.colour[e], x.t, x.colour);
    return x;
}

// Sutherland-Hodgman of a triangle's eye positions against depth >= zNear.
// colours, when given, are the lit corner colours carried to the output.
void ClipTriangleNear(const BatchTriangle& triangle, float zNear, const int32_t (*colours)[3],
                      ClipPolygon& out) {
    out.count = 0;
    int p = 2;
    for (int c = 0; c < 3; ++c) {
        const BatchVertex& vp = *triangle.vertex[p];
        const BatchVertex& vc = *triangle.vertex[c];
        bool pInside = vp.eyeZ >= zNear;
        bool cInside = vc.eyeZ >= zNear;
        const int32_t* colourC = colours != nullptr ? colours[c] : nullptr;
        if (pInside != cInside) {
            float t = (zNear - vp.eyeZ) / (vc.eyeZ - vp.eyeZ);
            int32_t mixed[3] = {0, 0, 0};
            if (colours != nullptr) {
                InterpolateColour(colours[p], colours[c], t, mixed);
            }
            AppendCorner(out, vp.eyeX + t * (vc.eyeX - vp.eyeX), vp.eyeY + t * (vc.eyeY - vp.eyeY),
                         zNear, mixed);
        }
        if (cInside) {
            AppendCorner(out, vc.eyeX, vc.eyeY, vc.eyeZ, colourC);
        }
        p = c;
    }
}

// One frame-clip stage: keeps the side of `edge` along `axis` (0 x, 1 y)
// where coordinate >= edge (keepAbove) or <= edge.
void ClipStage(const ClipPolygon& in, int axis, float edge, bool keepAbove, ClipPolygon& out) {
    out.count = 0;
    if (in.count <= 0) {
        return;
    }
    const int other = 1 - axis;
    int p = in.count - 1;
    for (int c = 0; c < in.count; ++c) {
        const float* cp = in.corner[p];
        const float* cc = in.corner[c];
        bool pInside = keepAbove ? cp[axis] >= edge : cp[axis] <= edge;
        bool cInside = keepAbove ? cc[axis] >= edge : cc[axis] <= edge;
        if (pInside != cInside) {
            const EdgeCrossing x = CrossEdge(in, p, c, axis, edge);
            const float* cs = x.start;
            const float* ce = x.end;
            float point[3];
            point[axis] = edge;
            point[other] = cs[other] + x.t * (ce[other] - cs[other]);
            point[2] = cs[2] * ce[2] / (ce[2] + x.t * (cs[2] - ce[2]));
            AppendCorner(out, point[0], point[1], point[2], x.colour);
        }
        if (cInside) {
            AppendCorner(out, cc[0], cc[1], cc[2], in.colour[c]);
        }
        p = c;
    }
}

void AppendScreenCorner(ScreenPolygon& out, int32_t column, int32_t row, int32_t depth,
                        const int32_t* colour) {
    if (out.count >= kMaxPolygonCorners) {
        return;
    }
    int32_t* c = out.corner[out.count];
    c[0] = column;
    c[1] = row;
    c[2] = depth;
    for (int i = 0; i < 3; ++i) {
        out.colour[out.count][i] = colour[i];
    }
    ++out.count;
}

void AppendCopiedCorner(ScreenPolygon& out, const ClipPolygon& in, int i) {
    const float* c = in.corner[i];
    AppendScreenCorner(out, TruncToInt32(c[0]), TruncToInt32(c[1]), DepthValue(c[2]), in.colour[i]);
}

// The last frame stage: clips against y <= height when `clip` is set and
// writes the integer polygon. Result 1 when nothing is left.
int ClipTopStage(const ClipPolygon& in, float height, bool clip, ScreenPolygon& out) {
    out.count = 0;
    if (!clip) {
        for (int i = 0; i < in.count; ++i) {
            AppendCopiedCorner(out, in, i);
        }
        return out.count <= 0 ? 1 : 0;
    }
    const int32_t topRow = TruncToInt32(height + 0.5f);
    int p = in.count - 1;
    for (int c = 0; c < in.count; ++c) {
        const float* cp = in.corner[p];
        const float* cc = in.corner[c];
        bool pInside = cp[1] <= height;
        bool cInside = cc[1] <= height;
        if (pInside != cInside) {
            const EdgeCrossing x = CrossEdge(in, p, c, 1, height);
            const float* cs = x.start;
            const float* ce = x.end;
            float column = cs[0] + x.t * (ce[0] - cs[0]);
            double depthValue =
                kDepthScale * (ce[2] + x.t * (cs[2] - ce[2])) / (double(cs[2]) * double(ce[2]));
            AppendScreenCorner(out, TruncToInt32(column + 0.5f), topRow,
                               SaturateDepthValue(depthValue), x.colour);
        }
        if (cInside) {
            AppendCopiedCorner(out, in, c);
        }
        p = c;
    }
    return out.count <= 0 ? 1 : 0;
}

}  // namespace

template <int Path>
int RasterizerBuild<Path>::IsFrontFacing(const BatchTriangle& triangle) const {
    const BatchVertex& a = *triangle.vertex[0];
    const BatchVertex& b = *triangle.vertex[1];
    const BatchVertex& c = *triangle.vertex[2];
    if (perspective_) {
        // P2 . (P0 x P1), the first two cross components rounded to single precision.
        float crossX = a.eyeY * b.eyeZ - a.eyeZ * b.eyeY;
        float crossY = a.eyeZ * b.eyeX - a.eyeX * b.eyeZ;
        double crossZ = double(a.eyeX) * b.eyeY - double(a.eyeY) * b.eyeX;
        double det = double(c.eyeX) * crossX + double(c.eyeY) * crossY + double(c.eyeZ) * crossZ;
        return det >= 0.0 ? 1 : 0;
    }
    double area = double(a.eyeX) * b.eyeY - double(a.eyeY) * b.eyeX +
                  (double(b.eyeX) - a.eyeX) * c.eyeY + (double(a.eyeY) - b.eyeY) * c.eyeX;
    return area >= 0.0 ? 1 : 0;
}

template <int Path>
int RasterizerBuild<Path>::ClipNear(const BatchTriangle& triangle, ClipPolygon& out) const {
    ClipTriangleNear(triangle, near_, nullptr, out);
    return out.count <= 0 ? 1 : 0;
}

template <int Path>
int RasterizerBuild<Path>::LightAndClipNear(const BatchTriangle& triangle, ClipPolygon& out) const {
    int32_t colours[3][3];
    for (int k = 0; k < 3; ++k) {
        const BatchVertex& v = *triangle.vertex[k];
        int32_t normal[3] = {TruncToInt32(65536.0f * v.enx), TruncToInt32(65536.0f * v.eny),
                             TruncToInt32(65536.0f * v.enz)};
        const uint8_t* copy = VisibleSide(triangle, normal);
        LightVertex(normal, &v.eyeX, copy, colours[k]);
    }
    ClipTriangleNear(triangle, near_, colours, out);
    return out.count <= 0 ? 1 : 0;
}

template <int Path>
void RasterizerBuild<Path>::Project(ClipPolygon& polygon) const {
    for (int i = 0; i < polygon.count; ++i) {
        float* c = polygon.corner[i];
        if (perspective_) {
            float f = scale_ / c[2];
            c[0] = centreColumnF_ + f * c[0];
            c[1] = centreRowF_ + yFactor_ * (f * c[1]);
        } else {
            c[0] = centreColumnF_ + scale_ * c[0];
            c[1] = centreRowF_ + yFactor_ * c[1] * scale_;
        }
    }
}

template <int Path>
int RasterizerBuild<Path>::ClipScreen(const ClipPolygon& polygon, ScreenPolygon& out) const {
    out.count = 0;
    if (polygon.count <= 0) {
        return 1;
    }
    bool left = false, right = false, bottom = false, top = false;
    for (int i = 0; i < polygon.count; ++i) {
        left = left || polygon.corner[i][0] < leftF_;
        right = right || polygon.corner[i][0] > rightF_;
        bottom = bottom || polygon.corner[i][1] < bottomF_;
        top = top || polygon.corner[i][1] > topF_;
    }
    ClipPolygon scratch[2];
    const ClipPolygon* current = &polygon;
    int next = 0;
    const struct {
        bool run;
        int axis;
        float edge;
        bool keepAbove;
    } stages[3] = {
        {left, 0, leftF_, true}, {right, 0, rightF_, false}, {bottom, 1, bottomF_, true}};
    for (const auto& stage : stages) {
        if (!stage.run) {
            continue;
        }
        ClipStage(*current, stage.axis, stage.edge, stage.keepAbove, scratch[next]);
        current = &scratch[next];
        next = 1 - next;
        if (current->count <= 0) {
            return 1;
        }
    }
    return ClipTopStage(*current, topF_, top, out);
}

template <int Path>
int RasterizerBuild<Path>::ClipScreenShaded(const ClipPolygon& polygon, ScreenPolygon& out) const {
    // The stages carry the colours in every case; the flat path ignores them.
    return ClipScreen(polygon, out);
}

template <int Path>
bool RasterizerBuild<Path>::ProjectUnclipped(const BatchTriangle& triangle,
                                             ScreenPolygon& out) const {
    for (int k = 0; k < 3; ++k) {
        const BatchVertex& v = *triangle.vertex[k];
        if (!(v.eyeZ >= near_)) {
            return false;
        }
        // Project's arithmetic, in its order.
        float column, row;
        if (perspective_) {
            const float f = scale_ / v.eyeZ;
            column = centreColumnF_ + f * v.eyeX;
            row = centreRowF_ + yFactor_ * (f * v.eyeY);
        } else {
            column = centreColumnF_ + scale_ * v.eyeX;
            row = centreRowF_ + yFactor_ * v.eyeY * scale_;
        }
        if (column < leftF_ || column > rightF_ || row < bottomF_ || row > topF_) {
            return false;
        }
        int32_t* c = out.corner[k];
        c[0] = TruncToInt32(column);
        c[1] = TruncToInt32(row);
        c[2] = DepthValue(v.eyeZ);
        out.colour[k][0] = 0;
        out.colour[k][1] = 0;
        out.colour[k][2] = 0;
    }
    out.count = 3;
    return true;
}
