// The rasterizer inside every software device: projection constants, row
// tables, z-buffer, span buffer, ray-slope tables, the eight lights, the
// pipeline stages after the modelview transform and the triangle drawers.
//
// One source serves the three processor-path builds: RasterizerBuild<path> is
// instantiated once per path in its own unit (Rasterizer.cpp,
// RasterizerP3.cpp, RasterizerP4.cpp). All three give the same results; the
// P4 build blends two pixels per step with packed 16-bit arithmetic.
#pragma once

#include <cstdint>
#include <vector>

#include "CpuPath.h"
#include "RasterTypes.h"
#include "SoftDeviceTypes.h"

constexpr int32_t kMaxFrameSide = 8192;  // widest and tallest frame the renderer draws
constexpr int32_t kSpecularTableSize = 65537;
constexpr float kSpecularExponent = 10.0f;
constexpr int32_t kTextureRunLength = 32;  // pixels between exact texture evaluations

// The unit face normal of a triangle's eye positions in 16.16; (0, 0, 65536)
// for a degenerate triangle. Counter-clockwise corners give +depth.
void FaceNormal(const BatchTriangle& triangle, int32_t* out);

// The side of a triangle the viewer sees: a back face shows its back colour
// and is lit from behind. Reverses the 16.16 normal of a back face and
// returns the colour of the visible side.
inline const uint8_t* VisibleSide(const BatchTriangle& triangle, int32_t* normal) {
    if (!triangle.backFacing) {
        return triangle.colour;
    }
    for (int i = 0; i < 3; ++i) {
        normal[i] = -normal[i];
    }
    return triangle.backColour;
}

template <int Path>
class RasterizerBuild {
public:
    RasterizerBuild();
    RasterizerBuild(const RasterizerBuild&) = delete;
    RasterizerBuild& operator=(const RasterizerBuild&) = delete;
    virtual ~RasterizerBuild();

    // Set-up from the device's viewport and projection volume: y0 = -top,
    // y1 = -bottom, x0 = left, x1 = right.
    void SetViewport(int perspective, int width, int height, float y0, float y1, float x0, float x1,
                     float zNear, float zFar, uint32_t* frameBuffer);
    // A new drawing target of the current size.
    void SetFrameBuffer(uint32_t* frameBuffer) { frameBuffer_ = frameBuffer; }
    void ClearZBuffer();
    void SetDepthTest(int on) { depthTest_ = on; }
    void SetLighting(int on) { lighting_ = on; }

    // Lights 0 to 7; another index makes each a no-op.
    static int IsValidLightIndex(int index) { return index >= 0 && index < kMaxLights; }
    void SetLightDefaults();
    void EnableLight(int index, int on);
    void SetLightAmbient(int index, int r, int g, int b);
    void SetLightDiffuse(int index, int r, int g, int b);
    void SetLightSpecular(int index, int r, int g, int b);
    void SetLightDirection(int index, float x, float y, float z, float w);
    void BuildSpecularTable(float exponent);
    // normal: 16.16; colour: bytes blue, green, red; out: red, green, blue
    // as 16.16 fractions of 255. The eye position is not used.
    void LightVertex(const int32_t* normal, const float* eye, const uint8_t* colour,
                     int32_t* out) const;
    // LightVertex shifted back to bytes blue, green, red; out[3] is left alone.
    void LightFace(const int32_t* normal, const float* eye, const uint8_t* colour,
                   uint8_t* out) const;

    // Pipeline stages after the modelview transform. The int results are 1
    // when nothing is left to draw.
    int IsFrontFacing(const BatchTriangle& triangle) const;
    int ClipNear(const BatchTriangle& triangle, ClipPolygon& out) const;
    int LightAndClipNear(const BatchTriangle& triangle, ClipPolygon& out) const;
    void Project(ClipPolygon& polygon) const;
    int ClipScreen(const ClipPolygon& polygon, ScreenPolygon& out) const;
    int ClipScreenShaded(const ClipPolygon& polygon, ScreenPolygon& out) const;
    // The three stages at once for a flat triangle that needs no clipping
    // (every corner at or beyond the near plane and inside the frame): the
    // same polygon as ClipNear, Project and ClipScreen give it. False, and
    // out unusable, for any other triangle.
    bool ProjectUnclipped(const BatchTriangle& triangle, ScreenPolygon& out) const;

    // Drawers and span fillers. Nothing is drawn while CanDraw() is false.
    void DrawFlatTriangle(const ScreenPolygon& polygon, const BatchTriangle& triangle);
    void DrawGouraudTriangle(const ScreenPolygon& polygon, const BatchTriangle& triangle);
    // mapping: the triangle's, from SetUpMappings; null sets it up here.
    void DrawTexturedTriangle(const ScreenPolygon& polygon, const BatchTriangle& triangle,
                              int mode, const TextureMapping* mapping = nullptr);
    // The texture mappings of count triangles, as DrawTexturedTriangle
    // would set each up.
    void SetUpMappings(const BatchTriangle* triangles, int32_t count,
                       TextureMapping* out) const;
    void FillFlatSpansZ(const SpanList& spans, uint32_t colour);
    void FillFlatSpans(const SpanList& spans, uint32_t colour);
    void FillGouraudSpans(const SpanList& spans);
    void TextureSpansOpaqueZ(const SpanList& spans, const BatchTriangle& triangle);
    void TextureSpansOpaque(const SpanList& spans, const BatchTriangle& triangle);
    void TextureSpansAlphaTestZ(const SpanList& spans, const BatchTriangle& triangle);
    void TextureSpansAlphaTest(const SpanList& spans, const BatchTriangle& triangle);
    void TextureSpansBlendZ(const SpanList& spans, const BatchTriangle& triangle);
    void TextureSpansBlend(const SpanList& spans, const BatchTriangle& triangle);

    // 1 when every table is present, a frame buffer is set and the projection
    // volume is usable (no zero extent, a positive near distance in perspective).
    bool CanDraw() const;
    // The row tables, the z-buffer and the span buffer of the current size
    // are allocated.
    bool HasSizeTables() const { return tablesReady_; }

    // Read access for the device, the tests and the benchmarks.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Perspective() const { return perspective_; }
    float Scale() const { return scale_; }
    int32_t CentreColumn() const { return centreColumn_; }
    int32_t CentreRow() const { return centreRow_; }
    float Near() const { return near_; }
    int32_t Lighting() const { return lighting_; }
    const RasterLight& Light(int index) const { return lights_[index]; }
    const int32_t* SpecularTable() const { return specularTable_.data(); }
    const int32_t* ZBuffer() const { return zBuffer_.data(); }
    const int32_t* ColumnSlopes() const { return columnSlopes_.data(); }
    const int32_t* RowSlopes() const { return rowSlopes_.data(); }

private:
    void SetProjection(int perspective, int width, int height, float y0, float y1, float x0,
                       float x1, float zNear, float zFar);
    // The slope tables of the frame size; false (and both empty) when an
    // allocation fails.
    bool AllocNdcTables();
    // The slopes of the current projection; all 0 while it is unusable.
    void FillNdcTables();
    bool BuildRowTables();
    bool AllocZBuffer();
    bool AllocSpanBuffer();
    void ReleaseSizeTables();

    // Walks the polygon's two chains into the span buffer; false when there
    // are no rows to draw. Corners outside the frame are refused, so no
    // filler can address memory outside it.
    bool TraversePolygon(const ScreenPolygon& polygon, bool withColours, SpanList& out);
    // TraversePolygon for polygons of Corners corners (0: polygon.count).
    template <int Corners>
    bool TraverseCorners(const ScreenPolygon& polygon, bool withColours, SpanList& out);
    uint32_t* PixelRow(int32_t row) const {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(frameBuffer_) +
                                           rowByteOffsets_[row]);
    }
    int32_t* DepthRow(int32_t row) { return zBuffer_.data() + rowPixelOffsets_[row]; }
    SpanTarget Target() {
        return {frameBuffer_, zBuffer_.data(), width_, height_, columnSlopes_.data(),
                rowSlopes_.data()};
    }

    template <int Mode, bool WithZ>
    void TextureSpans(const SpanList& spans, const BatchTriangle& triangle);

    float yFactor_ = 1.0f;
    int32_t perspective_ = 0;
    float scale_ = 0.0f;
    int32_t centreColumn_ = 0, centreRow_ = 0;
    int32_t rightI_ = 0, leftI_ = 0, topI_ = 0, bottomI_ = 0;
    float centreColumnF_ = 0.0f, centreRowF_ = 0.0f;
    float rightF_ = 0.0f, leftF_ = 0.0f, topF_ = 0.0f, bottomF_ = 0.0f;
    float near_ = 0.0f;
    float far_ = 0.0f;
    uint32_t* frameBuffer_ = nullptr;
    std::vector<int32_t> rowByteOffsets_;
    std::vector<int32_t> rowPixelOffsets_;
    int32_t pitch_ = 0;
    int32_t depthTest_ = 0;
    std::vector<int32_t> zBuffer_;
    int32_t zBufferWidth_ = 0, zBufferHeight_ = 0;
    int32_t lighting_ = 0;
    RasterLight lights_[kMaxLights];
    std::vector<int32_t> specularTable_;
    int32_t width_ = -1, height_ = -1;
    std::vector<SpanRow> spanBuffer_;
    std::vector<int32_t> columnSlopes_;
    std::vector<int32_t> rowSlopes_;
    bool projectionUsable_ = false;
    bool tablesReady_ = false;
};

using Rasterizer = RasterizerBuild<CPU_PATH_GENERIC>;
using RasterizerP3 = RasterizerBuild<CPU_PATH_P3>;
using RasterizerP4 = RasterizerBuild<CPU_PATH_P4>;

extern template class RasterizerBuild<CPU_PATH_GENERIC>;
extern template class RasterizerBuild<CPU_PATH_P3>;
extern template class RasterizerBuild<CPU_PATH_P4>;
