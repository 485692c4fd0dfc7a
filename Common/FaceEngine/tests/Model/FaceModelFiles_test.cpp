/*
 * Checks that face models load alike from a text form and a binary form, and that damaged input
 * gives null instead of a half-read model. Fixture files, or bytes and strings built in place, go
 * through LoadTextFaceModel or LoadBinaryFaceModel, and the result is compared with expected
 * values or, through ExpectSameModel, with a second model. ReadBinaryFaceModel refills an existing
 * model, so its tests first change that model with Disturb to tell kept state from replaced state.
 * The loaders return raw pointers, which ModelPtr takes over wherever a model is expected.
 */
#include "FaceModelFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FaceModelTestUtil.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ModelPtr = std::unique_ptr<FaceModel>;

std::string Fixture(const char* name) {
    return std::string(PV_TEST_DATA_DIR "/data/facemodel/") + name;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const char* name) {
    return ::testing::TempDir() + "facemodel_" + name;
}

// ASSERT macros return from the function they stand in, so this helper must return void. A failure
// here ends the helper but not the calling test, which goes on with whatever the file then holds.
void WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(data, 1, size, f), size);
    fclose(f);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, text.data(), text.size());
}

// Appends the value with its lowest byte first, the order the binary model uses. For example,
// 0x7fffffff becomes ff ff ff 7f and -1 becomes four ff bytes. The shifts work on an unsigned
// copy, so negative values need no special case.
void AppendInt(Bytes& bytes, int32_t value) {
    uint32_t u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(u >> shift));
    }
}

// The 1 tells the loader that the pointer is the model data itself; with 0 it is a file path.
// Offset and length count bytes, and the caller owns the returned model.
FaceModel* FromMemory(const Bytes& bytes) {
    return LoadBinaryFaceModel(bytes.data(), 1, 0, static_cast<int64_t>(bytes.size()));
}

// The text loader takes a path, so the string goes through a scratch file. Each call overwrites
// the same file, which is fine as long as the model is loaded before the next call.
FaceModel* TextFromString(const std::string& text) {
    std::string path = TempPath("text.pvm");
    WriteText(path, text);
    return LoadTextFaceModel(path.c_str());
}

// The size adds up as 8 bytes of counts, 12 for one vertex, 40 for one triangle, 84 * 4 = 336 for
// the feature points, 18 * 4 = 72 for empty region counts, and 12 for the last three counts. That
// is 480, and other tests here cut the fixture at these borders.
TEST(FaceModelFiles, SmallestBinaryModelIs480BytesAndMatchesItsText) {
    Bytes bytes = ReadBytes(Fixture("one_triangle.bin"));
    ASSERT_EQ(bytes.size(), 480u);
    ModelPtr binary(FromMemory(bytes));
    ModelPtr text(LoadTextFaceModel(Fixture("one_triangle.pvm").c_str()));
    ASSERT_TRUE(binary && text);

    ASSERT_EQ(binary->GetVertexCount(), 1);
    ASSERT_EQ(binary->GetTriangleCount(), 1);
    Vec3f v;
    binary->GetVertex(0, v);
    EXPECT_EQ(v, Vec3f(1.5f, -2.0f, 3.0f));
    TextureSlot slot = -1;
    binary->GetTriangleTexture(0, slot);
    EXPECT_EQ(slot, 1);
    float tu, tv;
    binary->GetTexCoord(0, 1, tu, tv);
    EXPECT_EQ(tu, 0.75f);
    EXPECT_EQ(tv, 0.5f);
    for (int32_t g = 0; g < FaceModel::kGroupCount; ++g) {
        for (int32_t i = 0; i < binary->GetGroupSize(g); ++i) {
            EXPECT_EQ(binary->GetFeaturePointVertex(g, i), -1);
        }
    }
    ExpectSameModel(*binary, *text);
}

TEST(FaceModelFiles, TextAndBinaryLoadToTheSameModelAndSkipRefusedValues) {
    ModelPtr binary(FromMemory(ReadBytes(Fixture("small.bin"))));
    ModelPtr text(LoadTextFaceModel(Fixture("small.pvm").c_str()));
    ASSERT_TRUE(binary && text);
    ExpectSameModel(*binary, *text);

    FaceModel& m = *binary;
    int32_t a, b, c;
    m.GetTriangle(3, a, b, c);  // corner 9 does not exist: corners stay on vertex 0
    EXPECT_EQ(a + b + c, 0);
    TextureSlot slot = -1;
    m.GetTriangleTexture(3, slot);
    EXPECT_EQ(slot, 2);
    m.GetTriangleTexture(4, slot);  // slot 12 refused
    EXPECT_EQ(slot, 0);
    // The triangle just before the two with refused values keeps its own corners.
    m.GetTriangle(2, a, b, c);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);

    // Code indices are 0-based while the point names are 1-based, so group 1, index 0 is point
    // 2.1.
    EXPECT_EQ(m.GetFeaturePointVertex(1, 0), 4);    // 2.1
    EXPECT_EQ(m.GetFeaturePointVertex(6, 0), 2);    // 7.1
    EXPECT_EQ(m.GetFeaturePointVertex(8, 7), -1);   // 9.8 may not be bound
    EXPECT_EQ(m.GetFeaturePointVertex(1, 13), -1);  // vertex 99 does not exist

    // Region 0 listed 0, 1, 1, 4: one copy of 1, and 4 belongs to FAP-driven 2.1.
    ASSERT_EQ(m.GetRegionVertexCount(0), 2);
    EXPECT_EQ(m.GetRegionVertex(0, 0), 0);
    EXPECT_EQ(m.GetRegionVertex(0, 1), 1);
    EXPECT_EQ(m.GetRegionVertexCount(2), 0);
    EXPECT_EQ(m.GetRegionVertexCount(5), 1);  // 2 is the vertex of FAP-driven 7.1
    EXPECT_EQ(m.GetRegionVertexCount(17), 1);

    // A k past the stored pairs but within the list's capacity still succeeds and gives -1 for
    // both vertices. The row with k = 2 in list 3 therefore proves that the list holds two pairs.
    struct Pair {
        int32_t list, k, vertex, partner;
    } pairs[] = {{3, 0, 0, 3}, {3, 1, 1, 2}, {3, 2, -1, -1}, {4, 0, 2, 1}, {4, 1, -1, -1}};
    for (const Pair& p : pairs) {
        int32_t vertex, partner;
        ASSERT_EQ(m.GetEyelidPair(p.list, p.k, vertex, partner), 1);
        EXPECT_EQ(vertex, p.vertex) << p.list << "/" << p.k;
        EXPECT_EQ(partner, p.partner) << p.list << "/" << p.k;
    }

    // Edges (1, 0), (0, 1), (2, 2), (3, 2) keep two pairs.
    EXPECT_EQ(m.RemoveEdge(0, 1), 1);
    EXPECT_EQ(m.RemoveEdge(1, 0), 0);
    EXPECT_EQ(m.RemoveEdge(2, 3), 1);
    EXPECT_EQ(m.RemoveEdge(2, 2), 0);

    // Normals are the unit normals of the corners as read: (0.5, -1, 0.25),
    // (1, 0, 0), (0, 0, 0) give (0, 0.25, 1) / |(0, 0.25, 1)|.
    Vec3f normal;
    // Triangle 2 has corners 4, 1, 0. Its first two edges are (0.5, 1, -0.25) and (-1, 0, 0),
    // whose cross product is (0, 0.25, 1) with length about 1.0308, hence 0.2425 and 0.9701.
    m.GetCornerNormal(2, 1, normal);
    ExpectVec(normal, Vec3f(0.0f, 0.24253563f, 0.97014250f));
    m.GetCornerNormal(0, 2, normal);
    ExpectVec(normal, Vec3f(0.0f, 0.0f, 1.0f));

    // Reading saves no pose.
    EXPECT_EQ(m.RestoreVertices(1), 0);
}

// A text that stops after the geometry is a complete model: the vertices match the full file,
// while feature points stay at -1 and regions stay empty.
TEST(FaceModelFiles, TextModelMayEndAfterItsTriangles) {
    ModelPtr full(LoadTextFaceModel(Fixture("small.pvm").c_str()));
    ModelPtr geometry(LoadTextFaceModel(Fixture("small_geometry_only.pvm").c_str()));
    ASSERT_TRUE(full && geometry);
    for (int32_t n = 0; n < full->GetVertexCount(); ++n) {
        Vec3f a, b;
        full->GetVertex(n, a);
        geometry->GetVertex(n, b);
        EXPECT_EQ(a, b);
    }
    for (int32_t g = 0; g < FaceModel::kGroupCount; ++g) {
        for (int32_t i = 0; i < geometry->GetGroupSize(g); ++i) {
            EXPECT_EQ(geometry->GetFeaturePointVertex(g, i), -1);
        }
    }
    for (int32_t r = 0; r < FaceModel::kRegionCount; ++r) {
        EXPECT_EQ(geometry->GetRegionVertexCount(r), 0);
    }
}

TEST(FaceModelFiles, UnreadableOrInvalidTextModelsGiveNone) {
    EXPECT_EQ(LoadTextFaceModel(TempPath("does_not_exist.pvm").c_str()), nullptr);
    EXPECT_EQ(LoadTextFaceModel(nullptr), nullptr);
    EXPECT_EQ(LoadTextFaceModel(::testing::TempDir().c_str()), nullptr);  // a folder
    const char* const texts[] = {
        "",
        "V 0 T 1 v 0 1 2 3 t 0 0 0 0 0 0 0 0 0 0 0 end",
        "V 1 T 0 v 0 1 2 3 end",
        "V -1 T 1",
        "V one T 1",
        "V 1 T 1 v 0 1 2",                                           // ends inside the vertices
        "V 1 T 1 v 0 1 2 3x t 0 0 0 0 0 0 0 0 0 0 0 0 end",          // not a number
        "V 1 T 1 v 0 1 2 3 t 0 0 0 0 0.5 0 0 0 0 0 0 0 end",         // a slot is an integer
        "V 1 T 1 v 0 1 2 3 t 0 0 0 0 0 0 0 0 0 0 0 0 end fp 2.1 =",  // ends in the points
        "V 2000000 T 1",                                             // above the vertex limit
        "V 100000 T 100000 v 0 1 2 3",                               // counts the text cannot hold
    };
    for (const char* text : texts) {
        // Wrapping the result in a ModelPtr frees the model if a bad text loads after all.
        EXPECT_EQ(ModelPtr(TextFromString(text)), nullptr) << text;
    }
    // The smallest text model, to show the cases above fail for their flaw alone.
    EXPECT_NE(ModelPtr(TextFromString("V 1 T 1 v 0 1 2 3 t 0 0 0 0 +9 0 0 0 0 0 0 0")), nullptr);
}

TEST(FaceModelFiles, BinaryCountsAreCheckedAgainstTheBytesPresent) {
    Bytes one = ReadBytes(Fixture("one_triangle.bin"));
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    auto header = [](int32_t nV, int32_t nT) {
        Bytes b;
        AppendInt(b, nV);
        AppendInt(b, nT);
        return b;
    };
    cases.push_back({"negative vertex count", header(-1, 0)});
    cases.push_back({"negative triangle count", header(0, -5)});
    cases.push_back({"vertex count above the limit", header(kMaxFaceModelVertices + 1, 0)});
    // The vertex count is within the limit here, but nothing follows the 8 header bytes, so the
    // count has to be compared with the remaining length.
    cases.push_back({"vertices the data cannot hold", header(kMaxFaceModelVertices, 1)});
    // Keeps the first 396 bytes, which end exactly where the region counts begin, and puts a huge
    // count there. At 4 bytes an entry it would need 8589934588 bytes, more than 32 bits can
    // express, so the size check must not wrap.
    Bytes hugeRegion(one.begin(), one.begin() + 8 + 12 + 40 + 84 * 4);
    AppendInt(hugeRegion, 0x7fffffff);
    cases.push_back({"region count beyond the data", hugeRegion});
    // The fixture ends in three zero counts of 4 bytes each. They are replaced by -1, 0, 0, so the
    // negative one lands on the first eyelid list.
    Bytes negativeList(one.begin(), one.end() - 12);
    AppendInt(negativeList, -1);
    AppendInt(negativeList, 0);
    AppendInt(negativeList, 0);
    cases.push_back({"negative eyelid count", negativeList});
    for (const Case& c : cases) {
        EXPECT_EQ(ModelPtr(FromMemory(c.bytes)), nullptr) << c.what;
    }
    EXPECT_EQ(LoadBinaryFaceModel(nullptr, 1, 0, 480), nullptr);
    EXPECT_EQ(LoadBinaryFaceModel(one.data(), 1, -1, 480), nullptr);
    EXPECT_EQ(LoadBinaryFaceModel(one.data(), 1, 0, -1), nullptr);
    EXPECT_EQ(LoadBinaryFaceModel(TempPath("does_not_exist.bin").c_str(), 0, 0, 0), nullptr);
}

TEST(FaceModelFiles, OffsetAndLengthSelectTheModelInsideALargerSource) {
    Bytes model = ReadBytes(Fixture("small.bin"));
    ModelPtr reference(FromMemory(model));
    ASSERT_TRUE(reference);
    Bytes framed = {'M', 'E', 'S', 'H', 1, 2, 3};
    framed.insert(framed.end(), model.begin(), model.end());
    framed.insert(framed.end(), {9, 9, 9, 9});
    int64_t size = static_cast<int64_t>(model.size());

    ModelPtr fromMemory(LoadBinaryFaceModel(framed.data(), 1, 7, size));
    ASSERT_TRUE(fromMemory);
    ExpectSameModel(*fromMemory, *reference);
    // The missing last byte does exist in the buffer, followed by four more, but the given length
    // is the border and the loader must not read past it.
    EXPECT_EQ(LoadBinaryFaceModel(framed.data(), 1, 7, size - 1), nullptr);

    std::string path = TempPath("framed.bin");
    WriteBytes(path, framed.data(), framed.size());
    ModelPtr fromFile(LoadBinaryFaceModel(path.c_str(), 0, 7, 0));  // length ignored
    ASSERT_TRUE(fromFile);
    ExpectSameModel(*fromFile, *reference);
    // Starting one byte late makes the low byte of the triangle count the top byte of the vertex
    // count. With 5 triangles that reads as 5 << 24 = 83886080 vertices, so the load fails.
    EXPECT_EQ(LoadBinaryFaceModel(path.c_str(), 0, 8, 0), nullptr);
    EXPECT_EQ(LoadBinaryFaceModel(path.c_str(), 0, static_cast<int64_t>(framed.size()) + 1, 0),
              nullptr);
}

// Changes a loaded small model in ways a refill must undo or keep.
void Disturb(FaceModel& m) {
    // Vertices 0, 1 and 3 belong to no FAP-driven point, so regions take them.
    ASSERT_EQ(m.EditRegionVertex(3, 0, 1), 1);
    ASSERT_EQ(m.EditRegionVertex(0, 9, 1), 1);
    // The region edits above have to come first. Once 2.1 is bound to vertex 3 and 2.3 to vertex
    // 0, those vertices belong to FAP-driven points and EditRegionVertex would refuse them.
    m.SetFeaturePointVertex(1, 0, 3);  // 2.1, which the file binds to 4
    m.SetFeaturePointVertex(1, 2, 0);  // 2.3, which the file leaves unbound
    ASSERT_EQ(m.SetFeaturePointVertex(1, 13, 1), 1);  // 2.14, whose value the file refuses
    m.SetEyelidPair(4, 6, 7);
    std::vector<uint8_t> teeth(64 * 16 * 4, 0x5a);
    // Slot 1 takes exactly 64 by 16 pixels of 4 bytes. A successful call raises the slot's version
    // from 0 to 1, which the refill test reads back.
    m.SetTexture(teeth.data(), 64, 16, 1);
}

TEST(FaceModelFiles, RefillReplacesRegionsAndStateButOnlyWithEqualCounts) {
    Bytes small = ReadBytes(Fixture("small.bin"));
    ModelPtr reference(FromMemory(small));
    ModelPtr model(FromMemory(small));
    ModelPtr untouched(FromMemory(small));
    ASSERT_TRUE(reference && model && untouched);
    Disturb(*model);
    Disturb(*untouched);

    Bytes other = ReadBytes(Fixture("one_triangle.bin"));
    // The vertex and triangle counts must equal those of the model being refilled. Otherwise the
    // call returns null before it changes anything, which the comparison with the equally
    // disturbed second model confirms.
    EXPECT_EQ(ReadBinaryFaceModel(model.get(), other.data(), 1, 0, 480), nullptr);
    ExpectSameModel(*model, *untouched);
    EXPECT_EQ(model->GetTextureVersion(1), 1);

    // Success returns the very pointer that was passed in, so ownership stays with the ModelPtr
    // and the result must not be wrapped again.
    ASSERT_EQ(
        ReadBinaryFaceModel(model.get(), small.data(), 1, 0, static_cast<int64_t>(small.size())),
        model.get());
    ExpectSameModel(*model, *reference);  // regions replaced, points overwritten
    EXPECT_EQ(model->GetTextureVersion(1), 0);
    const uint8_t* teeth = model->GetTexture(1);
    EXPECT_EQ(teeth[0], 0x5a);  // pixels are kept
}

TEST(FaceModelFiles, EveryPrefixOfABinaryModelFailsCleanly) {
    Bytes small = ReadBytes(Fixture("small.bin"));
    std::string path = TempPath("prefix.bin");
    ModelPtr target(FromMemory(small));
    ModelPtr reference(FromMemory(small));
    ASSERT_TRUE(target && reference);
    // An undisturbed target would hold the same values as the file, so a partly done refill would
    // go unnoticed. After Disturb, a prefix that wrote anything before failing would show up in
    // the comparison after the loop.
    Disturb(*target);
    Disturb(*reference);
    for (size_t n = 0; n < small.size(); ++n) {
        // An exact-size copy, so any read past the end is a sanitizer finding.
        std::unique_ptr<uint8_t[]> prefix(new uint8_t[n + 1]);
        std::copy(small.begin(), small.begin() + n, prefix.get());
        int64_t length = static_cast<int64_t>(n);
        EXPECT_EQ(ModelPtr(LoadBinaryFaceModel(prefix.get(), 1, 0, length)), nullptr) << n;
        EXPECT_EQ(ReadBinaryFaceModel(target.get(), prefix.get(), 1, 0, length), nullptr) << n;
        WriteBytes(path, prefix.get(), n);
        EXPECT_EQ(ModelPtr(LoadBinaryFaceModel(path.c_str(), 0, 0, 0)), nullptr) << n;
    }
    ExpectSameModel(*target, *reference);
}

TEST(FaceModelFiles, EveryPrefixOfATextModelIsReadSafely) {
    Bytes bytes = ReadBytes(Fixture("small.pvm"));
    std::string text(bytes.begin(), bytes.end());
    // If the text has no such line, find returns npos, and adding 1 wraps it to 0, which the next
    // assertion catches.
    size_t pointsStart = text.find("\nfp ") + 1;
    ASSERT_NE(pointsStart, 0u);
    std::string path = TempPath("prefix.pvm");
    for (size_t n = 0; n <= text.size(); ++n) {
        WriteText(path, text.substr(0, n));
        ModelPtr model(LoadTextFaceModel(path.c_str()));
        // Both outcomes are allowed because a cut can fall inside the last number of the geometry:
        // 0.25 cut to 0.2 is still a number, so the text may still be complete.
        if (n <= pointsStart) {
            // Cut inside the geometry: none, or a model without feature points.
            if (model) {
                EXPECT_EQ(model->GetFeaturePointVertex(1, 0), -1) << n;
            }
        } else if (n < text.size() - 1) {
            // Once the points have begun, the text must run to its end. Leaving out just the final
            // character still loads the full model, hence the bound of size - 1.
            EXPECT_EQ(model, nullptr) << n;
        } else {
            ASSERT_NE(model, nullptr) << n;
            EXPECT_EQ(model->GetFeaturePointVertex(1, 0), 4);
        }
    }
}

}  // namespace
