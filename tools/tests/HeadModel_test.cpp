// The default head as the program loads it: the staged text model and the
// binary mesh element must give the same model, bind what the FAPs need, form
// a closed surface and deform without folding under every built-in row.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ContentPaths.h"
#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "FaceModelWriter.h"
#include "FapTables.h"
#include "HeadMesh.h"
#include "HeadShape.h"
#include "HeadTestSupport.h"

namespace {

std::unique_ptr<FaceModel> LoadStagedText() {
    return std::unique_ptr<FaceModel>(LoadTextFaceModel((kStage + "/Models/MaleHead.pvm").c_str()));
}

std::unique_ptr<FaceModel> LoadStagedBinary() {
    std::string bytes = ReadAll(kWork + "/MaleHead.mesh");
    return std::unique_ptr<FaceModel>(LoadBinaryFaceModel(
        bytes.data(), 1, 0, static_cast<int64_t>(bytes.size())));
}

Vec3f Vertex(const FaceModel& model, int32_t n) {
    Vec3f v{};
    model.GetVertex(n, v);
    return v;
}

// Triangles of the face surface: slot 0 and not the tongue.
std::vector<int32_t> SurfaceTriangles(const FaceModel& model) {
    std::set<int32_t> tongue;
    for (int p = 1; p <= 4; ++p) {
        tongue.insert(FeaturePointVertex(model, 6, p));
    }
    std::vector<int32_t> out;
    for (int32_t t = 0; t < model.GetTriangleCount(); ++t) {
        TextureSlot slot = -1;
        int32_t a, b, c;
        model.GetTriangleTexture(t, slot);
        model.GetTriangle(t, a, b, c);
        if (slot == kTextureSlotFace && !(tongue.count(a) && tongue.count(b) && tongue.count(c))) {
            out.push_back(t);
        }
    }
    return out;
}

// Surface triangles that show the face picture (the mouth cavity samples
// the dark swatch, which lies outside the face).
std::vector<int32_t> SkinTriangles(const FaceModel& model) {
    std::vector<int32_t> out;
    for (int32_t t : SurfaceTriangles(model)) {
        float u, v;
        model.GetTexCoord(t, 0, u, v);
        if (!headshape::InSwatchUv(u, v, headshape::kCavitySwatchPx)) {
            out.push_back(t);
        }
    }
    return out;
}

// Signed area in the picture plane; positive when counter-clockwise from +z.
float PlaneArea(const FaceModel& model, int32_t t) {
    int32_t a, b, c;
    model.GetTriangle(t, a, b, c);
    Vec3f p = Vertex(model, a), q = Vertex(model, b), r = Vertex(model, c);
    return 0.5f * ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
}

TEST(HeadModel, TextModelAndBinaryMeshLoadToTheSameModel) {
    auto text = LoadStagedText();
    auto binary = LoadStagedBinary();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    ASSERT_EQ(text->GetVertexCount(), kHeadVertexCount);
    ASSERT_EQ(text->GetTriangleCount(), kHeadTriangleCount);
    ASSERT_EQ(binary->GetVertexCount(), kHeadVertexCount);
    ASSERT_EQ(binary->GetTriangleCount(), kHeadTriangleCount);

    for (int32_t n = 0; n < kHeadVertexCount; ++n) {
        Vec3f a = Vertex(*text, n), b = Vertex(*binary, n);
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "vertex " << n;
    }
    for (int32_t t = 0; t < kHeadTriangleCount; ++t) {
        int32_t a[3], b[3];
        text->GetTriangle(t, a[0], a[1], a[2]);
        binary->GetTriangle(t, b[0], b[1], b[2]);
        TextureSlot sa = -1, sb = -2;
        text->GetTriangleTexture(t, sa);
        binary->GetTriangleTexture(t, sb);
        ASSERT_EQ(sa, sb) << "triangle " << t;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(a[k], b[k]) << "triangle " << t;
            float ua, va, ub, vb;
            text->GetTexCoord(t, k, ua, va);
            binary->GetTexCoord(t, k, ub, vb);
            ASSERT_TRUE(ua == ub && va == vb) << "triangle " << t << " corner " << k;
        }
    }
    for (int32_t g = 0; g < 11; ++g) {
        for (int32_t i = 0; i < text->GetGroupSize(g); ++i) {
            EXPECT_EQ(text->GetFeaturePointVertex(g, i), binary->GetFeaturePointVertex(g, i));
        }
    }
    for (int32_t r = 0; r < FaceModel::kRegionCount; ++r) {
        ASSERT_EQ(text->GetRegionVertexCount(r), binary->GetRegionVertexCount(r));
        ASSERT_GT(text->GetRegionVertexCount(r), 0) << "region " << r;
        for (int32_t k = 0; k < text->GetRegionVertexCount(r); ++k) {
            EXPECT_EQ(text->GetRegionVertex(r, k), binary->GetRegionVertex(r, k));
        }
    }
    for (int32_t list : {FaceModel::kLeftEyelidList, FaceModel::kRightEyelidList}) {
        for (int32_t k = 0; k < FaceModel::kEyelidPairCount; ++k) {
            int32_t av, ap, bv, bp;
            text->GetEyelidPair(list, k, av, ap);
            binary->GetEyelidPair(list, k, bv, bp);
            EXPECT_EQ(av, bv);
            EXPECT_EQ(ap, bp);
        }
        int32_t first, partner;
        text->GetEyelidPair(list, 0, first, partner);
        EXPECT_GE(first, 0) << "eyelid list " << list << " is empty";
    }
}

TEST(HeadModel, StagedFilesAreWhatTheGeneratorMakesEveryTime) {
    HeadMesh once = BuildHeadMesh();
    HeadMesh twice = BuildHeadMesh();
    std::vector<uint8_t> binary = EncodeBinaryFaceModel(once);
    EXPECT_EQ(binary, EncodeBinaryFaceModel(twice));
    EXPECT_EQ(std::string(binary.begin(), binary.end()), ReadAll(kWork + "/MaleHead.mesh"));
    EXPECT_EQ(EncodeTextFaceModel(once), ReadAll(kStage + "/Models/MaleHead.pvm"));
}

// The renderer skips a triangle whose texture coordinates have no area, so
// every triangle, the one-colour mouth pocket included, must span some texels.
TEST(HeadModel, EveryTriangleMapsTexelsOfSomeArea) {
    auto model = LoadStagedText();
    ASSERT_NE(model, nullptr);
    for (int32_t t = 0; t < model->GetTriangleCount(); ++t) {
        float u[3], v[3];
        for (int32_t k = 0; k < 3; ++k) {
            model->GetTexCoord(t, k, u[k], v[k]);
        }
        float area = (u[1] - u[0]) * (v[2] - v[0]) - (u[2] - u[0]) * (v[1] - v[0]);
        EXPECT_NE(area, 0.0f) << "triangle " << t;
    }
}

TEST(HeadModel, BindsEveryPointTheFapsMoveOrTheUnitsMeasure) {
    auto model = LoadStagedText();
    ASSERT_NE(model, nullptr);
    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        int32_t group, index;
        for (int32_t k = 0; model->GetFapFeaturePoint(fap, k, group, index); ++k) {
            if (group == 9) {
                continue;  // the ear points 10.1-10.4 cannot be bound on any model
            }
            EXPECT_GE(model->GetFeaturePointVertex(group, index), 0)
                << "FAP " << fap + 1 << " point " << group + 1 << "." << index + 1;
        }
    }
    const int32_t measured[][2] = {{3, 1}, {3, 3}, {3, 5}, {3, 6}, {9, 15}, {2, 2}, {8, 3}, {8, 4}};
    for (const auto& p : measured) {
        EXPECT_GE(FeaturePointVertex(*model, p[0], p[1]), 0) << p[0] << "." << p[1];
    }
    Vec3f pivot{};
    model->GetPivot(pivot);
    EXPECT_LT(pivot.z, 0.0f) << "the head turns about a point behind the face";

    ASSERT_EQ(model->SaveVertices(1), 1);
    // Unit distances of a face of about 15 units across.
    const struct {
        int32_t type;
        float low, high;
    } units[] = {{FaceModel::kFapuIrisd, 0.8f, 2.5f}, {FaceModel::kFapuEs, 4.5f, 8.0f},
                 {FaceModel::kFapuEns, 3.5f, 7.0f},   {FaceModel::kFapuMns, 2.0f, 4.0f},
                 {FaceModel::kFapuMw, 3.5f, 6.5f}};
    for (const auto& u : units) {
        float distance = model->GetFapu(u.type) * 1024.0f;
        EXPECT_GT(distance, u.low) << "unit " << u.type;
        EXPECT_LT(distance, u.high) << "unit " << u.type;
    }
}

TEST(HeadModel, FaceSurfaceIsClosedAndFacesTheCamera) {
    auto model = LoadStagedText();
    ASSERT_NE(model, nullptr);
    std::map<std::pair<int32_t, int32_t>, int> directed;
    for (int32_t t : SurfaceTriangles(*model)) {
        int32_t c[3];
        model->GetTriangle(t, c[0], c[1], c[2]);
        for (int k = 0; k < 3; ++k) {
            ++directed[{c[k], c[(k + 1) % 3]}];
        }
    }
    // Each inner edge is met once in each direction; the rest is the outline.
    std::map<int32_t, int32_t> outlineNext;
    for (const auto& [edge, count] : directed) {
        ASSERT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " used twice alike";
        if (directed.count({edge.second, edge.first}) == 0) {
            ASSERT_EQ(outlineNext.count(edge.first), 0u) << "outline branches at " << edge.first;
            outlineNext[edge.first] = edge.second;
        }
    }
    ASSERT_FALSE(outlineNext.empty());
    // One loop: the mouth and eyes leave no hole.
    size_t steps = 0;
    int32_t v = outlineNext.begin()->first;
    do {
        ASSERT_EQ(outlineNext.count(v), 1u);
        v = outlineNext[v];
        ++steps;
    } while (v != outlineNext.begin()->first && steps <= outlineNext.size());
    EXPECT_EQ(steps, outlineNext.size());

    int32_t tip = FeaturePointVertex(*model, 9, 3);
    for (int32_t n = 0; n < model->GetVertexCount(); ++n) {
        EXPECT_LE(Vertex(*model, n).z, Vertex(*model, tip).z) << "vertex " << n;
    }
    size_t facing = 0, surface = 0;
    for (int32_t t : SkinTriangles(*model)) {
        Vec3f normal{};
        model->GetCornerNormal(t, 0, normal);
        facing += normal.z > 0.0f;
        ++surface;
    }
    EXPECT_EQ(facing, surface);
}

struct RowCase {
    const char* name;
    FapRow row;
    float minY, maxY;  // where the row may move vertices
    bool pursesLips;
};

std::vector<RowCase> BuiltInRows() {
    std::vector<RowCase> rows;
    static const char* const kExpressions[] = {"Joy", "Sadness", "Anger",
                                               "Fear", "Disgust", "Surprise"};
    for (int e = 1; e <= 6; ++e) {
        rows.push_back({kExpressions[e - 1], BuiltInExpressionRow(e), 0.0f, 40.0f, e == 5});
    }
    for (int v = 1; v < kVisemeCount; ++v) {
        static char names[kVisemeCount][16];
        std::snprintf(names[v], sizeof names[v], "viseme %d", v);
        bool purses = v == 3 || v == 6 || v == 9 || v == 14;
        rows.push_back({names[v], SchedulerViseme(v), 0.0f, 22.5f, purses});
    }
    rows.push_back({"closed eye", BuiltInClosedEyeRow(), 20.0f, 26.0f, false});
    return rows;
}

// Every built-in row at full intensity moves the face visibly, where it
// should, and folds no triangle of the surface over another. The known
// exception is the lips under the rows that purse them (T D, tS dZ S, r, U
// and Disgust): they pull the corners in by over a quarter of the mouth width
// or lift the upper lip by two thirds of the lip-to-nose distance, and a few
// triangles of the lips or right beside them fold; a fold anywhere else is a
// fault under any row.
TEST(HeadModel, BuiltInRowsDeformWithoutFolding) {
    auto model = LoadStagedText();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->SaveVertices(1), 1);
    std::vector<int32_t> surface = SkinTriangles(*model);
    std::vector<float> neutralArea;
    for (int32_t t : surface) {
        neutralArea.push_back(PlaneArea(*model, t));
        ASSERT_GT(neutralArea.back(), 0.0f) << "triangle " << t << " faces away at rest";
    }
    auto onTheLips = [](const Vec3f& v) {
        return std::fabs(v.x) <= 3.5f && v.y >= 13.5f && v.y <= 18.4f;
    };
    for (const RowCase& c : BuiltInRows()) {
        ASSERT_TRUE(ApplyRow(*model, c.row));
        float largest = 0.0f;
        for (int32_t n = 0; n < model->GetVertexCount(); ++n) {
            Vec3f now = Vertex(*model, n), rest{};
            model->GetSavedVertex(1, n, rest);
            float moved = std::hypot(now.x - rest.x, now.y - rest.y, now.z - rest.z);
            largest = std::max(largest, moved);
            if (moved > 1e-4f) {
                EXPECT_TRUE(rest.y >= c.minY && rest.y <= c.maxY)
                    << c.name << " moves vertex " << n << " at y " << rest.y;
            }
        }
        EXPECT_GT(largest, 0.2f) << c.name;
        EXPECT_LT(largest, 5.0f) << c.name;
        int folded = 0;
        for (size_t k = 0; k < surface.size(); ++k) {
            if (PlaneArea(*model, surface[k]) > -1e-3f * neutralArea[k]) {
                continue;
            }
            int32_t a, b, d;
            model->GetTriangle(surface[k], a, b, d);
            Vec3f at{}, bt{}, dt{};
            model->GetSavedVertex(1, a, at);
            model->GetSavedVertex(1, b, bt);
            model->GetSavedVertex(1, d, dt);
            if (c.pursesLips && onTheLips(at) && onTheLips(bt) && onTheLips(dt)) {
                continue;
            }
            if (++folded <= 3) {
                ADD_FAILURE() << c.name << " folds triangle " << surface[k] << " near (" << at.x
                              << ", " << at.y << ")";
            }
        }
        EXPECT_EQ(folded, 0) << c.name;
    }
}

// The mouth line carries two vertices at each place between the corners, one
// for each lip. Whenever a row opens the mouth, at the inner lips' middle and
// between the outer contours, the lips must part at every one of those
// places, not only at the FAP-driven points. (f, v opens the inner lips while
// it draws the contours together: the lower lip rolls up over the upper.)
TEST(HeadModel, RowsThatOpenTheMouthPartTheLipsAcrossIt) {
    auto model = LoadStagedText();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->SaveVertices(1), 1);
    const int32_t upperMiddle = FeaturePointVertex(*model, 2, 2), lowerMiddle = FeaturePointVertex(*model, 2, 3);
    const int32_t upperContour = FeaturePointVertex(*model, 8, 1), lowerContour = FeaturePointVertex(*model, 8, 2);
    const float mouthY = Vertex(*model, upperMiddle).y;
    const float contours = Vertex(*model, upperContour).y - Vertex(*model, lowerContour).y;
    // (upper, lower): of two vertices at one place, the upper lip's comes
    // first, as 2.2 comes before 2.3.
    ASSERT_LT(upperMiddle, lowerMiddle);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t a = 0; a < model->GetVertexCount(); ++a) {
        Vec3f p = Vertex(*model, a);
        for (int32_t b = a + 1; b < model->GetVertexCount() && p.y == mouthY; ++b) {
            Vec3f q = Vertex(*model, b);
            if (p.x == q.x && p.y == q.y && p.z == q.z) {
                pairs.emplace_back(a, b);
            }
        }
    }
    ASSERT_GE(pairs.size(), 5u);
    for (const RowCase& c : BuiltInRows()) {
        ASSERT_TRUE(ApplyRow(*model, c.row));
        float middle = Vertex(*model, upperMiddle).y - Vertex(*model, lowerMiddle).y;
        float outer = Vertex(*model, upperContour).y - Vertex(*model, lowerContour).y - contours;
        if (middle < 0.5f || outer < 0.0f) {
            continue;  // the mouth stays about closed, or the lips roll
        }
        for (auto [upper, lower] : pairs) {
            float gap = Vertex(*model, upper).y - Vertex(*model, lower).y;
            EXPECT_GE(gap, 0.2f * middle) << c.name << ": the lips meet at x "
                                          << Vertex(*model, upper).x << " with the middle open by "
                                          << middle;
        }
    }
}

TEST(HeadModel, OpeningTheJawCarriesTheChinAndBottomTeeth) {
    auto model = LoadStagedText();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->SaveVertices(1), 1);
    ASSERT_EQ(model->SetFap(2, 600), 1);  // FAP 3, open_jaw
    ASSERT_EQ(model->ApplyFaps(), 1);
    auto shift = [&](int32_t n) {
        Vec3f now = Vertex(*model, n), rest{};
        model->GetSavedVertex(1, n, rest);
        return now.y - rest.y;
    };
    float jaw = shift(FeaturePointVertex(*model, 2, 1));
    EXPECT_LT(jaw, -1.0f);
    int32_t bottomTeeth = 0, topTeeth = 0;
    for (int32_t t = 0; t < model->GetTriangleCount(); ++t) {
        TextureSlot slot = -1;
        int32_t a, b, c;
        model->GetTriangleTexture(t, slot);
        model->GetTriangle(t, a, b, c);
        for (int32_t n : {a, b, c}) {
            if (slot == kTextureSlotBottomTeeth) {
                EXPECT_FLOAT_EQ(shift(n), jaw);
                ++bottomTeeth;
            } else if (slot == kTextureSlotTopTeeth) {
                EXPECT_EQ(shift(n), 0.0f);
                ++topTeeth;
            }
        }
    }
    EXPECT_GT(bottomTeeth, 0);
    EXPECT_GT(topTeeth, 0);
}

}  // namespace
