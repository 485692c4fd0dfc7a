// The deformable head: a triangle mesh with MPEG-4 feature points, influence
// regions, eyelid pairs, 68 FAP values, the head rotation of the last
// deformation and the texture buffers the renderers draw from.
//
// Every operation returns 1 on success and 0 on failure unless noted, tests
// every index it is given and changes nothing when it fails. No operation
// takes the model lock: callers hold it (Lock/Unlock) around any access that
// can meet another thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "TextureSlot.h"
#include "Vec3f.h"

struct FaceTexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// One triangle. The corners point into the current pose, so a triangle always
// sees the current positions of its vertices. The renderer's overlay quads use
// the same record with corners of their own.
struct FaceTriangle {
    const Vec3f* vertex[3] = {nullptr, nullptr, nullptr};
    Vec3f normal[3];
    FaceTexCoord texCoord[3];
    TextureSlot slot = 0;
};

struct FeaturePoint {
    int32_t vertex = -1;    // -1: no vertex bound
    int32_t present = 0;    // the model may bind a vertex to this point
    int32_t fapDriven = 0;  // a FAP moves it; its vertex never joins a region
};

class FaceModel {
public:
    static constexpr int32_t kFapCount = 68;    // index n holds FAP n + 1
    static constexpr int32_t kGroupCount = 11;  // group g is MPEG-4 group g + 1
    static constexpr int32_t kFeaturePointCount = 84;
    static constexpr int32_t kRegionCount = 18;
    static constexpr int32_t kEyelidPairCount = 16;  // pairs per eyelid list
    static constexpr int32_t kLeftEyelidList = 3;
    static constexpr int32_t kRightEyelidList = 4;

    // FAP unit types.
    static constexpr int32_t kFapuNone = 0;
    static constexpr int32_t kFapuIrisd = 1;
    static constexpr int32_t kFapuEs = 2;
    static constexpr int32_t kFapuEns = 3;
    static constexpr int32_t kFapuMns = 4;
    static constexpr int32_t kFapuMw = 5;
    static constexpr int32_t kFapuAu = 6;

    // FAP direction codes.
    static constexpr int32_t kFapDirPlusY = 1;
    static constexpr int32_t kFapDirMinusY = 2;
    static constexpr int32_t kFapDirPlusX = 4;
    static constexpr int32_t kFapDirMinusX = 8;
    static constexpr int32_t kFapDirPlusZ = 16;
    static constexpr int32_t kFapDirPupil = 32;       // moves no vertex
    static constexpr int32_t kFapDirTongueRoll = 64;  // moves no vertex

    // A negative count counts as 0. When an allocation fails both counts
    // become 0 and the model is empty but usable.
    FaceModel(int32_t vertexCount, int32_t triangleCount);
    virtual ~FaceModel();

    FaceModel(const FaceModel&) = delete;
    FaceModel& operator=(const FaceModel&) = delete;

    // Head rotation, eyelid lists, edges, FAP values and texture change
    // counters back to their start; keeps geometry, saved poses, feature-point
    // bindings, regions and texture pixels.
    void ClearState();

    // The model lock is recursive: the same thread may nest these.
    void Lock();
    void Unlock();

    int32_t GetVertexCount() const { return m_vertexCount; }
    int32_t GetTriangleCount() const { return m_triangleCount; }

    // Set while a head player animates the model; read under the lock.
    void SetAnimating(int32_t animating) { m_animating = animating ? 1 : 0; }
    int32_t IsAnimating() const { return m_animating; }

    int32_t SetVertex(int32_t n, float x, float y, float z);
    int32_t SetVertexVec(int32_t n, const Vec3f& v);
    int32_t GetVertex(int32_t n, Vec3f& out) const;

    int32_t SetTriangle(int32_t n, int32_t a, int32_t b, int32_t c);
    int32_t GetTriangle(int32_t n, int32_t& a, int32_t& b, int32_t& c) const;
    int32_t SetTexCoord(int32_t n, int32_t corner, float u, float v);
    int32_t GetTexCoord(int32_t n, int32_t corner, float& u, float& v) const;
    // Slots outside 0-9 are refused.
    int32_t SetTriangleTexture(int32_t n, TextureSlot slot);
    int32_t GetTriangleTexture(int32_t n, TextureSlot& slot) const;
    // Unit normal of (P1 - P0) x (P2 - P1), stored at all three corners.
    int32_t ComputeTriangleNormal(int32_t n);
    int32_t GetCornerNormal(int32_t n, int32_t corner, Vec3f& out) const;

    // Saved poses 0 and 1; pose 1 is the neutral pose every deformation
    // starts from and every FAP unit is measured on.
    int32_t SaveVertices(int32_t pose);
    int32_t IsAtSavedPose(int32_t pose) const;
    int32_t RestoreVertices(int32_t pose);
    int32_t GetSavedVertex(int32_t pose, int32_t n, Vec3f& out) const;

    // Radians about x, y and z, set by the last deformation.
    int32_t GetHeadRotation(Vec3f& out) const;
    // Current position of feature point 7.1, the centre of the head rotation;
    // 0, 0, 0 when it is unbound.
    int32_t GetPivot(Vec3f& out) const;

    // Point count of group 0-10; -1 for another group.
    int32_t GetGroupSize(int32_t group) const;
    // vertex -1 unbinds. Fails for a point the model may not bind.
    int32_t SetFeaturePointVertex(int32_t group, int32_t index, int32_t vertex);
    // The bound vertex; -1 when none or out of range.
    int32_t GetFeaturePointVertex(int32_t group, int32_t index) const;
    int32_t IsFapDrivenPoint(int32_t group, int32_t index) const;

    // FAP indices are 0-67 (FAP 1-68).
    int32_t GetFapUnitType(int32_t fap) const;
    int32_t GetFapDirection(int32_t fap, int32_t& code) const;
    int32_t GetFapFeaturePoint(int32_t fap, int32_t k, int32_t& group, int32_t& index) const;
    // The unit's value, measured on saved pose 1; 0 when it cannot be measured.
    float GetFapu(int32_t type) const;

    int32_t SetFap(int32_t fap, int32_t value);
    // Deforms the current pose from the FAP values, starting from saved pose 1;
    // fails without a change while that pose was never saved.
    int32_t ApplyFaps();

    // Anchor count of region 0-17 (1 for region 0, its jaw point); -1 out of range.
    int32_t GetRegionAnchorCount(int32_t region) const;
    int32_t GetRegionAnchor(int32_t region, int32_t k, int32_t& group, int32_t& index) const;
    // add != 0 appends unless present; add == 0 removes if present. Refuses a
    // vertex bound to a FAP-driven feature point when adding.
    int32_t EditRegionVertex(int32_t vertex, int32_t region, int32_t add);
    // Member count of a region; -1 out of range.
    int32_t GetRegionVertexCount(int32_t region) const;
    // The k-th member; -1 out of range.
    int32_t GetRegionVertex(int32_t region, int32_t k) const;
    // Empties all 18 region lists (a model reader refilling a model uses it).
    void ClearRegions();

    // list 3 is the left eye, 4 the right; vertex on the upper lid, partner on
    // the lower. partner -1 clears the pair that starts with vertex (success
    // also when there is none).
    int32_t SetEyelidPair(int32_t list, int32_t vertex, int32_t partner);
    // The k-th entry (0-15) of a list; a free entry holds -1, -1.
    int32_t GetEyelidPair(int32_t list, int32_t k, int32_t& vertex, int32_t& partner) const;

    int32_t AddEdge(int32_t a, int32_t b);
    int32_t RemoveEdge(int32_t a, int32_t b);

    // Copies width x height texels into a slot's buffer. width and height must
    // be the slot's size. For a slot 0-9 the change counter moves first, even
    // when the slot has no buffer.
    int32_t SetTexture(const void* pixels, int32_t width, int32_t height, TextureSlot slot);
    // The slot's buffer, or nullptr for a slot without one. A slot never set
    // reads as zero texels from a block shared by all models.
    const uint8_t* GetTexture(TextureSlot slot) const;
    // Either output may be null.
    int32_t GetTextureSize(int32_t* width, int32_t* height, TextureSlot slot) const;
    // The slot's change counter; 0 out of range.
    int32_t GetTextureVersion(TextureSlot slot) const;

private:
    bool IsVertex(int32_t n) const { return n >= 0 && n < m_vertexCount; }
    bool IsTriangle(int32_t n) const { return n >= 0 && n < m_triangleCount; }
    int32_t VertexIndexOf(const Vec3f* p) const;
    // The point record of (group, index), or nullptr.
    const FeaturePoint* FindPoint(int32_t group, int32_t index) const;
    // The vertex bound to a point given as (group, index); -1 when none.
    int32_t BoundVertex(int32_t group, int32_t index) const;
    bool IsBoundToFapDrivenPoint(int32_t vertex) const;
    void PoseChanged();

    // Unit types run from kFapuNone to kFapuAu.
    static constexpr int32_t kFapuTypeCount = kFapuAu + 1;
    void ApplyFeaturePointMoves(const float (&units)[kFapuTypeCount]);
    void ApplyJaw();
    void ApplyInfluenceRegions();
    void ApplyUpperLip();
    void ApplyEyelids();
    void CorrectEyelid(int32_t s, int32_t t, int32_t a, int32_t b);

    int32_t m_animating = 0;
    int32_t m_vertexCount = 0;
    int32_t m_triangleCount = 0;
    std::vector<Vec3f> m_current;
    std::vector<Vec3f> m_saved[2];
    int32_t m_poseSaved[2] = {0, 0};
    int32_t m_atSavedPose[2] = {0, 0};
    std::vector<FaceTriangle> m_triangles;
    Vec3f m_headRotation;
    FeaturePoint m_points[kFeaturePointCount];
    std::vector<int32_t> m_regions[kRegionCount];
    // Per vertex, bit r set while the vertex is in region r: keeps adding
    // linear in the region size.
    std::vector<uint32_t> m_regionMembership;
    int32_t m_eyelids[2][kEyelidPairCount][2];
    int32_t m_faps[kFapCount];
    std::set<std::pair<int32_t, int32_t>> m_edges;
    // A slot's buffer is made when a picture is first set into it.
    std::unique_ptr<uint8_t[]> m_textures[kTextureSlotCount];
    int32_t m_textureVersions[kTextureSlotCount];
    std::recursive_mutex m_lock;
};

// Read per corner of every triangle of every frame: kept inline.
inline int32_t FaceModel::GetVertex(int32_t n, Vec3f& out) const {
    if (!IsVertex(n)) {
        return 0;
    }
    out = m_current[n];
    return 1;
}

inline int32_t FaceModel::VertexIndexOf(const Vec3f* p) const {
    return static_cast<int32_t>(p - m_current.data());
}

inline int32_t FaceModel::GetTriangle(int32_t n, int32_t& a, int32_t& b, int32_t& c) const {
    // Corners are null only in a model without vertices.
    if (!IsTriangle(n) || m_triangles[n].vertex[0] == nullptr) {
        return 0;
    }
    const FaceTriangle& t = m_triangles[n];
    a = VertexIndexOf(t.vertex[0]);
    b = VertexIndexOf(t.vertex[1]);
    c = VertexIndexOf(t.vertex[2]);
    return 1;
}

inline int32_t FaceModel::GetTexCoord(int32_t n, int32_t corner, float& u, float& v) const {
    if (!IsTriangle(n) || corner < 0 || corner >= 3) {
        return 0;
    }
    u = m_triangles[n].texCoord[corner].u;
    v = m_triangles[n].texCoord[corner].v;
    return 1;
}

inline int32_t FaceModel::GetTriangleTexture(int32_t n, TextureSlot& slot) const {
    if (!IsTriangle(n)) {
        return 0;
    }
    slot = m_triangles[n].slot;
    return 1;
}

// Holds a model's lock for a scope.
class ModelLock {
public:
    explicit ModelLock(FaceModel& model) : model_(model) { model_.Lock(); }
    ~ModelLock() { model_.Unlock(); }
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;

private:
    FaceModel& model_;
};

