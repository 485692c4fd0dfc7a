/*
 * Holds a face mesh as one current pose and two saved copies, with feature points, regions, eyelid
 * pairs and edges that refer to vertices by index. Triangle corners are pointers into the current
 * pose, so vertices are overwritten in place and that array must not be reallocated while
 * triangles use it. Changes to the mesh clear the flags that say the current pose equals a saved
 * one; saving or restoring sets them again. Distance units are measured on saved pose 1, so it has
 * to be saved before they are asked for. Setters check their indices and report 1 for success and
 * 0 for refusal.
 */
#include "FaceModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "FaceModelTables.h"

using namespace FaceModelTables;

namespace {

// The header sizes its arrays by its own constants while the loops here index the tables with
// them, so a mismatch has to stop the build.
static_assert(FaceModel::kFapCount == kFapCount);
static_assert(FaceModel::kGroupCount == kGroupCount);
static_assert(FaceModel::kFeaturePointCount == kPointCount);
static_assert(FaceModel::kRegionCount == kRegionCount);

constexpr float kAngleUnit = 0.00001f;  // AU, radians
constexpr float kDistanceUnitDivisor = 1024.0f;

size_t TextureBytes(TextureSlot slot) {
    return static_cast<size_t>(kTextureSlotSizes[slot].width) * kTextureSlotSizes[slot].height *
           kTextureSlotTexelBytes;
}

// What a slot that was never written reads as: zero texels, shared by every
// model, so a model costs no texture memory until a picture is set.
constexpr size_t kLargestTextureBytes = 256 * 256 * kTextureSlotTexelBytes;
const uint8_t kBlankTexture[kLargestTextureBytes] = {};

// GetTexture hands out the blank array for an unwritten slot of whatever size, so a slot larger
// than the array would let its reader run past the end.
constexpr bool BlankCoversEverySlot() {
    for (const TextureSlotSize& size : kTextureSlotSizes) {
        if (static_cast<size_t>(size.width) * size.height * kTextureSlotTexelBytes >
            kLargestTextureBytes) {
            return false;
        }
    }
    return true;
}
static_assert(BlankCoversEverySlot());

bool IsCorner(int32_t corner) {
    return corner >= 0 && corner < 3;
}
bool IsPose(int32_t pose) {
    return pose == 0 || pose == 1;
}

}  // namespace

// Negative counts are taken as zero. The counts are stored only after all allocations have
// succeeded; if one throws, the lists are emptied together so that their sizes still agree.
FaceModel::FaceModel(int32_t vertexCount, int32_t triangleCount) {
    int32_t nV = std::max(vertexCount, 0);
    int32_t nT = std::max(triangleCount, 0);
    try {
        m_current.assign(nV, Vec3f());
        m_saved[0].assign(nV, Vec3f());
        m_saved[1].assign(nV, Vec3f());
        m_triangles.assign(nT, FaceTriangle());
        m_regionMembership.assign(nV, 0);
        m_vertexCount = nV;
        m_triangleCount = nT;
    } catch (const std::exception&) {
        m_current = {};
        m_saved[0] = {};
        m_saved[1] = {};
        m_triangles = {};
        m_regionMembership = {};
    }
    // Every triangle starts on vertex 0, so a corner is never left dangling.
    const Vec3f* first = m_vertexCount > 0 ? m_current.data() : nullptr;
    // With no vertices the corners are null, which ComputeTriangleNormal tests for.
    for (FaceTriangle& t : m_triangles) {
        t.vertex[0] = t.vertex[1] = t.vertex[2] = first;
    }
    // Each point starts unbound (-1). Its two flags come from the table, and present later decides
    // whether a vertex may be bound to it.
    for (int32_t i = 0; i < kFeaturePointCount; ++i) {
        m_points[i].vertex = -1;
        m_points[i].present = kPointFlags[i].present;
        m_points[i].fapDriven = kPointFlags[i].fapDriven;
    }
    ClearState();
}

FaceModel::~FaceModel() = default;

// Resets the head rotation, eyelid pairs, edges, FAP values and texture counters. Vertices,
// triangles, feature point bindings, regions and stored texture pixels are left alone, so a refill
// clears the regions separately.
void FaceModel::ClearState() {
    m_headRotation = Vec3f();
    for (auto& list : m_eyelids) {
        for (auto& pair : list) {
            pair[0] = -1;
            pair[1] = -1;
        }
    }
    m_edges.clear();
    std::fill(std::begin(m_faps), std::end(m_faps), 0);
    std::fill(std::begin(m_textureVersions), std::end(m_textureVersions), 0);
}

// The setters and getters here do not take this lock themselves; a caller sharing the model
// between threads has to hold it around its calls.
void FaceModel::Lock() {
    m_lock.lock();
}

void FaceModel::Unlock() {
    m_lock.unlock();
}

// Also called for changes of corners, texture coordinates and slots, so the flags cover more than
// vertex positions. The saved copies themselves are not touched.
void FaceModel::PoseChanged() {
    m_atSavedPose[0] = 0;
    m_atSavedPose[1] = 0;
}

int32_t FaceModel::SetVertex(int32_t n, float x, float y, float z) {
    return SetVertexVec(n, Vec3f(x, y, z));
}

int32_t FaceModel::SetVertexVec(int32_t n, const Vec3f& v) {
    if (!IsVertex(n)) {
        return 0;
    }
    m_current[n] = v;
    PoseChanged();
    return 1;
}

int32_t FaceModel::SetTriangle(int32_t n, int32_t a, int32_t b, int32_t c) {
    if (!IsTriangle(n) || !IsVertex(a) || !IsVertex(b) || !IsVertex(c)) {
        return 0;
    }
    FaceTriangle& t = m_triangles[n];
    // Storing addresses rather than copies lets a triangle follow its vertices when they move.
    // Repeated corners are accepted and give a triangle of zero area.
    t.vertex[0] = &m_current[a];
    t.vertex[1] = &m_current[b];
    t.vertex[2] = &m_current[c];
    PoseChanged();
    return 1;
}

int32_t FaceModel::SetTexCoord(int32_t n, int32_t corner, float u, float v) {
    if (!IsTriangle(n) || !IsCorner(corner)) {
        return 0;
    }
    m_triangles[n].texCoord[corner] = FaceTexCoord{u, v};
    PoseChanged();
    return 1;
}

int32_t FaceModel::SetTriangleTexture(int32_t n, TextureSlot slot) {
    if (!IsTriangle(n) || !IsValidTextureSlot(slot)) {
        return 0;
    }
    m_triangles[n].slot = slot;
    PoseChanged();
    return 1;
}

// Nothing here recomputes normals when a vertex moves, so this has to be called again afterwards.
// Testing one corner for null is enough, since the three are set together.
int32_t FaceModel::ComputeTriangleNormal(int32_t n) {
    if (!IsTriangle(n) || m_triangles[n].vertex[0] == nullptr) {
        return 0;
    }
    FaceTriangle& t = m_triangles[n];
    // The corner order decides the side the normal points to: (0,0,0), (1,0,0), (0,1,0) gives
    // edges (1,0,0) and (-1,1,0), whose cross product is (0,0,1).
    const Vec3f& p0 = *t.vertex[0];
    const Vec3f& p1 = *t.vertex[1];
    const Vec3f& p2 = *t.vertex[2];
    // A triangle of zero area keeps a zero normal.
    Vec3f normal = Normalize(Cross(p1 - p0, p2 - p1));
    t.normal[0] = t.normal[1] = t.normal[2] = normal;
    return 1;
}

int32_t FaceModel::GetCornerNormal(int32_t n, int32_t corner, Vec3f& out) const {
    if (!IsTriangle(n) || !IsCorner(corner)) {
        return 0;
    }
    out = m_triangles[n].normal[corner];
    return 1;
}

int32_t FaceModel::SaveVertices(int32_t pose) {
    if (!IsPose(pose) || m_saved[pose].size() != m_current.size()) {
        return 0;
    }
    std::copy(m_current.begin(), m_current.end(), m_saved[pose].begin());
    m_poseSaved[pose] = 1;
    // The other pose's flag is left as it is: saving does not move the current pose, so both flags
    // can be set at once.
    m_atSavedPose[pose] = 1;
    return 1;
}

int32_t FaceModel::IsAtSavedPose(int32_t pose) const {
    return IsPose(pose) ? m_atSavedPose[pose] : 0;
}

int32_t FaceModel::RestoreVertices(int32_t pose) {
    if (!IsPose(pose) || !m_poseSaved[pose]) {
        return 0;
    }
    // Copied in place: triangle corners point into the current pose.
    std::copy(m_saved[pose].begin(), m_saved[pose].end(), m_current.begin());
    // This clears both flags, so it must come before the restored pose's flag is set. A zero flag
    // therefore does not prove that the poses differ.
    PoseChanged();
    m_atSavedPose[pose] = 1;
    return 1;
}

int32_t FaceModel::GetSavedVertex(int32_t pose, int32_t n, Vec3f& out) const {
    if (!IsPose(pose) || !m_poseSaved[pose] || !IsVertex(n)) {
        return 0;
    }
    out = m_saved[pose][n];
    return 1;
}

int32_t FaceModel::GetHeadRotation(Vec3f& out) const {
    out = m_headRotation;
    return 1;
}

int32_t FaceModel::GetPivot(Vec3f& out) const {
    // Group and index count from zero, so (6, 0) is point 7.1. Without a vertex bound to it, the
    // pivot is the origin and the call still returns 1.
    int32_t pivot = BoundVertex(6, 0);  // 7.1
    out = pivot >= 0 ? m_current[pivot] : Vec3f();
    return 1;
}

int32_t FaceModel::GetGroupSize(int32_t group) const {
    if (group < 0 || group >= kGroupCount) {
        return -1;
    }
    return kGroupSizes[group];
}

const FeaturePoint* FaceModel::FindPoint(int32_t group, int32_t index) const {
    if (group < 0 || group >= kGroupCount || index < 0 || index >= kGroupSizes[group]) {
        return nullptr;
    }
    // The points of all groups lie in one flat array, each group beginning at its entry in
    // kGroupStarts. A point whose present flag is off is still found; callers that care must test
    // it.
    return &m_points[kGroupStarts[group] + index];
}

int32_t FaceModel::BoundVertex(int32_t group, int32_t index) const {
    const FeaturePoint* point = FindPoint(group, index);
    return point ? point->vertex : -1;
}

int32_t FaceModel::SetFeaturePointVertex(int32_t group, int32_t index, int32_t vertex) {
    const FeaturePoint* point = FindPoint(group, index);
    // A vertex of -1 is allowed and unbinds the point.
    if (point == nullptr || !point->present || (vertex != -1 && !IsVertex(vertex))) {
        return 0;
    }
    // FindPoint returns a pointer to const, so the subtraction turns it back into an index through
    // which the point can be written.
    m_points[point - m_points].vertex = vertex;
    return 1;
}

int32_t FaceModel::GetFeaturePointVertex(int32_t group, int32_t index) const {
    return BoundVertex(group, index);
}

int32_t FaceModel::IsFapDrivenPoint(int32_t group, int32_t index) const {
    const FeaturePoint* point = FindPoint(group, index);
    return point ? point->fapDriven : 0;
}

// The vertex must be a real index: -1 would match points that are still unbound.
bool FaceModel::IsBoundToFapDrivenPoint(int32_t vertex) const {
    for (const FeaturePoint& point : m_points) {
        if (point.fapDriven && point.vertex == vertex) {
            return true;
        }
    }
    return false;
}

int32_t FaceModel::GetFapUnitType(int32_t fap) const {
    if (fap < 0 || fap >= kFapCount) {
        return 0;
    }
    return kFapRows[fap].unitType;
}

int32_t FaceModel::GetFapDirection(int32_t fap, int32_t& code) const {
    if (fap < 0 || fap >= kFapCount) {
        return 0;
    }
    code = kFapRows[fap].direction;
    return 1;
}

int32_t FaceModel::GetFapFeaturePoint(int32_t fap, int32_t k, int32_t& group,
                                      int32_t& index) const {
    if (fap < 0 || fap >= kFapCount || k < 0 || k >= kFapRows[fap].pointCount) {
        return 0;
    }
    group = kFapRows[fap].group;
    // The points of one FAP are neighbours in a single group: with firstIndex 2 and pointCount 2,
    // k = 0 and 1 give indices 2 and 3.
    index = kFapRows[fap].firstIndex + k;
    return 1;
}

// The angle unit is a constant and needs no pose. The others are distances on saved pose 1 divided
// by 1024, so deforming the current pose does not change them: points at x = -32 and 32 give 64 /
// 1024 = 0.0625. An unknown type, an unsaved pose or an unbound point gives 0.
float FaceModel::GetFapu(int32_t type) const {
    if (type == kFapuAu) {
        return kAngleUnit;
    }
    if (!m_poseSaved[1]) {
        return 0.0f;
    }
    // The two feature points a distance unit spans, and whether it is
    // measured along x (else along y).
    PointRef from, to;
    bool alongX = false;
    // The pairs below count from zero, and the comments beside them give the same points counted
    // from one. Only the separation along one axis is used, so a tilt between the points does not
    // lengthen the unit.
    switch (type) {
        case kFapuIrisd:
            from = {2, 0};  // 3.1
            to = {2, 2};    // 3.3
            break;
        case kFapuEs:
            from = {2, 4};  // 3.5
            to = {2, 5};    // 3.6
            alongX = true;
            break;
        case kFapuEns:
            from = {2, 4};  // 3.5
            to = {8, 14};   // 9.15
            break;
        case kFapuMns:
            from = {8, 14};  // 9.15
            to = {1, 1};     // 2.2
            break;
        case kFapuMw:
            from = {7, 2};  // 8.3
            to = {7, 3};    // 8.4
            alongX = true;
            break;
        default:
            return 0.0f;
    }
    int32_t a = BoundVertex(from.group, from.index);
    int32_t b = BoundVertex(to.group, to.index);
    if (a < 0 || b < 0) {
        return 0.0f;
    }
    const Vec3f& pa = m_saved[1][a];
    const Vec3f& pb = m_saved[1][b];
    float distance = alongX ? std::fabs(pa.x - pb.x) : std::fabs(pa.y - pb.y);
    return distance / kDistanceUnitDivisor;
}

int32_t FaceModel::SetFap(int32_t fap, int32_t value) {
    if (fap < 0 || fap >= kFapCount) {
        return 0;
    }
    // The value is stored as given, without clamping, and no vertex moves here.
    m_faps[fap] = value;
    return 1;
}

int32_t FaceModel::GetRegionAnchorCount(int32_t region) const {
    if (region < 0 || region >= kRegionCount) {
        return -1;
    }
    return kRegionRows[region].anchorCount;
}

int32_t FaceModel::GetRegionAnchor(int32_t region, int32_t k, int32_t& group,
                                   int32_t& index) const {
    if (region < 0 || region >= kRegionCount || k < 0 || k >= kRegionRows[region].anchorCount) {
        return 0;
    }
    group = kRegionRows[region].anchors[k].group;
    index = kRegionRows[region].anchors[k].index;
    return 1;
}

int32_t FaceModel::EditRegionVertex(int32_t vertex, int32_t region, int32_t add) {
    if (region < 0 || region >= kRegionCount || !IsVertex(vertex)) {
        return 0;
    }
    // Membership is kept twice, as a bit per region for quick tests and as a list for ordered
    // access, and the two must change together. Region 3 uses bit value 8; a 32-bit word limits
    // region numbers to 0 through 31.
    uint32_t bit = 1u << region;
    bool member = (m_regionMembership[vertex] & bit) != 0;
    std::vector<int32_t>& list = m_regions[region];
    if (add) {
        // Bindings are checked only at the moment of adding, so they should be in place before
        // regions are filled. The test comes before the membership test, so a bound vertex is
        // refused even if it is already listed.
        if (IsBoundToFapDrivenPoint(vertex)) {
            return 0;
        }
        if (member) {
            return 1;
        }
        try {
            // The list grows before the bit is set, so a failed allocation leaves both as they
            // were.
            list.push_back(vertex);
        } catch (const std::exception&) {
            return 0;
        }
        m_regionMembership[vertex] |= bit;
        return 1;
    }
    if (member) {
        // The set bit guarantees that find succeeds; erasing the end iterator would be undefined.
        // Later entries move down one place, so a loop by index that removes vertices must allow
        // for that.
        list.erase(std::find(list.begin(), list.end(), vertex));
        m_regionMembership[vertex] &= ~bit;
    }
    return 1;
}

int32_t FaceModel::GetRegionVertexCount(int32_t region) const {
    if (region < 0 || region >= kRegionCount) {
        return -1;
    }
    return static_cast<int32_t>(m_regions[region].size());
}

int32_t FaceModel::GetRegionVertex(int32_t region, int32_t k) const {
    if (region < 0 || region >= kRegionCount || k < 0 ||
        static_cast<size_t>(k) >= m_regions[region].size()) {
        return -1;
    }
    return m_regions[region][k];
}

void FaceModel::ClearRegions() {
    for (auto& list : m_regions) {
        list.clear();
    }
    std::fill(m_regionMembership.begin(), m_regionMembership.end(), 0u);
}

// Adds, changes or, with partner -1, removes the pair of a vertex. Removing a pair that does not
// exist counts as success, while a new pair for a full list returns 0.
int32_t FaceModel::SetEyelidPair(int32_t list, int32_t vertex, int32_t partner) {
    if ((list != kLeftEyelidList && list != kRightEyelidList) || !IsVertex(vertex) ||
        vertex == partner || (partner != -1 && !IsVertex(partner))) {
        return 0;
    }
    int32_t(&pairs)[kEyelidPairCount][2] = m_eyelids[list - kLeftEyelidList];
    // An existing entry is looked for before a free one, so a vertex has at most one pair in a
    // list.
    for (auto& pair : pairs) {
        if (pair[0] == vertex) {
            pair[0] = partner == -1 ? -1 : vertex;
            pair[1] = partner;
            return 1;
        }
    }
    if (partner == -1) {
        return 1;  // nothing to clear
    }
    for (auto& pair : pairs) {
        // Removal leaves a hole instead of closing the list up, so the first free entry may lie
        // between used ones.
        if (pair[0] == -1) {
            pair[0] = vertex;
            pair[1] = partner;
            return 1;
        }
    }
    return 0;
}

int32_t FaceModel::GetEyelidPair(int32_t list, int32_t k, int32_t& vertex, int32_t& partner) const {
    if ((list != kLeftEyelidList && list != kRightEyelidList) || k < 0 || k >= kEyelidPairCount) {
        return 0;
    }
    // A free entry also returns 1, with -1 for both values, so callers walking the list must skip
    // it rather than stop.
    vertex = m_eyelids[list - kLeftEyelidList][k][0];
    partner = m_eyelids[list - kLeftEyelidList][k][1];
    return 1;
}

int32_t FaceModel::AddEdge(int32_t a, int32_t b) {
    if (!IsVertex(a) || !IsVertex(b) || a == b) {
        return 0;
    }
    try {
        // The smaller index goes first, so (7, 3) and (3, 7) name the same edge; RemoveEdge has to
        // order its pair the same way.
        m_edges.insert({std::min(a, b), std::max(a, b)});
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

int32_t FaceModel::RemoveEdge(int32_t a, int32_t b) {
    return m_edges.erase({std::min(a, b), std::max(a, b)}) > 0 ? 1 : 0;
}

int32_t FaceModel::SetTexture(const void* pixels, int32_t width, int32_t height, TextureSlot slot) {
    if (!IsValidTextureSlot(slot)) {
        return 0;
    }
    const TextureSlotSize& size = kTextureSlotSizes[slot];
    // A slot of width 0 stores no pixels. Setting it still advances its version, although the call
    // returns 0. Other slots take only a picture of exactly their size, as nothing is scaled.
    bool hasBuffer = size.width > 0;
    if (hasBuffer && (pixels == nullptr || width != size.width || height != size.height)) {
        return 0;
    }
    // Unsigned so that the counter wraps instead of overflowing.
    m_textureVersions[slot] =
        static_cast<int32_t>(static_cast<uint32_t>(m_textureVersions[slot]) + 1u);
    if (!hasBuffer) {
        return 0;
    }
    // The buffer is allocated on the first picture and reused later. A pointer from GetTexture
    // taken before that refers to the shared blank texels and will not show the new picture.
    if (!m_textures[slot]) {
        m_textures[slot].reset(new (std::nothrow) uint8_t[TextureBytes(slot)]);
        if (!m_textures[slot]) {
            return 0;
        }
    }
    memcpy(m_textures[slot].get(), pixels, TextureBytes(slot));
    return 1;
}

const uint8_t* FaceModel::GetTexture(TextureSlot slot) const {
    if (!IsValidTextureSlot(slot) || kTextureSlotSizes[slot].width == 0) {
        return nullptr;
    }
    return m_textures[slot] ? m_textures[slot].get() : kBlankTexture;
}

int32_t FaceModel::GetTextureSize(int32_t* width, int32_t* height, TextureSlot slot) const {
    if (!IsValidTextureSlot(slot)) {
        return 0;
    }
    if (width) {
        *width = kTextureSlotSizes[slot].width;
    }
    if (height) {
        *height = kTextureSlotSizes[slot].height;
    }
    return 1;
}

// Compare versions for equality only, because the counter can wrap and ClearState sets it back to
// 0. An invalid slot also reads as 0.
int32_t FaceModel::GetTextureVersion(TextureSlot slot) const {
    return IsValidTextureSlot(slot) ? m_textureVersions[slot] : 0;
}
