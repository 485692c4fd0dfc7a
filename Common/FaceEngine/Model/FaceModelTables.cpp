/*
 * Supplies the constant data that steers binding and deformation of the head. A deformation first
 * walks the FAP rows, moving the vertices bound to each row's points along one axis, then walks
 * the region rows to spread the moves of anchor points over nearby vertices. Points are named by
 * zero-based group and index throughout, so {7, 2} is 8.3. Row positions carry meaning: a FAP row
 * sits at its FAP number minus 1, and region numbers select special handling in the deformation.
 */
#include "FaceModelTables.h"

namespace FaceModelTables {

namespace {

// FAP unit types and direction codes, as in FaceModel.
constexpr int8_t NONE = 0, IRISD = 1, ES = 2, ENS = 3, MNS = 4, MW = 5, AU = 6;
// Each row holds a single code, since the deformation compares the whole value and does not test
// bits. A move sets a coordinate to neutral plus or minus value times unit: FAP 3 at 100 with a
// unit of 0.002 lowers the y of 2.1 by 0.2. Rows sharing a point must use different axes, as FAPs
// 6 and 12 do on 2.4, or the later one would overwrite the earlier.
constexpr int8_t PY = 1, MY = 2, PX = 4, MX = 8, PZ = 16, PUPIL = 32, ROLL = 64;

constexpr PointFlags B = {1, 1};  // present, FAP-driven
constexpr PointFlags P = {1, 0};  // present only
// Used for 10.1-10.4: FAPs 65-68 name these points, but a binding is refused, so those rows find
// no vertex to move.
constexpr PointFlags D = {0, 1};  // FAP-driven but never bound
constexpr PointFlags X = {0, 0};  // neither

}  // namespace

// Group 0 is MPEG-4 group 1, which has no points.
const int8_t kGroupSizes[kGroupCount] = {0, 14, 14, 6, 4, 4, 1, 10, 15, 10, 6};
// Running sums of the sizes above, to be kept in step with them. Groups 0 and 1 both start at 0
// because group 0 is empty; 8.3 is entry 43 + 2 = 45, and the last group ends at 78 + 6 = 84.
const int8_t kGroupStarts[kGroupCount] = {0, 0, 14, 28, 34, 38, 42, 43, 53, 68, 78};

// The FAP-driven flag also keeps a bound vertex out of the influence regions, so it is set for
// some points that no FAP row names: 7.1 is the rotation centre, and 8.9 and 8.10 copy the move of
// 8.1 in a separate step.
const PointFlags kPointFlags[kPointCount] = {
    B, B, B, B, B, B, B, B, B, B, P, P, P, P,     // 2.1-2.14
    B, B, B, B, B, B, P, P, P, P, P, P, P, P,     // 3.1-3.14
    B, B, B, B, B, B,                             // 4.1-4.6
    B, B, B, B,                                   // 5.1-5.4
    B, B, B, B,                                   // 6.1-6.4
    B,                                            // 7.1
    B, B, B, B, B, B, B, B, B, B,                 // 8.1-8.10
    B, B, B, P, P, P, P, X, X, X, X, P, P, P, P,  // 9.1-9.15
    D, D, D, D, X, X, P, P, P, P,                 // 10.1-10.10
    P, P, P, P, X, X,                             // 11.1-11.6
};

// unit, direction, group, first point, point count
const FapRow kFapRows[kFapCount] = {
    {NONE, 0, 0, 0, 0},       // 1 viseme
    {NONE, 0, 0, 0, 0},       // 2 expression
    {MNS, MY, 1, 0, 1},       // 3: 2.1
    {MNS, MY, 1, 1, 1},       // 4: 2.2
    {MNS, PY, 1, 2, 1},       // 5: 2.3
    {MW, PX, 1, 3, 1},        // 6: 2.4
    {MW, MX, 1, 4, 1},        // 7: 2.5
    {MNS, MY, 1, 5, 1},       // 8: 2.6
    {MNS, MY, 1, 6, 1},       // 9: 2.7
    {MNS, PY, 1, 7, 1},       // 10: 2.8
    {MNS, PY, 1, 8, 1},       // 11: 2.9
    {MNS, PY, 1, 3, 1},       // 12: 2.4
    {MNS, PY, 1, 4, 1},       // 13: 2.5
    {MNS, PZ, 1, 0, 1},       // 14: 2.1
    {MW, MX, 1, 0, 1},        // 15: 2.1
    {MNS, PZ, 1, 2, 1},       // 16: 2.3
    {MNS, PZ, 1, 1, 1},       // 17: 2.2
    {MNS, PY, 1, 9, 1},       // 18: 2.10
    {IRISD, MY, 2, 0, 1},     // 19: 3.1
    {IRISD, MY, 2, 1, 1},     // 20: 3.2
    {IRISD, PY, 2, 2, 1},     // 21: 3.3
    {IRISD, PY, 2, 3, 1},     // 22: 3.4
    {AU, PX, 0, 0, 0},        // 23
    {AU, PX, 0, 0, 0},        // 24
    {AU, MY, 0, 0, 0},        // 25
    {AU, MY, 0, 0, 0},        // 26
    {ES, PZ, 0, 0, 0},        // 27
    {ES, PZ, 0, 0, 0},        // 28
    {IRISD, PUPIL, 2, 4, 1},  // 29: 3.5
    {IRISD, PUPIL, 2, 5, 1},  // 30: 3.6
    {ENS, PY, 3, 0, 1},       // 31: 4.1
    {ENS, PY, 3, 1, 1},       // 32: 4.2
    {ENS, PY, 3, 2, 1},       // 33: 4.3
    {ENS, PY, 3, 3, 1},       // 34: 4.4
    {ENS, PY, 3, 4, 1},       // 35: 4.5
    {ENS, PY, 3, 5, 1},       // 36: 4.6
    {ES, MX, 3, 0, 1},        // 37: 4.1
    {ES, PX, 3, 1, 1},        // 38: 4.2
    {ES, PX, 4, 0, 1},        // 39: 5.1
    {ES, MX, 4, 1, 1},        // 40: 5.2
    {ENS, PY, 4, 2, 1},       // 41: 5.3
    {ENS, PY, 4, 3, 1},       // 42: 5.4
    {MW, MX, 5, 0, 1},        // 43: 6.1
    {MNS, PY, 5, 0, 1},       // 44: 6.1
    {MW, PZ, 5, 0, 1},        // 45: 6.1
    {MNS, PY, 5, 1, 1},       // 46: 6.2
    {AU, ROLL, 5, 2, 2},      // 47: 6.3, 6.4
    {AU, MY, 0, 0, 0},        // 48 head rotation about x
    {AU, PX, 0, 0, 0},        // 49 head rotation about y
    {AU, MX, 0, 0, 0},        // 50 head rotation about z
    {MNS, MY, 7, 0, 1},       // 51: 8.1
    {MNS, PY, 7, 1, 1},       // 52: 8.2
    {MW, PX, 7, 2, 1},        // 53: 8.3
    {MW, MX, 7, 3, 1},        // 54: 8.4
    {MNS, MY, 7, 4, 1},       // 55: 8.5
    {MNS, MY, 7, 5, 1},       // 56: 8.6
    {MNS, PY, 7, 6, 1},       // 57: 8.7
    {MNS, PY, 7, 7, 1},       // 58: 8.8
    {MNS, PY, 7, 2, 1},       // 59: 8.3
    {MNS, PY, 7, 3, 1},       // 60: 8.4
    {ENS, PX, 8, 0, 1},       // 61: 9.1
    {ENS, MX, 8, 1, 1},       // 62: 9.2
    {ENS, PY, 8, 2, 1},       // 63: 9.3
    {ENS, MX, 8, 2, 1},       // 64: 9.3
    {ENS, PY, 9, 0, 1},       // 65: 10.1
    {ENS, PY, 9, 1, 1},       // 66: 10.2
    {ENS, PX, 9, 2, 1},       // 67: 10.3
    {ENS, MX, 9, 3, 1},       // 68: 10.4
};

const RegionRow kRegionRows[kRegionCount] = {
    {1, {{1, 0}}},                                                          // 0: jaw (2.1)
    {8, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}}},  // 1: 2.2-2.9
    {1, {{1, 9}}},                                                          // 2: 2.10
    {2, {{2, 0}, {2, 2}}},                                                  // 3: 3.1, 3.3
    {2, {{2, 1}, {2, 3}}},                                                  // 4: 3.2, 3.4
    {3, {{3, 0}, {3, 2}, {3, 4}}},                                          // 5: 4.1, 4.3, 4.5
    {3, {{3, 1}, {3, 3}, {3, 5}}},                                          // 6: 4.2, 4.4, 4.6
    {1, {{4, 0}}},                                                          // 7: 5.1
    {1, {{4, 1}}},                                                          // 8: 5.2
    {1, {{4, 2}}},                                                          // 9: 5.3
    {1, {{4, 3}}},                                                          // 10: 5.4
    {3, {{7, 0}, {7, 4}, {7, 5}}},                                          // 11: 8.1, 8.5, 8.6
    {3, {{7, 1}, {7, 6}, {7, 7}}},                                          // 12: 8.2, 8.7, 8.8
    {1, {{7, 2}}},                                                          // 13: 8.3
    {1, {{7, 3}}},                                                          // 14: 8.4
    {1, {{8, 0}}},                                                          // 15: 9.1
    {1, {{8, 1}}},                                                          // 16: 9.2
    {1, {{8, 2}}},                                                          // 17: 9.3
};

}  // namespace FaceModelTables
