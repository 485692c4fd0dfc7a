#include "HeadMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "HeadShape.h"

namespace {

using namespace headshape;

// The face surface is a grid of rows (constant y) and columns. A column is a
// nominal x at the cheeks; at height y it lies at s * WidthFactor(y), so the
// outline follows the jaw and the forehead while features keep their columns.
// The lower face spaces its columns differently: the lip corners and cheeks
// move nearly rigidly, so their still neighbours must lie further away.
constexpr int kColumnCount = 25;
constexpr float kUpperColumns[kColumnCount] = {
    -7.5f, -6.5f, -5.6f, -4.9f, -4.4f, -3.8f, -3.2f, -2.6f, -2.0f, -1.6f, -1.2f, -0.55f, 0.0f,
    0.55f, 1.2f,  1.6f,  2.0f,  2.6f,  3.2f,  3.8f,  4.4f,  4.9f,  5.6f,  6.5f,  7.5f};
constexpr float kLowerColumns[kColumnCount] = {
    -7.5f, -6.8f, -6.2f, -5.6f, -4.9f, -4.0f, -3.4f, -2.6f, -2.0f, -1.6f, -1.2f, -0.55f, 0.0f,
    0.55f, 1.2f,  1.6f,  2.0f,  2.6f,  3.4f,  4.0f,  4.9f,  5.6f,  6.2f,  6.8f,  7.5f};
constexpr int kFirstUpperRow = 9;
constexpr float kRows[] = {kChinY,     11.5f,      12.8f,  kLowerLipY, kMouthY, kUpperLipY,
                           17.0f,      kNoseBottomY, kNoseTipY, 20.6f, kLowerLidY, kEyeY,
                           kUpperLidY, kCreaseY,   kBrowY, kForeheadY, kHairlineY, kTopY};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];
constexpr int kMouthRow = 4;
// Columns strictly between the inner lip corners carry two vertices on the
// mouth row: one for the upper lip, one for the lower, so the mouth can open.
constexpr int kFirstMouthColumn = 9;
constexpr int kMouthColumnCount = 7;

// Mouth interior, behind the lips.
constexpr float kCavityDepth = 2.2f;
constexpr float kCavityTopY = 16.4f;
constexpr float kCavityBottomY = 13.6f;
constexpr float kTeethColumns[] = {-1.9f, -0.95f, 0.0f, 0.95f, 1.9f};
constexpr int kTeethColumnCount = 5;
constexpr float kTeethInset = 0.5f;
constexpr float kTopTeethTopY = 16.2f;
constexpr float kTopTeethBottomY = 14.7f;
constexpr float kBottomTeethTopY = 15.3f;
constexpr float kBottomTeethBottomY = 13.8f;

// Coordinates are kept on exact binary fractions so that their decimal text
// reads back to the very same floats.
float QuantizePosition(float v) { return std::round(v * 1024.0f) / 1024.0f; }
float QuantizeTexCoord(float v) { return std::round(v * 4096.0f) / 4096.0f; }

[[noreturn]] void Fail(const char* what, float a, float b) {
    std::fprintf(stderr, "head mesh: %s (%g, %g)\n", what, a, b);
    std::abort();
}

const float* ColumnsOf(int row) { return row < kFirstUpperRow ? kLowerColumns : kUpperColumns; }

int ColumnOf(float s, int row) {
    const float* columns = ColumnsOf(row);
    for (int c = 0; c < kColumnCount; ++c) {
        if (std::fabs(columns[c] - s) < 1e-4f) {
            return c;
        }
    }
    Fail("no column", s, 0.0f);
}

int RowOf(float y) {
    for (int r = 0; r < kRowCount; ++r) {
        if (std::fabs(kRows[r] - y) < 1e-4f) {
            return r;
        }
    }
    Fail("no row", y, 0.0f);
}

bool IsMouthInterior(int c) {
    return c >= kFirstMouthColumn && c < kFirstMouthColumn + kMouthColumnCount;
}

// FAP-driven points of the face model's group table; their vertices may not
// be members of a region.
bool IsFapDrivenPoint(int32_t group, int32_t point) {
    int32_t slot = FeaturePointSlot(group, point);
    return slot >= 0 && FaceModelTables::kPointFlags[slot].fapDriven != 0;
}

class HeadBuilder {
public:
    HeadMesh Build();

private:
    int32_t AddVertex(float x, float y, float z);
    int32_t Grid(float s, float y) const {
        int r = RowOf(y);
        return r * kColumnCount + ColumnOf(s, r);
    }
    int32_t Lower(float s) const;
    int32_t CellCorner(int c, int r, bool cellAbove) const;
    void AddTriangle(int32_t a, int32_t b, int32_t c, int32_t slot);
    void AddFlatTriangle(int32_t a, int32_t b, int32_t c, float u, float v);
    void AddQuad(int32_t a, int32_t b, int32_t c, int32_t d, bool flip);

    void BuildVertices();
    void BuildFaceTriangles();
    void BuildCavityTriangles();
    void BuildTeethTriangles();
    void BindFeaturePoints();
    void BuildRegions();
    void BuildEyelids();

    void Bind(int32_t group, int32_t point, int32_t vertex);
    void AddMember(int region, int32_t vertex);
    // Members at columns s x side of the row at y.
    void AddRow(int region, float y, std::initializer_list<float> columns, float side = 1.0f);

    HeadMesh m_mesh;
    std::vector<bool> m_fapDriven;
    int32_t m_lowerBase = 0;
    int32_t m_cavityTopBase = 0;
    int32_t m_cavityBottomBase = 0;
    int32_t m_topTeethBase = 0;
    int32_t m_bottomTeethBase = 0;
    int32_t m_tongueBase = 0;
    int32_t m_pivot = 0;
};

int32_t HeadBuilder::AddVertex(float x, float y, float z) {
    HeadVertex v;
    v.x = QuantizePosition(x);
    v.y = QuantizePosition(y);
    v.z = QuantizePosition(z);
    m_mesh.vertices.push_back(v);
    return static_cast<int32_t>(m_mesh.vertices.size() - 1);
}

int32_t HeadBuilder::Lower(float s) const {
    return CellCorner(ColumnOf(s, kMouthRow), kMouthRow, false);
}

// The vertex at column c, row r as seen from a face cell above (cellAbove)
// or below that row; only the mouth interior tells the two apart.
int32_t HeadBuilder::CellCorner(int c, int r, bool cellAbove) const {
    if (r == kMouthRow && !cellAbove && IsMouthInterior(c)) {
        return m_lowerBase + (c - kFirstMouthColumn);
    }
    return r * kColumnCount + c;
}

void HeadBuilder::BuildVertices() {
    for (int r = 0; r < kRowCount; ++r) {
        float y = kRows[r];
        for (int c = 0; c < kColumnCount; ++c) {
            float x = ColumnsOf(r)[c] * WidthFactor(y);
            AddVertex(x, y, SurfaceDepth(x, y));
        }
    }
    m_lowerBase = static_cast<int32_t>(m_mesh.vertices.size());
    for (int k = 0; k < kMouthColumnCount; ++k) {
        m_mesh.vertices.push_back(m_mesh.vertices[kMouthRow * kColumnCount + kFirstMouthColumn + k]);
    }
    float mouthWidth = WidthFactor(kMouthY);
    m_cavityTopBase = static_cast<int32_t>(m_mesh.vertices.size());
    for (int k = 0; k < kMouthColumnCount; ++k) {
        float x = kLowerColumns[kFirstMouthColumn + k] * mouthWidth;
        AddVertex(x, kCavityTopY, SurfaceDepth(x, kMouthY) - kCavityDepth);
    }
    m_cavityBottomBase = static_cast<int32_t>(m_mesh.vertices.size());
    for (int k = 0; k < kMouthColumnCount; ++k) {
        float x = kLowerColumns[kFirstMouthColumn + k] * mouthWidth;
        AddVertex(x, kCavityBottomY, SurfaceDepth(x, kMouthY) - kCavityDepth);
    }
    // Teeth rows: top edge first, then bottom edge; the arch recedes at the sides.
    auto addTeeth = [&](float topY, float bottomY) {
        int32_t base = static_cast<int32_t>(m_mesh.vertices.size());
        for (float y : {topY, bottomY}) {
            for (float t : kTeethColumns) {
                float x = t * mouthWidth;
                float front = std::min(SurfaceDepth(x, y), SurfaceDepth(x, kMouthY));
                float arch = 0.25f * (t / kTeethColumns[kTeethColumnCount - 1]) *
                             (t / kTeethColumns[kTeethColumnCount - 1]);
                AddVertex(x, y, front - kTeethInset - arch);
            }
        }
        return base;
    };
    m_topTeethBase = addTeeth(kTopTeethTopY, kTopTeethBottomY);
    m_bottomTeethBase = addTeeth(kBottomTeethTopY, kBottomTeethBottomY);
    // Tongue: tip, body, left border (+x), right border.
    float mouthFront = SurfaceDepth(0.0f, kMouthY);
    m_tongueBase = AddVertex(0.0f, 14.0f, mouthFront - 1.2f);
    AddVertex(0.0f, 14.3f, mouthFront - 1.9f);
    AddVertex(1.1f * mouthWidth, 13.9f, mouthFront - 1.7f);
    AddVertex(-1.1f * mouthWidth, 13.9f, mouthFront - 1.7f);
    // The pivot is a point of its own; no triangle uses it.
    m_pivot = AddVertex(kPivotX, kPivotY, kPivotZ);
}

void HeadBuilder::AddTriangle(int32_t a, int32_t b, int32_t c, int32_t slot) {
    HeadTriangle t;
    t.corner[0] = a;
    t.corner[1] = b;
    t.corner[2] = c;
    t.slot = slot;
    for (int k = 0; k < 3; ++k) {
        const HeadVertex& v = m_mesh.vertices[t.corner[k]];
        t.u[k] = QuantizeTexCoord(TexU(v.x));
        t.v[k] = QuantizeTexCoord(TexV(v.y));
    }
    m_mesh.triangles.push_back(t);
}

// A triangle of one colour: its corners sample a small triangle of texels
// about (u, v), the centre of a solid swatch.
void HeadBuilder::AddFlatTriangle(int32_t a, int32_t b, int32_t c, float u, float v) {
    AddTriangle(a, b, c, kTextureSlotFace);
    HeadTriangle& t = m_mesh.triangles.back();
    const float d = static_cast<float>(kSwatchReachPx) / kPictureSize;
    const float du[3] = {-d, d, 0.0f};
    const float dv[3] = {d, d, -d};
    for (int k = 0; k < 3; ++k) {
        t.u[k] = QuantizeTexCoord(u + du[k]);
        t.v[k] = QuantizeTexCoord(v + dv[k]);
    }
}

// Quad a, b, c, d counter-clockwise from the front; flip picks the other
// diagonal, so the two halves of the face mirror each other.
void HeadBuilder::AddQuad(int32_t a, int32_t b, int32_t c, int32_t d, bool flip) {
    if (flip) {
        AddTriangle(a, b, d, kTextureSlotFace);
        AddTriangle(b, c, d, kTextureSlotFace);
    } else {
        AddTriangle(a, b, c, kTextureSlotFace);
        AddTriangle(a, c, d, kTextureSlotFace);
    }
}

void HeadBuilder::BuildFaceTriangles() {
    int centre = kColumnCount / 2;
    for (int r = 0; r + 1 < kRowCount; ++r) {
        for (int c = 0; c + 1 < kColumnCount; ++c) {
            AddQuad(CellCorner(c, r, true), CellCorner(c + 1, r, true),
                    CellCorner(c + 1, r + 1, false), CellCorner(c, r + 1, false), c >= centre);
        }
    }
}

// A closed pocket from the upper lip's inner edge over a back wall to the
// lower lip's inner edge, drawn in the dark swatch.
void HeadBuilder::BuildCavityTriangles() {
    float u = SwatchU(kCavitySwatchPx);
    float v = SwatchV();
    int32_t left = Grid(-kMouthInnerHalf, kMouthY);
    int32_t right = Grid(kMouthInnerHalf, kMouthY);
    auto upper = [&](int k) { return Grid(kLowerColumns[kFirstMouthColumn + k], kMouthY); };
    auto lower = [&](int k) { return m_lowerBase + k; };
    auto top = [&](int k) { return m_cavityTopBase + k; };
    auto bottom = [&](int k) { return m_cavityBottomBase + k; };
    int last = kMouthColumnCount - 1;

    AddFlatTriangle(upper(0), left, top(0), u, v);
    for (int k = 0; k < last; ++k) {
        AddFlatTriangle(upper(k + 1), upper(k), top(k + 1), u, v);
        AddFlatTriangle(top(k + 1), upper(k), top(k), u, v);
    }
    AddFlatTriangle(right, upper(last), top(last), u, v);

    AddFlatTriangle(left, lower(0), bottom(0), u, v);
    for (int k = 0; k < last; ++k) {
        AddFlatTriangle(lower(k), bottom(k + 1), bottom(k), u, v);
        AddFlatTriangle(lower(k), lower(k + 1), bottom(k + 1), u, v);
    }
    AddFlatTriangle(lower(last), right, bottom(last), u, v);

    AddFlatTriangle(left, bottom(0), top(0), u, v);
    for (int k = 0; k < last; ++k) {
        AddFlatTriangle(top(k), bottom(k + 1), top(k + 1), u, v);
        AddFlatTriangle(top(k), bottom(k), bottom(k + 1), u, v);
    }
    AddFlatTriangle(right, top(last), bottom(last), u, v);

    float tu = SwatchU(kTongueSwatchPx);
    int32_t tip = m_tongueBase;
    int32_t body = m_tongueBase + 1;
    int32_t leftBorder = m_tongueBase + 2;
    int32_t rightBorder = m_tongueBase + 3;
    AddFlatTriangle(rightBorder, tip, body, tu, v);
    AddFlatTriangle(tip, leftBorder, body, tu, v);
}

// Each teeth strip maps its whole picture: u across, v from top to bottom.
void HeadBuilder::BuildTeethTriangles() {
    for (int32_t slot : {kTextureSlotTopTeeth, kTextureSlotBottomTeeth}) {
        int32_t base = slot == kTextureSlotTopTeeth ? m_topTeethBase : m_bottomTeethBase;
        for (int k = 0; k + 1 < kTeethColumnCount; ++k) {
            int32_t topLeft = base + k;
            int32_t topRight = base + k + 1;
            int32_t bottomLeft = base + kTeethColumnCount + k;
            int32_t bottomRight = base + kTeethColumnCount + k + 1;
            float u0 = static_cast<float>(k) / (kTeethColumnCount - 1);
            float u1 = static_cast<float>(k + 1) / (kTeethColumnCount - 1);
            AddTriangle(bottomLeft, bottomRight, topRight, slot);
            HeadTriangle& first = m_mesh.triangles.back();
            first.u[0] = u0, first.v[0] = 1.0f;
            first.u[1] = u1, first.v[1] = 1.0f;
            first.u[2] = u1, first.v[2] = 0.0f;
            AddTriangle(bottomLeft, topRight, topLeft, slot);
            HeadTriangle& second = m_mesh.triangles.back();
            second.u[0] = u0, second.v[0] = 1.0f;
            second.u[1] = u1, second.v[1] = 0.0f;
            second.u[2] = u0, second.v[2] = 0.0f;
        }
    }
}

void HeadBuilder::Bind(int32_t group, int32_t point, int32_t vertex) {
    int32_t slot = FeaturePointSlot(group, point);
    if (slot < 0) {
        Fail("no feature point", static_cast<float>(group), static_cast<float>(point));
    }
    m_mesh.featurePoints[slot] = vertex;
    if (IsFapDrivenPoint(group, point)) {
        m_fapDriven[vertex] = true;
    }
}

// MPEG-4 "left" is the face's own left, which is +x for a face looking at +z.
void HeadBuilder::BindFeaturePoints() {
    m_mesh.featurePoints.fill(-1);
    m_fapDriven.assign(m_mesh.vertices.size(), false);
    const float m = kMouthInnerHalf;
    const float o = kMouthOuterHalf;
    Bind(2, 1, Grid(0.0f, kChinY));
    Bind(2, 2, Grid(0.0f, kMouthY));
    Bind(2, 3, Lower(0.0f));
    Bind(2, 4, Grid(m, kMouthY));
    Bind(2, 5, Grid(-m, kMouthY));
    Bind(2, 6, Grid(1.2f, kMouthY));
    Bind(2, 7, Grid(-1.2f, kMouthY));
    Bind(2, 8, Lower(1.2f));
    Bind(2, 9, Lower(-1.2f));
    Bind(2, 10, Grid(0.0f, 11.5f));
    Bind(2, 11, Grid(1.6f, kChinY));
    Bind(2, 12, Grid(-1.6f, kChinY));
    Bind(2, 13, Grid(7.5f, 12.8f));
    Bind(2, 14, Grid(-7.5f, 12.8f));

    Bind(3, 1, Grid(kEyeX, kUpperLidY));
    Bind(3, 2, Grid(-kEyeX, kUpperLidY));
    Bind(3, 3, Grid(kEyeX, kLowerLidY));
    Bind(3, 4, Grid(-kEyeX, kLowerLidY));
    Bind(3, 5, Grid(kEyeX, kEyeY));
    Bind(3, 6, Grid(-kEyeX, kEyeY));
    Bind(3, 7, Grid(kEyeX + kEyeHalfWidth, kEyeY));
    Bind(3, 8, Grid(-(kEyeX - kEyeHalfWidth), kEyeY));
    Bind(3, 11, Grid(kEyeX - kEyeHalfWidth, kEyeY));
    Bind(3, 12, Grid(-(kEyeX + kEyeHalfWidth), kEyeY));
    Bind(3, 13, Grid(kEyeX, kCreaseY));
    Bind(3, 14, Grid(-kEyeX, kCreaseY));

    Bind(4, 1, Grid(1.6f, kBrowY));
    Bind(4, 2, Grid(-1.6f, kBrowY));
    Bind(4, 3, Grid(kEyeX, kBrowY));
    Bind(4, 4, Grid(-kEyeX, kBrowY));
    Bind(4, 5, Grid(4.9f, kBrowY));
    Bind(4, 6, Grid(-4.9f, kBrowY));

    Bind(5, 1, Grid(4.9f, 17.0f));
    Bind(5, 2, Grid(-4.9f, 17.0f));
    Bind(5, 3, Grid(5.6f, 20.6f));
    Bind(5, 4, Grid(-5.6f, 20.6f));

    Bind(6, 1, m_tongueBase);
    Bind(6, 2, m_tongueBase + 1);
    Bind(6, 3, m_tongueBase + 2);
    Bind(6, 4, m_tongueBase + 3);

    Bind(7, 1, m_pivot);

    Bind(8, 1, Grid(0.0f, kUpperLipY));
    Bind(8, 2, Grid(0.0f, kLowerLipY));
    Bind(8, 3, Grid(o, kMouthY));
    Bind(8, 4, Grid(-o, kMouthY));
    Bind(8, 5, Grid(1.2f, kUpperLipY));
    Bind(8, 6, Grid(-1.2f, kUpperLipY));
    Bind(8, 7, Grid(1.2f, kLowerLipY));
    Bind(8, 8, Grid(-1.2f, kLowerLipY));
    Bind(8, 9, Grid(-0.55f, kUpperLipY));
    Bind(8, 10, Grid(0.55f, kUpperLipY));

    Bind(9, 1, Grid(1.2f, kNoseBottomY));
    Bind(9, 2, Grid(-1.2f, kNoseBottomY));
    Bind(9, 3, Grid(0.0f, kNoseTipY));
    Bind(9, 4, Grid(-0.55f, kNoseBottomY));
    Bind(9, 5, Grid(0.55f, kNoseBottomY));
    Bind(9, 6, Grid(-0.55f, kLowerLidY));
    Bind(9, 7, Grid(0.55f, kLowerLidY));
    Bind(9, 12, Grid(0.0f, 20.6f));
    Bind(9, 13, Grid(0.55f, 20.6f));
    Bind(9, 14, Grid(-0.55f, 20.6f));
    Bind(9, 15, Grid(0.0f, kNoseBottomY));

    Bind(11, 1, Grid(0.0f, kHairlineY));
    Bind(11, 2, Grid(-3.8f, kHairlineY));
    Bind(11, 3, Grid(3.8f, kHairlineY));
}

void HeadBuilder::AddMember(int region, int32_t vertex) {
    if (m_fapDriven[vertex]) {
        return;
    }
    std::vector<int32_t>& list = m_mesh.regions[region];
    if (std::find(list.begin(), list.end(), vertex) == list.end()) {
        list.push_back(vertex);
    }
}

void HeadBuilder::AddRow(int region, float y, std::initializer_list<float> columns,
                         float side) {
    for (float s : columns) {
        AddMember(region, Grid(s * side, y));
    }
}

// A region's vertices follow its anchors, damped towards the edges of a box
// that grows over the regions in order; members on the box's edge stay put.
// So each region carries an outer ring that fixes where its motion ends.
void HeadBuilder::BuildRegions() {
    // 0: the jaw, moved rigidly with the chin.
    for (int c = 0; c < kColumnCount; ++c) {
        float s = kLowerColumns[c];
        AddMember(0, Grid(s, kChinY));
        AddMember(0, Grid(s, 12.8f));
        if (std::fabs(s) >= 1.6f) {
            AddMember(0, Grid(s, 11.5f));
        }
        if (std::fabs(s) >= kMouthOuterHalf) {
            AddMember(0, Grid(s, kLowerLipY));
        }
    }
    for (int k = 0; k < 2 * kTeethColumnCount; ++k) {
        AddMember(0, m_bottomTeethBase + k);
    }
    for (int k = 0; k < kMouthColumnCount; ++k) {
        AddMember(0, m_cavityBottomBase + k);
    }

    // 1: the outer lip contour beside the corners, which stays put and sets
    // the box around the mouth. The inner lips between the FAP-driven points
    // belong to the contours instead (11, 12): closed, the upper and the
    // lower inner lip lie at the same place, so region 1's weights could not
    // tell them apart and would keep them together when the mouth opens.
    AddRow(1, kUpperLipY, {-2.0f, -1.6f, 1.6f, 2.0f});
    AddRow(1, kLowerLipY, {-2.0f, -1.6f, 1.6f, 2.0f});

    // 2: chin boss, ringed by the chin's bottom row.
    AddRow(2, 11.5f, {-1.2f, -0.55f, 0.55f, 1.2f});
    AddRow(2, kChinY, {-1.2f, -0.55f, 0.55f, 1.2f});

    // 3, 4: eyelids, ringed by the brow row.
    for (float side : {1.0f, -1.0f}) {
        int eyelid = side > 0 ? 3 : 4;
        AddRow(eyelid, kCreaseY, {2.0f, 2.6f, 3.2f, 3.8f, 4.4f}, side);
        AddRow(eyelid, 20.6f, {2.0f, 2.6f, 3.2f, 3.8f, 4.4f}, side);
        AddRow(eyelid, kBrowY, {2.6f, 3.8f}, side);
    }
    // 5, 6: brows with the forehead above them, ringed by the hairline.
    // The middle of the brow row and forehead belongs to both sides, so that
    // the inner brows can draw together without crossing it.
    for (float side : {1.0f, -1.0f}) {
        int brow = side > 0 ? 5 : 6;
        AddRow(brow, kBrowY, {-0.55f, 0.0f, 0.55f});
        AddRow(brow, kBrowY, {1.2f, 2.0f, 2.6f, 3.8f, 4.4f}, side);
        for (float y : {kForeheadY, kHairlineY}) {
            AddRow(brow, y, {-0.55f, 0.0f, 0.55f});
            AddRow(brow, y, {1.2f, 1.6f, 2.0f, 2.6f, 3.2f, 3.8f, 4.4f, 4.9f, 5.6f}, side);
        }
    }
    // 7, 8: cheeks; 9, 10: cheek bones.
    for (float side : {1.0f, -1.0f}) {
        int cheek = side > 0 ? 7 : 8;
        for (float y : {kMouthY, kUpperLipY, 17.0f, kNoseBottomY, kNoseTipY}) {
            AddRow(cheek, y, {5.6f, 6.2f, 6.8f, 7.5f}, side);
        }
        int cheekBone = side > 0 ? 9 : 10;
        AddRow(cheekBone, kNoseTipY, {4.9f, 5.6f, 6.2f, 6.8f}, side);
        AddRow(cheekBone, 20.6f, {4.4f, 4.9f, 6.5f}, side);
    }

    // 11, 12: the upper and the lower lip, inner edge and outer contour;
    // 13, 14: lip corners.
    AddRow(11, kMouthY, {-1.6f, -0.55f, 0.55f, 1.6f});
    AddRow(11, kUpperLipY, {-2.0f, -1.6f, 1.6f, 2.0f});
    AddRow(11, 17.0f, {-2.6f, -2.0f, -1.6f, -1.2f, -0.55f, 0.0f, 0.55f, 1.2f, 1.6f, 2.0f, 2.6f});
    for (float s : {-1.6f, -0.55f, 0.55f, 1.6f}) {
        AddMember(12, Lower(s));
    }
    AddRow(12, kLowerLipY, {-2.0f, -1.6f, -0.55f, 0.55f, 1.6f, 2.0f});
    for (float side : {1.0f, -1.0f}) {
        int corner = side > 0 ? 13 : 14;
        AddRow(corner, kLowerLipY, {2.6f}, side);
    }

    // 15, 16: nostrils; 17: nose tip.
    for (float side : {1.0f, -1.0f}) {
        int nostril = side > 0 ? 15 : 16;
        AddRow(nostril, kNoseBottomY, {1.6f, 2.0f}, side);
        AddRow(nostril, kNoseTipY, {1.2f, 1.6f}, side);
    }
    AddRow(17, kNoseTipY, {-0.55f, 0.55f});
    AddRow(17, kNoseBottomY, {-0.55f, 0.0f, 0.55f});
    AddRow(17, 20.6f, {-0.55f, 0.0f, 0.55f});
}

// Each lid column pairs its middle and upper vertex with the lower lid; the
// upper pairs come last so that they decide where the lower lid goes.
void HeadBuilder::BuildEyelids() {
    for (float side : {1.0f, -1.0f}) {
        std::vector<VertexPair>& list = side > 0 ? m_mesh.leftEyelids : m_mesh.rightEyelids;
        for (float y : {kEyeY, kUpperLidY}) {
            for (float s : {kEyeX - 0.6f, kEyeX, kEyeX + 0.6f}) {
                list.emplace_back(Grid(s * side, y), Grid(s * side, kLowerLidY));
            }
        }
    }
}

HeadMesh HeadBuilder::Build() {
    BuildVertices();
    BuildFaceTriangles();
    BuildCavityTriangles();
    BuildTeethTriangles();
    BindFeaturePoints();
    BuildRegions();
    BuildEyelids();
    if (static_cast<int32_t>(m_mesh.vertices.size()) != kHeadVertexCount ||
        static_cast<int32_t>(m_mesh.triangles.size()) != kHeadTriangleCount) {
        Fail("counts changed", static_cast<float>(m_mesh.vertices.size()),
             static_cast<float>(m_mesh.triangles.size()));
    }
    return m_mesh;
}

}  // namespace

int32_t FeaturePointSlot(int32_t group, int32_t point) {
    if (group < 1 || group > FaceModelTables::kGroupCount || point < 1 ||
        point > FaceModelTables::kGroupSizes[group - 1]) {
        return -1;
    }
    return FaceModelTables::kGroupStarts[group - 1] + point - 1;
}

HeadMesh BuildHeadMesh() { return HeadBuilder().Build(); }
