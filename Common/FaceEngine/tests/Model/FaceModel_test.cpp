/*
 * Tests the face model directly, without files: geometry, saved poses, feature points, regions,
 * eyelid pairs, edges, textures, derived measures and the lock. Each test builds a small model of
 * its own, changes it through setters and reads it back through getters. Most calls report success
 * as 1 and refusal as 0, and a refused setter must leave the model as it was. Some operations
 * depend on earlier ones: feature point bindings decide which vertices a region accepts, and
 * measured FAP units need both bindings and a pose saved in slot 1.
 */
#include "FaceModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "FaceModelTestUtil.h"

namespace {

TEST(FaceModel, NewModelStartsEmptyAndValid) {
    // Negative counts are taken as 0 and still give a usable, empty model.
    FaceModel negative(-3, -1);
    EXPECT_EQ(negative.GetVertexCount(), 0);
    EXPECT_EQ(negative.GetTriangleCount(), 0);

    FaceModel noVertices(0, 2);  // triangles without vertices have no corners to give
    int32_t a, b, c;
    EXPECT_EQ(noVertices.GetTriangle(0, a, b, c), 0);
    EXPECT_EQ(noVertices.ComputeTriangleNormal(0), 0);

    FaceModel m(4, 2);
    // With at least one vertex, a new triangle has valid corners, all on vertex 0. That is why the
    // model without vertices above has to fail instead.
    ASSERT_EQ(m.GetTriangle(1, a, b, c), 1);
    EXPECT_EQ(a + b + c, 0);
    int32_t total = 0;
    for (int32_t g = 0; g < FaceModel::kGroupCount; ++g) {
        for (int32_t i = 0; i < m.GetGroupSize(g); ++i) {
            EXPECT_EQ(m.GetFeaturePointVertex(g, i), -1);
            ++total;
        }
    }
    // The same 84 points make up the fixed feature point block of the binary model file, so a
    // change to the group table also changes the file layout.
    EXPECT_EQ(total, 84);
    // A size of 0 means the group exists but has no points, while -1 means there is no such group.
    // Valid group indices run from 0 to 10.
    EXPECT_EQ(m.GetGroupSize(0), 0);
    EXPECT_EQ(m.GetGroupSize(8), 15);
    EXPECT_EQ(m.GetGroupSize(11), -1);
    EXPECT_EQ(m.GetGroupSize(-1), -1);
    for (int32_t r = 0; r < FaceModel::kRegionCount; ++r) {
        EXPECT_EQ(m.GetRegionVertexCount(r), 0);
    }
    EXPECT_EQ(m.IsAtSavedPose(0) + m.IsAtSavedPose(1), 0);
    EXPECT_EQ(m.IsAnimating(), 0);
    // Starts with a value that cannot pass by accident, so the check shows that GetPivot writes
    // its result even when point 7.1 is unbound.
    Vec3f pivot(9, 9, 9);
    m.GetPivot(pivot);
    EXPECT_EQ(pivot, Vec3f());
}

// Valid values are stored first, then the refused calls run, and the stored values are read back
// at the end to show that nothing was written along the way.
TEST(FaceModel, BadIndicesFailAndChangeNothing) {
    FaceModel m(3, 1);
    m.SetVertex(0, 1, 2, 3);
    m.SetTriangle(0, 0, 1, 2);
    m.SetTexCoord(0, 0, 0.5f, 0.25f);
    m.SetTriangleTexture(0, 2);

    EXPECT_EQ(m.SetVertex(3, 0, 0, 0), 0);
    EXPECT_EQ(m.SetVertex(-1, 0, 0, 0), 0);
    EXPECT_EQ(m.SetTriangle(1, 0, 1, 2), 0);
    // One bad corner refuses the whole triangle. Corners 0 and 1 are valid here, but vertex 3 is
    // one past the last of three.
    EXPECT_EQ(m.SetTriangle(0, 0, 1, 3), 0);
    EXPECT_EQ(m.SetTriangle(0, -1, 1, 2), 0);
    EXPECT_EQ(m.SetTexCoord(0, 3, 9, 9), 0);
    EXPECT_EQ(m.SetTexCoord(-1, 0, 9, 9), 0);
    EXPECT_EQ(m.SetTriangleTexture(0, 10), 0);
    EXPECT_EQ(m.SetTriangleTexture(0, -1), 0);
    // FAP indices are 0-based, so 67 is the last of the 68.
    EXPECT_EQ(m.SetFap(68, 1), 0);
    EXPECT_EQ(m.SetFap(-1, 1), 0);
    Vec3f out;
    EXPECT_EQ(m.GetVertex(3, out), 0);
    EXPECT_EQ(m.GetCornerNormal(0, 3, out), 0);

    Vec3f v;
    m.GetVertex(0, v);
    EXPECT_EQ(v, Vec3f(1, 2, 3));
    int32_t a, b, c;
    m.GetTriangle(0, a, b, c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    float u, tv;
    m.GetTexCoord(0, 0, u, tv);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(tv, 0.25f);
    TextureSlot slot;
    m.GetTriangleTexture(0, slot);
    EXPECT_EQ(slot, 2);
}

// The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which is divided by its
// length 6 to give (0, 0, 1). With corners 1 and 2 swapped, the product is (0, 0, -6).
TEST(FaceModel, NormalIsTheUnitCrossProductAtAllCorners) {
    FaceModel m(3, 1);
    m.SetVertex(0, 0, 0, 0);
    m.SetVertex(1, 2, 0, 0);  // long edges: the result must still be of unit length
    m.SetVertex(2, 2, 3, 0);
    m.SetTriangle(0, 0, 1, 2);
    ASSERT_EQ(m.ComputeTriangleNormal(0), 1);
    for (int32_t corner = 0; corner < 3; ++corner) {
        Vec3f n;
        m.GetCornerNormal(0, corner, n);
        ExpectVec(n, Vec3f(0, 0, 1));
    }
    m.SetTriangle(0, 0, 2, 1);  // the other winding points the other way
    m.ComputeTriangleNormal(0);
    Vec3f n;
    m.GetCornerNormal(0, 1, n);
    ExpectVec(n, Vec3f(0, 0, -1));
}

// There are two pose slots, 0 and 1. A slot keeps a copy of the vertices plus a mark saying that
// the model is still at that pose. Edits clear the mark but leave the copy alone.
TEST(FaceModel, SavedPosesAndTheirMarks) {
    FaceModel m(2, 1);
    Vec3f out;
    EXPECT_EQ(m.RestoreVertices(1), 0);
    EXPECT_EQ(m.GetSavedVertex(1, 0, out), 0);
    EXPECT_EQ(m.SaveVertices(2), 0);

    m.SetVertex(1, 1, 1, 1);
    ASSERT_EQ(m.SaveVertices(1), 1);
    EXPECT_EQ(m.IsAtSavedPose(1), 1);
    EXPECT_EQ(m.IsAtSavedPose(0), 0);
    EXPECT_EQ(m.IsAtSavedPose(5), 0);

    m.ComputeTriangleNormal(0);  // does not touch the pose
    EXPECT_EQ(m.IsAtSavedPose(1), 1);
    // Setting a texture coordinate clears the mark although no vertex moves, so a cleared mark
    // does not prove that the positions differ.
    m.SetTexCoord(0, 0, 1, 1);
    EXPECT_EQ(m.IsAtSavedPose(1), 0);

    m.SaveVertices(0);
    m.SaveVertices(1);
    m.SetVertex(1, 5, 5, 5);
    EXPECT_EQ(m.IsAtSavedPose(0) + m.IsAtSavedPose(1), 0);
    // The saved copy still holds (1, 1, 1) while the current vertex is (5, 5, 5). Restoring copies
    // it back and sets the mark again.
    ASSERT_EQ(m.GetSavedVertex(1, 1, out), 1);
    EXPECT_EQ(out, Vec3f(1, 1, 1));
    EXPECT_EQ(m.GetSavedVertex(1, 2, out), 0);

    ASSERT_EQ(m.RestoreVertices(1), 1);
    m.GetVertex(1, out);
    EXPECT_EQ(out, Vec3f(1, 1, 1));
    EXPECT_EQ(m.IsAtSavedPose(1), 1);
}

TEST(FaceModel, FeaturePointBindingFollowsTheGroupTable) {
    FaceModel m(5, 0);
    struct Case {
        int32_t group, index, vertex, result;
    } cases[] = {
        {1, 0, 4, 1},   // 2.1
        {1, 13, 0, 1},  // 2.14
        {1, 14, 0, 0},  // no 2.15
        {0, 0, 0, 0},   // group 1 has no points
        {8, 7, 1, 0},   // 9.8 is not present
        {9, 0, 1, 0},   // 10.1 is FAP-driven but not present
        {10, 5, 1, 0},  // 11.6
        {6, 0, 5, 0},   // no vertex 5
        {6, 0, -2, 0}, {11, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.SetFeaturePointVertex(c.group, c.index, c.vertex), c.result)
            << c.group + 1 << "." << c.index + 1;
        // Reading a point that was refused gives -1, even when the group or index itself does not
        // exist.
        EXPECT_EQ(m.GetFeaturePointVertex(c.group, c.index), c.result ? c.vertex : -1);
    }
    // A vertex of -1 is the one negative value that is accepted: it unbinds the point. The -2 in
    // the table above is refused.
    EXPECT_EQ(m.SetFeaturePointVertex(1, 0, -1), 1);
    EXPECT_EQ(m.GetFeaturePointVertex(1, 0), -1);

    // Whether a point is FAP-driven does not depend on whether the model can bind it. Point 10.1
    // is driven here, yet binding it was refused above.
    struct Driven {
        int32_t group, index, driven;
    } driven[] = {{1, 9, 1}, {1, 10, 0}, {2, 5, 1}, {2, 6, 0}, {8, 2, 1},
                  {8, 3, 0}, {9, 0, 1},  {9, 6, 0}, {6, 0, 1}, {12, 0, 0}};
    for (const Driven& d : driven) {
        EXPECT_EQ(m.IsFapDrivenPoint(d.group, d.index), d.driven)
            << d.group + 1 << "." << d.index + 1;
    }
}

// Rows use the 1-based FAP numbers, while their points are 0-based pairs of group and index, so
// {1, 0} is 2.1. A FAP may drive two points, such as 47, or have a unit and a direction but no
// point, such as 27.
TEST(FaceModel, FapTableRows) {
    FaceModel m(1, 0);
    struct Row {
        int32_t fap;  // 1-based
        int32_t unit, direction;
        std::vector<std::pair<int32_t, int32_t>> points;
    } rows[] = {
        {1, 0, 0, {}},
        {3, FaceModel::kFapuMns, 2, {{1, 0}}},
        {7, FaceModel::kFapuMw, 8, {{1, 4}}},
        {15, FaceModel::kFapuMw, 8, {{1, 0}}},
        {18, FaceModel::kFapuMns, 1, {{1, 9}}},
        {22, FaceModel::kFapuIrisd, 1, {{2, 3}}},
        {27, FaceModel::kFapuEs, 16, {}},
        {30, FaceModel::kFapuIrisd, 32, {{2, 5}}},
        {36, FaceModel::kFapuEns, 1, {{3, 5}}},
        {45, FaceModel::kFapuMw, 16, {{5, 0}}},
        {47, FaceModel::kFapuAu, 64, {{5, 2}, {5, 3}}},
        {50, FaceModel::kFapuAu, 8, {}},
        {60, FaceModel::kFapuMns, 1, {{7, 3}}},
        {64, FaceModel::kFapuEns, 8, {{8, 2}}},
        {68, FaceModel::kFapuEns, 8, {{9, 3}}},
    };
    for (const Row& row : rows) {
        int32_t fap = row.fap - 1;
        EXPECT_EQ(m.GetFapUnitType(fap), row.unit) << "FAP " << row.fap;
        int32_t code = -1;
        ASSERT_EQ(m.GetFapDirection(fap, code), 1);
        EXPECT_EQ(code, row.direction) << "FAP " << row.fap;
        int32_t k = 0;
        int32_t group, index;
        // The point list has no count of its own: k rises until the call returns 0. The assertion
        // inside stops the test before a surplus point could index past the row.
        for (; m.GetFapFeaturePoint(fap, k, group, index); ++k) {
            ASSERT_LT(static_cast<size_t>(k), row.points.size()) << "FAP " << row.fap;
            EXPECT_EQ(group, row.points[k].first);
            EXPECT_EQ(index, row.points[k].second);
        }
        EXPECT_EQ(static_cast<size_t>(k), row.points.size()) << "FAP " << row.fap;
    }
    int32_t code, group, index;
    // An index out of range gives unit 0, the same as FAP 1, so only GetFapDirection's result
    // tells the two apart.
    EXPECT_EQ(m.GetFapUnitType(68), 0);
    EXPECT_EQ(m.GetFapDirection(68, code), 0);
    EXPECT_EQ(m.GetFapFeaturePoint(2, -1, group, index), 0);
    // Every point a FAP names is a feature point of the model.
    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        for (int32_t k = 0; m.GetFapFeaturePoint(fap, k, group, index); ++k) {
            EXPECT_LT(index, m.GetGroupSize(group)) << "FAP " << fap + 1;
        }
    }
}

// Anchors are the feature points that belong to a region, listed in a fixed order. The count is
// asserted first because the loop indexes the expected row by the same k.
TEST(FaceModel, RegionAnchorRows) {
    FaceModel m(1, 0);
    struct Row {
        int32_t region;
        std::vector<std::pair<int32_t, int32_t>> anchors;
    } rows[] = {
        {0, {{1, 0}}},
        {1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}}},
        {4, {{2, 1}, {2, 3}}},
        {6, {{3, 1}, {3, 3}, {3, 5}}},
        {12, {{7, 1}, {7, 6}, {7, 7}}},
        {17, {{8, 2}}},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(m.GetRegionAnchorCount(row.region), static_cast<int32_t>(row.anchors.size()));
        for (size_t k = 0; k < row.anchors.size(); ++k) {
            int32_t group, index;
            ASSERT_EQ(m.GetRegionAnchor(row.region, static_cast<int32_t>(k), group, index), 1);
            EXPECT_EQ(group, row.anchors[k].first) << "region " << row.region;
            EXPECT_EQ(index, row.anchors[k].second) << "region " << row.region;
        }
    }
    int32_t group, index;
    EXPECT_EQ(m.GetRegionAnchorCount(18), -1);
    EXPECT_EQ(m.GetRegionAnchor(3, 2, group, index), 0);
    for (int32_t r = 0; r < FaceModel::kRegionCount; ++r) {
        // Region lists refuse vertices of FAP-driven points, and each anchor is such a point, so a
        // bound anchor vertex cannot be newly added to a region list.
        for (int32_t k = 0; k < m.GetRegionAnchorCount(r); ++k) {
            m.GetRegionAnchor(r, k, group, index);
            EXPECT_EQ(m.IsFapDrivenPoint(group, index), 1) << "region " << r;
        }
    }
}

TEST(FaceModel, RegionListsRefuseFapDrivenVerticesAndKeepOneCopy) {
    FaceModel m(4, 0);
    m.SetFeaturePointVertex(1, 1, 2);   // 2.2, FAP-driven
    m.SetFeaturePointVertex(1, 10, 3);  // 2.11, not FAP-driven
    // The arguments are vertex, region, and 1 to add or 0 to remove. Vertex 2 is refused because
    // it is bound to 2.2; vertex 3 is accepted although it is bound, since 2.11 is not FAP-driven.
    EXPECT_EQ(m.EditRegionVertex(2, 1, 1), 0);
    EXPECT_EQ(m.EditRegionVertex(3, 1, 1), 1);
    EXPECT_EQ(m.EditRegionVertex(0, 1, 1), 1);
    // Adding a vertex twice counts as success but does not lengthen the list, so the return value
    // does not say whether the list grew.
    EXPECT_EQ(m.EditRegionVertex(3, 1, 1), 1);
    ASSERT_EQ(m.GetRegionVertexCount(1), 2);
    EXPECT_EQ(m.GetRegionVertex(1, 0), 3);
    EXPECT_EQ(m.GetRegionVertex(1, 1), 0);
    EXPECT_EQ(m.GetRegionVertex(1, 2), -1);

    EXPECT_EQ(m.EditRegionVertex(0, 18, 1), 0);
    EXPECT_EQ(m.EditRegionVertex(4, 1, 1), 0);
    // Removing a vertex that does not exist fails, whereas removing a valid vertex that is merely
    // absent from the list succeeds, as shown below.
    EXPECT_EQ(m.EditRegionVertex(4, 1, 0), 0);

    EXPECT_EQ(m.EditRegionVertex(3, 1, 0), 1);
    EXPECT_EQ(m.EditRegionVertex(3, 1, 0), 1);  // absent: still success
    ASSERT_EQ(m.GetRegionVertexCount(1), 1);
    // The list closes up after a removal: vertex 0 moves from place 1 to place 0, so indices held
    // across a removal go stale.
    EXPECT_EQ(m.GetRegionVertex(1, 0), 0);
    EXPECT_EQ(m.EditRegionVertex(3, 1, 1), 1);  // may come back after removal
    EXPECT_EQ(m.GetRegionVertexCount(1), 2);

    m.EditRegionVertex(0, 17, 1);
    m.ClearRegions();
    EXPECT_EQ(m.GetRegionVertexCount(1) + m.GetRegionVertexCount(17), 0);
    // The count matters more than the result here. If clearing left the vertex marked as a member,
    // the call would still return 1, but the list would stay empty.
    EXPECT_EQ(m.EditRegionVertex(0, 1, 1), 1);
    EXPECT_EQ(m.GetRegionVertexCount(1), 1);
}

// Lists 3 and 4 are the two eyelid lists, with room for 16 pairs each. A pair is found by its
// first vertex, must join two different existing vertices, and is cleared by giving -1 as the
// partner.
TEST(FaceModel, EyelidPairs) {
    FaceModel m(40, 0);
    int32_t vertex, partner;
    EXPECT_EQ(m.SetEyelidPair(3, 1, 1), 0);
    EXPECT_EQ(m.SetEyelidPair(5, 1, 2), 0);
    EXPECT_EQ(m.SetEyelidPair(4, 1, 40), 0);
    EXPECT_EQ(m.SetEyelidPair(4, -1, 2), 0);
    for (int32_t k = 0; k < 16; ++k) {
        ASSERT_EQ(m.SetEyelidPair(3, k, k + 20), 1);
    }
    EXPECT_EQ(m.SetEyelidPair(3, 16, 36), 0);  // seventeenth pair
    EXPECT_EQ(m.SetEyelidPair(4, 16, 36), 1);  // the other eye has its own list
    EXPECT_EQ(m.SetEyelidPair(3, 5, 39), 1);   // a known first vertex gets a new partner
    m.GetEyelidPair(3, 5, vertex, partner);
    EXPECT_EQ(vertex, 5);
    EXPECT_EQ(partner, 39);

    EXPECT_EQ(m.SetEyelidPair(3, 2, -1), 1);  // clears its pair, making room
    m.GetEyelidPair(3, 2, vertex, partner);
    EXPECT_EQ(vertex, -1);
    EXPECT_EQ(partner, -1);
    // The pair that found no room above now takes the place freed by vertex 2, so a cleared place
    // in the middle is used again and the later pairs do not move.
    EXPECT_EQ(m.SetEyelidPair(3, 16, 36), 1);
    m.GetEyelidPair(3, 2, vertex, partner);
    EXPECT_EQ(vertex, 16);
    EXPECT_EQ(m.GetEyelidPair(3, 16, vertex, partner), 0);

    m.ClearState();
    m.GetEyelidPair(4, 0, vertex, partner);
    EXPECT_EQ(vertex, -1);
    EXPECT_EQ(partner, -1);
}

// Adding (1, 2) after (2, 1) succeeds but stores nothing new, so one removal is enough, in either
// order. ClearState drops the edges too.
TEST(FaceModel, EdgesAreUnorderedPairs) {
    FaceModel m(3, 0);
    EXPECT_EQ(m.AddEdge(1, 1), 0);
    EXPECT_EQ(m.AddEdge(1, 3), 0);
    EXPECT_EQ(m.AddEdge(2, 1), 1);
    EXPECT_EQ(m.AddEdge(1, 2), 1);
    EXPECT_EQ(m.RemoveEdge(1, 2), 1);
    EXPECT_EQ(m.RemoveEdge(2, 1), 0);  // one pair, not two
    m.AddEdge(0, 2);
    m.ClearState();
    EXPECT_EQ(m.RemoveEdge(0, 2), 0);
}

// Slots 0 to 9 are valid, but some, such as 3 and 9, have size 0 by 0 and no buffer. Asking for
// their size still succeeds, unlike for slots 10 and -1.
TEST(FaceModel, TexturesBySlot) {
    FaceModel m(1, 0);
    struct Size {
        int32_t slot, width, height, result;
    } sizes[] = {{0, 256, 256, 1}, {1, 64, 16, 1},   {2, 64, 16, 1},
                 {3, 0, 0, 1},     {7, 256, 256, 1}, {8, 256, 256, 1},
                 {9, 0, 0, 1},     {10, -1, -1, 0},  {-1, -1, -1, 0}};
    for (const Size& s : sizes) {
        int32_t w = -1, h = -1;
        EXPECT_EQ(m.GetTextureSize(&w, &h, s.slot), s.result) << s.slot;
        EXPECT_EQ(w, s.width);
        EXPECT_EQ(h, s.height);
        EXPECT_EQ(m.GetTexture(s.slot) != nullptr, s.width > 0) << s.slot;
    }
    int32_t h = 0;
    EXPECT_EQ(m.GetTextureSize(nullptr, &h, 1), 1);
    EXPECT_EQ(h, 16);

    std::vector<uint8_t> background(256 * 256 * 4);
    for (size_t i = 0; i < background.size(); ++i) {
        // The values run 0, 7, 14 and so on, wrapping at 256, so neighbouring bytes differ and a
        // copy shifted by one byte would fail the comparison.
        background[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_EQ(m.SetTexture(background.data(), 256, 256, 7), 1);
    EXPECT_EQ(m.GetTextureVersion(7), 1);
    EXPECT_EQ(0, memcmp(m.GetTexture(7), background.data(), background.size()));
    EXPECT_EQ(m.GetTexture(8)[0], 0);  // neighbours untouched
    EXPECT_EQ(m.GetTexture(0)[256 * 256 * 4 - 1], 0);

    EXPECT_EQ(m.SetTexture(background.data(), 256, 256, 4), 0);  // no buffer, counter moves
    // For a valid slot without a buffer, SetTexture returns 0 and yet raises the version. A caller
    // cannot take 0 to mean that nothing changed.
    EXPECT_EQ(m.GetTextureVersion(4), 1);
    EXPECT_EQ(m.SetTexture(background.data(), 256, 256, 10), 0);
    EXPECT_EQ(m.GetTextureVersion(10), 0);

    // A picture of another size than the slot's is refused whole.
    std::vector<uint8_t> small(64 * 16 * 4, 0xff);
    EXPECT_EQ(m.SetTexture(small.data(), 64, 16, 0), 0);
    EXPECT_EQ(m.SetTexture(nullptr, 64, 16, 1), 0);
    EXPECT_EQ(m.GetTextureVersion(0) + m.GetTextureVersion(1), 0);
    EXPECT_EQ(m.GetTexture(0)[0], 0);
    ASSERT_EQ(m.SetTexture(small.data(), 64, 16, 2), 1);
    EXPECT_EQ(m.GetTexture(2)[64 * 16 * 4 - 1], 0xff);
    EXPECT_EQ(m.GetTexture(7)[0], background[0]);

    m.ClearState();  // counters back to 0, pixels kept
    EXPECT_EQ(m.GetTextureVersion(7) + m.GetTextureVersion(4) + m.GetTextureVersion(2), 0);
    EXPECT_EQ(m.GetTexture(2)[0], 0xff);
}

// The pivot is read through the binding at the time of the call: moving vertex 1 moves the pivot
// without binding 7.1 again.
TEST(FaceModel, PivotFollowsFeaturePointSevenOne) {
    FaceModel m(2, 0);
    m.SetVertex(1, 1, 2, 3);
    m.SetFeaturePointVertex(6, 0, 1);
    Vec3f p;
    m.GetPivot(p);
    EXPECT_EQ(p, Vec3f(1, 2, 3));
    m.SetVertex(1, 4, 5, 6);
    m.GetPivot(p);
    EXPECT_EQ(p, Vec3f(4, 5, 6));
}

// With these positions, 3.1 to 3.3 spans 2, 3.5 to 3.6 spans 6, the eyes at y 9 to 9.15 at y 4
// span 5, 9.15 to 2.2 spans 3, and 8.3 to 8.4 spans 4. Each distance is divided by 1024; kFapuAu
// is a constant that needs no pose.
TEST(FaceModel, FapUnitsAreMeasuredOnTheNeutralPose) {
    FaceModel m(9, 0);
    // 3.1, 3.3, 3.5, 3.6, 9.15, 2.2, 8.3, 8.4
    const int32_t points[][2] = {{2, 0}, {2, 2}, {2, 4}, {2, 5}, {8, 14}, {1, 1}, {7, 2}, {7, 3}};
    const Vec3f at[] = {{0, 10, 0}, {0, 8, 0}, {-3, 9, 0}, {3, 9, 0},
                        {0, 4, 0},  {0, 1, 0}, {-2, 0, 0}, {2, 0, 0}};
    for (int32_t i = 0; i < 8; ++i) {
        m.SetVertexVec(i, at[i]);
        m.SetFeaturePointVertex(points[i][0], points[i][1], i);
    }
    EXPECT_EQ(m.GetFapu(FaceModel::kFapuIrisd), 0.0f);  // nothing saved yet
    EXPECT_FLOAT_EQ(m.GetFapu(FaceModel::kFapuAu), 0.00001f);
    m.SaveVertices(1);
    // Moves the vertex of 3.3. If the current pose counted, kFapuIrisd would become 10 / 1024
    // instead of 2 / 1024.
    m.SetVertex(1, 0, 0, 0);  // the current pose does not count
    struct Unit {
        int32_t type;
        float value;
    } units[] = {{FaceModel::kFapuIrisd, 2.0f / 1024}, {FaceModel::kFapuEs, 6.0f / 1024},
                 {FaceModel::kFapuEns, 5.0f / 1024},   {FaceModel::kFapuMns, 3.0f / 1024},
                 {FaceModel::kFapuMw, 4.0f / 1024},    {FaceModel::kFapuAu, 0.00001f},
                 {FaceModel::kFapuNone, 0.0f},         {7, 0.0f}};
    for (const Unit& u : units) {
        EXPECT_FLOAT_EQ(m.GetFapu(u.type), u.value) << u.type;
    }
    // Positions come from the saved pose but bindings are looked up live, so unbinding a point
    // takes effect without saving again.
    m.SetFeaturePointVertex(7, 3, -1);  // 8.4 unbound: no mouth width
    EXPECT_EQ(m.GetFapu(FaceModel::kFapuMw), 0.0f);
}

TEST(FaceModel, LockNestsOnOneThreadAndExcludesOthers) {
    FaceModel m(1, 0);
    m.Lock();
    m.Lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        m.Lock();
        entered = true;
        m.Unlock();
    });
    // The lock was taken twice, so this first Unlock must leave it held and the other thread
    // waiting.
    m.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A correct lock passes however the threads are scheduled, since the other thread cannot set
    // the flag before the second Unlock.
    EXPECT_FALSE(entered);
    // Must come before the join: the other thread needs the lock to finish, so joining while
    // holding it would wait forever.
    m.Unlock();
    other.join();
    EXPECT_TRUE(entered);
}

}  // namespace
