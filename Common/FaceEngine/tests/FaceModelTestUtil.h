// Comparison of everything a face model lets a caller read back.
#pragma once

#include <gtest/gtest.h>

#include "FaceModel.h"

// Allows 4 units in the last place per coordinate, for positions that come out of arithmetic. The
// allowance shrinks with the value, so an expected 0 leaves almost no slack.
inline void ExpectVec(const Vec3f& actual, const Vec3f& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

inline void ExpectSameModel(const FaceModel& a, const FaceModel& b) {
    // The counts are fatal checks because the loops below index both models by a's counts. A fatal
    // failure returns from this function only, and the calling test goes on.
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    ASSERT_EQ(a.GetTriangleCount(), b.GetTriangleCount());
    for (int32_t n = 0; n < a.GetVertexCount(); ++n) {
        Vec3f va, vb;
        ASSERT_EQ(a.GetVertex(n, va), 1);
        ASSERT_EQ(b.GetVertex(n, vb), 1);
        // Compares exactly, unlike ExpectVec: a rounding difference in the last bit counts as a
        // different model.
        EXPECT_EQ(va, vb) << "vertex " << n;
    }
    for (int32_t n = 0; n < a.GetTriangleCount(); ++n) {
        int32_t ca[3], cb[3];
        ASSERT_EQ(a.GetTriangle(n, ca[0], ca[1], ca[2]), 1);
        ASSERT_EQ(b.GetTriangle(n, cb[0], cb[1], cb[2]), 1);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(ca[k], cb[k]) << "triangle " << n << " corner " << k;
            float ua, va, ub, vb;
            a.GetTexCoord(n, k, ua, va);
            b.GetTexCoord(n, k, ub, vb);
            EXPECT_EQ(ua, ub);
            EXPECT_EQ(va, vb);
            Vec3f na, nb;
            a.GetCornerNormal(n, k, na);
            b.GetCornerNormal(n, k, nb);
            EXPECT_EQ(na, nb) << "triangle " << n << " normal " << k;
        }
        // Both start at the same value, so the comparison is defined even if a call leaves its
        // output alone.
        TextureSlot sa = -1, sb = -1;
        a.GetTriangleTexture(n, sa);
        b.GetTriangleTexture(n, sb);
        EXPECT_EQ(sa, sb) << "triangle " << n;
    }
    // Groups and indexes count from 0 here, while the message prints the usual point name: group
    // 7, index 0 is point 8.1.
    for (int32_t g = 0; g < FaceModel::kGroupCount; ++g) {
        for (int32_t i = 0; i < a.GetGroupSize(g); ++i) {
            EXPECT_EQ(a.GetFeaturePointVertex(g, i), b.GetFeaturePointVertex(g, i))
                << "point " << g + 1 << "." << i + 1;
        }
    }
    for (int32_t r = 0; r < FaceModel::kRegionCount; ++r) {
        // Members are compared position by position, so the same vertices listed in another order
        // count as a difference.
        ASSERT_EQ(a.GetRegionVertexCount(r), b.GetRegionVertexCount(r)) << "region " << r;
        for (int32_t k = 0; k < a.GetRegionVertexCount(r); ++k) {
            EXPECT_EQ(a.GetRegionVertex(r, k), b.GetRegionVertex(r, k));
        }
    }
    for (int32_t list : {FaceModel::kLeftEyelidList, FaceModel::kRightEyelidList}) {
        for (int32_t k = 0; k < FaceModel::kEyelidPairCount; ++k) {
            int32_t av, ap, bv, bp;
            a.GetEyelidPair(list, k, av, ap);
            b.GetEyelidPair(list, k, bv, bp);
            EXPECT_EQ(av, bv);
            EXPECT_EQ(ap, bp);
        }
    }
}
