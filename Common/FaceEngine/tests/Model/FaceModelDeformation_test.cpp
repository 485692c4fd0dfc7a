/*
 * Checks how a face model's vertices and head rotation respond to FAP values. Each test describes
 * a small mesh without triangles, sets FAPs by zero-based number, calls ApplyFaps once the values
 * are in, and compares current vertices with the saved neutral ones. Coordinates are chosen so
 * that the distance units become simple numbers and the expected moves can be worked out by hand.
 * The tests go from single feature points to vertices that follow them: the jaw, the lip corners,
 * weighted regions and the eyelids. Head rotation is read back separately from the mesh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "FaceModel.h"
#include "FaceModelTestUtil.h"

namespace {

// A model described vertex by vertex, then built with its neutral pose saved.
struct Rig {
    // A vertex's position in this list becomes its number in the model, so the number Add returns
    // can be used before Build runs.
    std::vector<Vec3f> vertices;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> bindings;  // group, index, vertex
    std::vector<std::pair<int32_t, int32_t>> members;             // region, vertex

    int32_t Add(float x, float y, float z = 0.0f) {
        vertices.push_back({x, y, z});
        return static_cast<int32_t>(vertices.size()) - 1;
    }
    // Adds a vertex and binds a feature point to it. Both numbers are one less than in the point's
    // name: (7, 8) is point 8.9.
    int32_t Point(int32_t group, int32_t index, float x, float y, float z = 0.0f) {
        int32_t v = Add(x, y, z);
        bindings.emplace_back(group, index, v);
        return v;
    }
    // Adds a vertex that belongs to a region without being a feature point, so it can move only by
    // following others.
    int32_t Member(int32_t region, float x, float y, float z = 0.0f) {
        int32_t v = Add(x, y, z);
        members.emplace_back(region, v);
        return v;
    }
    std::unique_ptr<FaceModel> Build() const {
        auto m = std::make_unique<FaceModel>(static_cast<int32_t>(vertices.size()), 0);
        for (size_t i = 0; i < vertices.size(); ++i) {
            m->SetVertexVec(static_cast<int32_t>(i), vertices[i]);
        }
        for (const auto& [group, index, vertex] : bindings) {
            // EXPECT is used because the fatal ASSERT forms can't stand in a function that returns
            // a value.
            EXPECT_EQ(m->SetFeaturePointVertex(group, index, vertex), 1);
        }
        for (const auto& [region, vertex] : members) {
            EXPECT_EQ(m->EditRegionVertex(vertex, region, 1), 1);
        }
        // Comes after the vertices are set, because slot 1 takes the positions as they are now.
        // ApplyFaps needs this pose and returns 0 without it.
        m->SaveVertices(1);
        return m;
    }
};

Vec3f Current(const FaceModel& m, int32_t v) {
    Vec3f p;
    m.GetVertex(v, p);
    return p;
}

Vec3f Neutral(const FaceModel& m, int32_t v) {
    Vec3f p;
    m.GetSavedVertex(1, v, p);
    return p;
}

// Binds the points every distance unit is measured between:
// IRISD 2/1024, ES 6/1024, ENS 5/1024, MNS 3/1024, MW 4/1024.
void AddUnitPoints(Rig& rig) {
    // For example, 3.1 and 3.3 are 10 - 8 = 2 apart, and 9.15 and 2.2 are 4 - 1 = 3 apart. These
    // points take vertex numbers 0 to 7 in a new rig, so what a test adds next starts at 8.
    rig.Point(2, 0, 0, 10);  // 3.1
    rig.Point(2, 2, 0, 8);   // 3.3
    rig.Point(2, 4, -3, 9);  // 3.5
    rig.Point(2, 5, 3, 9);   // 3.6
    rig.Point(8, 14, 0, 4);  // 9.15
    rig.Point(1, 1, 0, 1);   // 2.2
    rig.Point(7, 2, -2, 0);  // 8.3
    rig.Point(7, 3, 2, 0);   // 8.4
}

TEST(FaceModelDeformation, NeedsTheNeutralPose) {
    // Built by hand because Rig saves the neutral pose. FAP 49 is set to a value that would
    // otherwise turn the head by 1.
    FaceModel m(2, 0);
    m.SetVertex(1, 1, 2, 3);
    m.SetFeaturePointVertex(1, 0, 1);
    m.SetFap(48, 100000);
    EXPECT_EQ(m.ApplyFaps(), 0);
    ExpectVec(Current(m, 1), Vec3f(1, 2, 3));
    Vec3f rotation;
    m.GetHeadRotation(rotation);
    EXPECT_EQ(rotation, Vec3f());
}

TEST(FaceModelDeformation, AllFapsZeroGiveExactlyTheNeutralPose) {
    Rig rig;
    AddUnitPoints(rig);
    rig.Point(1, 0, 0.5f, -2);  // 2.1
    rig.Member(0, 1, -3);
    rig.Member(1, 0.25f, 0.75f);
    rig.Member(1, -0.5f, 0.5f);
    auto m = rig.Build();
    // Deforming first makes the second half meaningful: the zeros must undo the earlier moves, so
    // each application has to start from the neutral pose and not add to the last result.
    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        m->SetFap(fap, 300 + fap);
    }
    ASSERT_EQ(m->ApplyFaps(), 1);
    // Vertex 9 is the region 0 member, added after the eight unit points and 2.1. It follows the
    // jaw.
    ASSERT_NE(Current(*m, 9), Neutral(*m, 9));  // the values did deform it

    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        m->SetFap(fap, 0);
    }
    ASSERT_EQ(m->ApplyFaps(), 1);
    for (int32_t v = 0; v < m->GetVertexCount(); ++v) {
        EXPECT_EQ(Current(*m, v), Neutral(*m, v)) << v;
    }
    Vec3f rotation;
    m->GetHeadRotation(rotation);
    EXPECT_EQ(rotation, Vec3f());
}

TEST(FaceModelDeformation, OneFapMovesItsPointByValueTimesUnitAlongItsAxis) {
    struct Case {
        int32_t fap;  // 1-based
        int32_t value;
        int32_t group, index;
        // The move is the value times the unit's numerator: 100 * 3 = 300 for FAP 3. A negative
        // value reverses the axis, so FAP 15 at -10 moves its point by +40 in x.
        Vec3f move;  // expected, in 1/1024
    } cases[] = {
        {3, 100, 1, 0, {0, -300, 0}},  // 2.1, MNS, -y
        {14, 100, 1, 0, {0, 0, 300}},  // 2.1, MNS, +z
        {15, -10, 1, 0, {40, 0, 0}},   // 2.1, MW, -x
        {6, 50, 1, 3, {200, 0, 0}},    // 2.4, MW, +x
        {19, 7, 2, 0, {0, -14, 0}},    // 3.1, IRISD, -y (a unit point itself)
        {38, 2, 3, 1, {12, 0, 0}},     // 4.2, ES, +x
        {41, 3, 4, 2, {0, 15, 0}},     // 5.3, ENS, +y
        {53, 5, 7, 2, {20, 0, 0}},     // 8.3, MW, +x
        {64, 1, 8, 2, {-5, 0, 0}},     // 9.3, ENS, -x
        {29, 500, 2, 4, {0, 0, 0}},    // pupil size moves nothing
        {47, 500, 5, 2, {0, 0, 0}},    // nor does tongue roll
        {23, 500, 1, 0, {0, 0, 0}},    // a FAP without points
    };
    for (const Case& c : cases) {
        Rig rig;
        AddUnitPoints(rig);
        // Binds the points that the unit points don't cover, including two tongue points, so a FAP
        // that should move nothing has a vertex it could have moved.
        const int32_t moving[][2] = {{1, 0}, {1, 3}, {3, 1}, {4, 2}, {8, 2}, {5, 2}, {5, 3}};
        for (const auto& [group, index] : moving) {
            rig.Point(group, index, 0.125f * group, -0.25f * index, 1.5f);
        }
        auto m = rig.Build();
        int32_t moved = m->GetFeaturePointVertex(c.group, c.index);
        // A negative number would match no vertex in the loop, and the case would then check only
        // that nothing moved.
        ASSERT_GE(moved, 0);
        m->SetFap(c.fap - 1, c.value);
        ASSERT_EQ(m->ApplyFaps(), 1);
        // Checks the whole mesh, so a FAP that also drags a second point is caught.
        for (int32_t v = 0; v < m->GetVertexCount(); ++v) {
            Vec3f expected = Neutral(*m, v);
            if (v == moved) {
                expected = expected + c.move * (1.0f / 1024);
            }
            Vec3f p = Current(*m, v);
            EXPECT_FLOAT_EQ(p.x, expected.x) << "FAP " << c.fap << " vertex " << v;
            EXPECT_FLOAT_EQ(p.y, expected.y) << "FAP " << c.fap << " vertex " << v;
            EXPECT_FLOAT_EQ(p.z, expected.z) << "FAP " << c.fap << " vertex " << v;
        }
        Vec3f rotation;
        m->GetHeadRotation(rotation);
        EXPECT_EQ(rotation, Vec3f());
    }
}

TEST(FaceModelDeformation, JawCarriesRegionZeroAndTheChin) {
    Rig rig;
    rig.Point(8, 14, 0, 512);  // 9.15 and 2.2 make MNS = 1
    rig.Point(1, 1, 0, -512);
    int32_t jaw = rig.Point(1, 0, 0, -600, 10);  // 2.1
    int32_t chin = rig.Point(1, 9, 0, -700, 5);  // 2.10
    // The members lie at different distances and depths from 2.1 but must all move by the same
    // amount: region 0 follows the jaw rigidly, without the distance weights of the lip and
    // eyebrow regions.
    std::vector<int32_t> region0 = {rig.Member(0, 5, -650, 3), rig.Member(0, -5, -640, 2),
                                    rig.Member(0, 40, -500, -1)};
    // Lies close to the jaw but belongs to no region, so it must stay. Membership decides what
    // follows, not position.
    int32_t outside = rig.Add(1, -620, 0);
    auto m = rig.Build();
    m->SetFap(2, 10);  // FAP 3: jaw down 10
    m->SetFap(13, 4);  // FAP 14: jaw forward 4
    m->SetFap(17, 3);  // FAP 18: chin up 3
    ASSERT_EQ(m->ApplyFaps(), 1);

    Vec3f d(0, -10, 4);
    ExpectVec(Current(*m, jaw) - Neutral(*m, jaw), d);
    for (int32_t v : region0) {
        ExpectVec(Current(*m, v), Neutral(*m, v) + d);
    }
    // The chin adds its own FAP to the jaw's move: down 10 and up 3 gives -7 in y, with 4 forward.
    ExpectVec(Current(*m, chin), Neutral(*m, chin) + d + Vec3f(0, 3, 0));
    ExpectVec(Current(*m, outside), Neutral(*m, outside));
}

TEST(FaceModelDeformation, UpperLipCornersFollowPointEightOne) {
    Rig rig;
    rig.Point(8, 14, 0, 512);  // MNS = 1
    rig.Point(1, 1, 0, -512);
    int32_t lip = rig.Point(7, 0, 0, -100);        // 8.1
    int32_t left = rig.Point(7, 8, -20, -105, 1);  // 8.9
    int32_t right = rig.Point(7, 9, 20, -105, 1);  // 8.10
    auto m = rig.Build();
    // No FAP is set for the corners themselves, so their full 6 down comes from 8.1 alone.
    m->SetFap(50, 6);  // FAP 51: 8.1 down 6
    ASSERT_EQ(m->ApplyFaps(), 1);
    ExpectVec(Current(*m, lip), Neutral(*m, lip) + Vec3f(0, -6, 0));
    ExpectVec(Current(*m, left), Neutral(*m, left) + Vec3f(0, -6, 0));
    ExpectVec(Current(*m, right), Neutral(*m, right) + Vec3f(0, -6, 0));
}

// Region vertex V at (2, 1) with its one anchor at (1, 0), inside a box of
// x and y in [-4, 4]: W = 1/2 + 1/36 + 1/4 + 1/25 + 1/9, so V follows the
// anchor by (1/2) / W = 0.5382775.
constexpr float kInsideShare = 0.5382775f;

// In W, 1/2 is the inverse squared distance from (2, 1) to the anchor. The rest are the same for
// the four box sides: 6 and 2 away in x, 5 and 3 in y. The sides act like anchors that don't move,
// so they hold the vertex back.
TEST(FaceModelDeformation, RegionBoxGrowsOverTheRegionsInOrder) {
    Rig rig;
    // 8.3 and 8.4 make MW = 1/1024; FAP 54 moves 8.4 by -1 in x.
    rig.Point(7, 2, 0, 0);
    rig.Point(7, 3, 1, 0);
    // Region 13 (anchor 8.3, which stays) spans the box; region 14's own
    // vertices alone would span only x in [1, 2] and y in [-1, 1].
    int32_t corner1 = rig.Member(13, -4, -4);
    int32_t corner2 = rig.Member(13, 4, 4);
    int32_t upper = rig.Member(14, 2, 1);
    int32_t lower = rig.Member(14, 2, -1);
    auto m = rig.Build();
    // 1024 times a mouth width of 1/1024 is a move of exactly 1, so the change in x reads directly
    // as the share.
    m->SetFap(53, 1024);
    ASSERT_EQ(m->ApplyFaps(), 1);

    ExpectVec(Current(*m, corner1), Neutral(*m, corner1));
    ExpectVec(Current(*m, corner2), Neutral(*m, corner2));
    EXPECT_NEAR(Current(*m, upper).x, 2 - kInsideShare, 1e-5);
    EXPECT_NEAR(Current(*m, lower).x, 2 - kInsideShare, 1e-5);
    EXPECT_EQ(Current(*m, upper).y, 1.0f);
    EXPECT_EQ(Current(*m, lower).z, 0.0f);
}

TEST(FaceModelDeformation, UnboundAnchorsAreLeftOut) {
    Rig rig;
    rig.Point(8, 14, 0, 100);  // MNS = 1/1024; FAP 51 moves 8.1 by -1 in y
    rig.Point(1, 1, 0, 99);
    rig.Point(7, 0, 1, 0);  // 8.1; 8.5 and 8.6, region 11's other anchors, stay unbound
    int32_t v = rig.Member(11, 2, 1);
    // These two only stretch the box to -4 and 4, which gives the vertex the same weights as in
    // the test above.
    rig.Member(11, -4, -4);
    rig.Member(11, 4, 4);
    auto m = rig.Build();
    m->SetFap(50, 1024);
    ASSERT_EQ(m->ApplyFaps(), 1);
    // An unbound anchor that still counted would add a weight to W and change the share, so this
    // number shows that the two are skipped.
    EXPECT_NEAR(Current(*m, v).y, 1 - kInsideShare, 1e-5);
    EXPECT_EQ(Current(*m, v).x, 2.0f);
}

TEST(FaceModelDeformation, EyebrowRegionsUseCubeBoxWeights) {
    // The same layout as above in region 7 (anchor 5.1, FAP 39 +x by ES):
    // W = 1/2 + 1/216 + 1/8 + 1/125 + 1/27 and the share is (1/2) / W.
    Rig rig;
    // ES is 1024 / 1024 = 1, so FAP 39 at 1 moves the anchor by 1 in x.
    rig.Point(2, 4, 0, 50);  // 3.5 and 3.6 make ES = 1
    rig.Point(2, 5, 1024, 50);
    rig.Point(4, 0, 1, 0);  // 5.1
    int32_t v = rig.Member(7, 2, 1);
    rig.Member(7, -4, -4);
    rig.Member(7, 4, 4);
    auto m = rig.Build();
    m->SetFap(38, 1);
    ASSERT_EQ(m->ApplyFaps(), 1);
    // Cubing shrinks the side terms from about 0.43 to 0.17 while the anchor keeps its 1/2, so
    // eyebrow vertices follow more closely: 0.74 instead of 0.54.
    EXPECT_NEAR(Current(*m, v).x, 2 + 0.7411067f, 1e-5);
}

TEST(FaceModelDeformation, VertexOnAnAnchorFollowsItAlmostExactly) {
    Rig rig;
    rig.Point(7, 2, 0, 0);  // 8.3, moved +1 in x by FAP 53 with MW = 4/1024
    rig.Point(7, 3, 4, 0);
    // Shares x and y with the anchor but lies 7 away in z. It still follows almost fully, so depth
    // does not count in the distance; with it, the share would be only about 1/23. The zero
    // distance must also give a finite weight.
    int32_t on = rig.Member(13, 0, 0, 7);
    rig.Member(13, -3, -3);
    rig.Member(13, 3, 3);
    auto m = rig.Build();
    m->SetFap(52, 256);
    ASSERT_EQ(m->ApplyFaps(), 1);
    EXPECT_NEAR(Current(*m, on).x, 1.0f, 1e-6);
    EXPECT_EQ(Current(*m, on).z, 7.0f);
}

TEST(FaceModelDeformation, EyelidsFollowTheTravelOfTheirEyePoints) {
    struct Case {
        // The eye points are 2 apart and the lids 1 apart. A lid closes the same fraction of its
        // gap as its eye point travels: FAP 19 at 1024 moves 3.1 down 2, the whole way, so the
        // upper lid drops 1 to 8.5. With both at 512 each lid goes half way and they meet at 9.0.
        int32_t upperFap, lowerFap;  // FAPs 19 and 21, IRISD = 2/1024
        float upperLid, lowerLid;    // expected heights
    } cases[] = {
        {0, 0, 9.5f, 8.5f},   {1024, 0, 8.5f, 8.5f},  {512, 0, 9.0f, 8.5f},
        {0, 512, 9.5f, 9.0f}, {512, 512, 9.0f, 9.0f},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.Point(2, 0, 0, 10);  // 3.1
        rig.Point(2, 2, 0, 8);   // 3.3
        int32_t upper = rig.Add(1, 9.5f, 2);
        int32_t lower = rig.Add(1, 8.5f, 2);
        // With its eye points unbound, this pair has no travel to follow and must stay exactly
        // neutral, while ApplyFaps still succeeds.
        int32_t rightUpper = rig.Add(-1, 9.5f, 2);  // right eye: 3.2 and 3.4 unbound
        int32_t rightLower = rig.Add(-1, 8.5f, 2);
        auto m = rig.Build();
        ASSERT_EQ(m->SetEyelidPair(3, upper, lower), 1);
        ASSERT_EQ(m->SetEyelidPair(4, rightUpper, rightLower), 1);
        m->SetFap(18, c.upperFap);
        m->SetFap(20, c.lowerFap);
        ASSERT_EQ(m->ApplyFaps(), 1);
        EXPECT_FLOAT_EQ(Current(*m, upper).y, c.upperLid) << c.upperFap << "/" << c.lowerFap;
        EXPECT_FLOAT_EQ(Current(*m, lower).y, c.lowerLid) << c.upperFap << "/" << c.lowerFap;
        EXPECT_EQ(Current(*m, upper).x, 1.0f);
        EXPECT_EQ(Current(*m, upper).z, 2.0f);
        EXPECT_EQ(Current(*m, rightUpper), Neutral(*m, rightUpper));
        EXPECT_EQ(Current(*m, rightLower), Neutral(*m, rightLower));
    }
}

TEST(FaceModelDeformation, HeadRotationFromFapsFortyEightToFifty) {
    Rig rig;
    int32_t v = rig.Point(6, 0, 1, 2, 3);  // 7.1
    auto m = rig.Build();
    // FAPs 48, 49 and 50 go to x, y and z in that order, each divided by 100000: 50000 gives 0.5
    // and -25000 gives -0.25.
    m->SetFap(47, 50000);
    m->SetFap(48, 100000);
    m->SetFap(49, -25000);
    ASSERT_EQ(m->ApplyFaps(), 1);
    Vec3f rotation;
    m->GetHeadRotation(rotation);
    EXPECT_NEAR(rotation.x, 0.5f, 1e-6);
    EXPECT_NEAR(rotation.y, 1.0f, 1e-6);
    EXPECT_NEAR(rotation.z, -0.25f, 1e-6);
    // The rotation is only reported, so whoever draws the model has to apply it.
    EXPECT_EQ(Current(*m, v), Neutral(*m, v));  // the mesh itself does not turn
}

}  // namespace
