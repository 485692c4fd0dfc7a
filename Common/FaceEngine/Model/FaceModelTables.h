// Built-in tables of the face model: the feature-point groups, the FAP table
// and the anchors of the influence regions.
#pragma once

#include <cstdint>

namespace FaceModelTables {

struct PointFlags {
    int8_t present;
    int8_t fapDriven;
};

// A feature point as (group, index within the group), both from 0.
struct PointRef {
    int8_t group;
    int8_t index;
};

// The points a FAP moves are consecutive points of one group.
struct FapRow {
    int8_t unitType;
    int8_t direction;
    int8_t group;
    int8_t firstIndex;
    int8_t pointCount;
};

constexpr int32_t kGroupCount = 11;
constexpr int32_t kPointCount = 84;
constexpr int32_t kFapCount = 68;
constexpr int32_t kRegionCount = 18;
constexpr int32_t kMaxRegionAnchors = 8;

struct RegionRow {
    int8_t anchorCount;
    PointRef anchors[kMaxRegionAnchors];
};

extern const int8_t kGroupSizes[kGroupCount];
// First entry of each group in the flat list of 84 points.
extern const int8_t kGroupStarts[kGroupCount];
extern const PointFlags kPointFlags[kPointCount];
extern const FapRow kFapRows[kFapCount];
// Region 0 lists 2.1, the jaw point it follows.
extern const RegionRow kRegionRows[kRegionCount];

}  // namespace FaceModelTables
