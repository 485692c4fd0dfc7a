// FaceModel::ApplyFaps: the neutral pose moved by the 68 FAP values.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "FaceModel.h"
#include "FaceModelTables.h"

using namespace FaceModelTables;

namespace {

constexpr float kWeightThreshold = 1e-8f;
constexpr float kWeightCap = 1e8f;

float InverseSquareDistance(float dx, float dy) {
    float s = dx * dx + dy * dy;
    return s > kWeightThreshold ? 1.0f / s : kWeightCap;
}

float InverseCubeDistance(float dx, float dy) {
    float squared = dx * dx + dy * dy;
    float s = squared * std::sqrt(squared);
    return s > kWeightThreshold ? 1.0f / s : kWeightCap;
}

// Box of neutral x and y over the regions handled so far.
struct Box {
    float minX = FLT_MAX;
    float maxX = -FLT_MAX;
    float minY = FLT_MAX;
    float maxY = -FLT_MAX;

    void Extend(const Vec3f& p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
};

// The two regions around the eyebrows' inner points fall off faster.
bool UsesCubeWeights(int32_t region) {
    return region == 7 || region == 8;
}

}  // namespace

int32_t FaceModel::ApplyFaps() {
    if (!m_poseSaved[1]) {
        return 0;
    }
    // The units are measured on saved pose 1, which a deformation never changes.
    float units[kFapuTypeCount];
    for (int32_t type = 0; type < kFapuTypeCount; ++type) {
        units[type] = GetFapu(type);
    }
    std::copy(m_saved[1].begin(), m_saved[1].end(), m_current.begin());
    ApplyFeaturePointMoves(units);
    ApplyJaw();
    ApplyInfluenceRegions();
    ApplyUpperLip();
    ApplyEyelids();
    m_headRotation = Vec3f(units[kFapuAu] * static_cast<float>(m_faps[47]),
                           units[kFapuAu] * static_cast<float>(m_faps[48]),
                           units[kFapuAu] * static_cast<float>(m_faps[49]));
    return 1;
}

void FaceModel::ApplyFeaturePointMoves(const float (&units)[kFapuTypeCount]) {
    const std::vector<Vec3f>& neutral = m_saved[1];
    for (int32_t fap = 0; fap < kFapCount; ++fap) {
        const FapRow& row = kFapRows[fap];
        float unit = units[row.unitType];
        if (unit == 0.0f) {
            continue;
        }
        float move = static_cast<float>(m_faps[fap]) * unit;
        for (int32_t k = 0; k < row.pointCount; ++k) {
            int32_t v = BoundVertex(row.group, row.firstIndex + k);
            if (v < 0) {
                continue;
            }
            const Vec3f& n = neutral[v];
            Vec3f& p = m_current[v];
            switch (row.direction) {
                case kFapDirPlusY:
                    p.y = n.y + move;
                    break;
                case kFapDirMinusY:
                    p.y = n.y - move;
                    break;
                case kFapDirPlusX:
                    p.x = n.x + move;
                    break;
                case kFapDirMinusX:
                    p.x = n.x - move;
                    break;
                case kFapDirPlusZ:
                    p.z = n.z + move;
                    break;
                default:
                    break;  // pupil size and tongue roll move no vertex
            }
        }
    }
}

void FaceModel::ApplyJaw() {
    const std::vector<Vec3f>& neutral = m_saved[1];
    int32_t jaw = BoundVertex(1, 0);  // 2.1
    if (jaw < 0) {
        return;
    }
    Vec3f d = m_current[jaw] - neutral[jaw];
    for (int32_t v : m_regions[0]) {
        m_current[v] = neutral[v] + d;
    }
    int32_t chin = BoundVertex(1, 9);  // 2.10 already carries FAP 18's move
    if (chin >= 0) {
        m_current[chin] = m_current[chin] + d;
    }
}

void FaceModel::ApplyInfluenceRegions() {
    const std::vector<Vec3f>& neutral = m_saved[1];
    Box box;  // grows over the regions in order, never reset
    for (int32_t r = 1; r < kRegionCount; ++r) {
        const std::vector<int32_t>& list = m_regions[r];
        for (int32_t v : list) {
            box.Extend(neutral[v]);
        }
        if (list.size() < 2) {
            continue;
        }
        const RegionRow& row = kRegionRows[r];
        // The bound anchors, in table order. Their current positions are read
        // per member, since an anchor's vertex may itself be a member.
        int32_t anchors[kMaxRegionAnchors];
        int32_t anchorCount = 0;
        for (int32_t k = 0; k < row.anchorCount; ++k) {
            int32_t a = BoundVertex(row.anchors[k].group, row.anchors[k].index);
            if (a >= 0) {
                anchors[anchorCount++] = a;
                box.Extend(neutral[a]);
            }
        }
        float (*boxWeight)(float, float) =
            UsesCubeWeights(r) ? InverseCubeDistance : InverseSquareDistance;
        for (int32_t v : list) {
            const Vec3f& nv = neutral[v];
            float weights[kMaxRegionAnchors];
            Vec3f moves[kMaxRegionAnchors];
            float total = 0.0f;
            for (int32_t k = 0; k < anchorCount; ++k) {
                const Vec3f& na = neutral[anchors[k]];
                moves[k] = m_current[anchors[k]] - na;
                weights[k] = InverseSquareDistance(nv.x - na.x, nv.y - na.y);
                total += weights[k];
            }
            total += boxWeight(nv.x - box.minX, 0.0f);
            total += boxWeight(nv.x - box.maxX, 0.0f);
            total += boxWeight(0.0f, nv.y - box.minY);
            total += boxWeight(0.0f, nv.y - box.maxY);
            for (int32_t k = 0; k < anchorCount; ++k) {
                m_current[v] = m_current[v] + moves[k] * (weights[k] / total);
            }
        }
    }
}

void FaceModel::ApplyUpperLip() {
    const std::vector<Vec3f>& neutral = m_saved[1];
    int32_t lip = BoundVertex(7, 0);  // 8.1
    if (lip < 0) {
        return;
    }
    Vec3f d = m_current[lip] - neutral[lip];
    for (int32_t index : {8, 9}) {  // 8.9 and 8.10
        int32_t v = BoundVertex(7, index);
        if (v >= 0) {
            m_current[v] = neutral[v] + d;
        }
    }
}

void FaceModel::ApplyEyelids() {
    // Left eye: 3.1 upper lid and 3.3 lower lid; right eye: 3.2 and 3.4.
    for (int32_t side = 0; side < 2; ++side) {
        int32_t s = BoundVertex(2, side);
        int32_t t = BoundVertex(2, side + 2);
        for (const auto& pair : m_eyelids[side]) {
            CorrectEyelid(s, t, pair[0], pair[1]);
            CorrectEyelid(t, s, pair[1], pair[0]);
        }
    }
}

// Moves vertex a's height by the travel of s from its neutral height towards
// t's neutral height, scaled to the neutral gap between a and its partner b.
void FaceModel::CorrectEyelid(int32_t s, int32_t t, int32_t a, int32_t b) {
    const std::vector<Vec3f>& neutral = m_saved[1];
    if (!IsVertex(s) || !IsVertex(t) || neutral[s].y == neutral[t].y || a < 0 || b < 0) {
        return;
    }
    m_current[a].y = neutral[b].y + (neutral[a].y - neutral[b].y) *
                                        (m_current[s].y - neutral[t].y) /
                                        (neutral[s].y - neutral[t].y);
}
