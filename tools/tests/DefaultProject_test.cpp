// The default project, the packs and the expression files as the program reads
// them: every file parses with our readers and meets the size and format rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ContentPaths.h"
#include "DemoShow.h"
#include "ExpressionFile.h"
#include "FaceModelFiles.h"
#include "FapTables.h"
#include "HeadMesh.h"
#include "ShowPackage.h"
#include "TextureImage.h"
#include "VisemeMap.h"

namespace {

// Copies the path out of the stack buffer into a string, so a call can be nested inside ReadAll or
// c_str() expressions. The callers below all leave the index at 0.
std::string ElementPath(const ShowPackage& p, int32_t slot, int32_t index = 0) {
    char path[kMaxPath];
    p.GetElementPath(path, sizeof path, slot, index);
    return path;
}

// Little-endian reads from a track file, failing the test when it runs short.
class TrackReader {
public:
    // Takes the bytes by value and moves them in, so a reader can be built straight from the
    // temporary that ReadAll returns.
    explicit TrackReader(std::string bytes) : bytes_(std::move(bytes)) {}
    int32_t I32() {
        // Two statements: the halves must be read low first.
        uint32_t low = U16();
        uint32_t high = U16();
        // The shift binds tighter than the or. The bytes 80 3E 00 00 give low 0x3E80 and high 0,
        // which makes 16000.
        return static_cast<int32_t>(low | high << 16);
    }
    uint32_t U16() {
        // The failure is not fatal: the caller gets 0 and the position stays put, so a test that
        // reads on ends normally, but is marked failed.
        if (pos_ + 2 > bytes_.size()) {
            ADD_FAILURE() << "track ends early";
            return 0;
        }
        // The casts to uint8_t matter where char is signed: without them a byte of 0x80 or more
        // would be sign-extended and set the upper bits of the result.
        uint32_t v = static_cast<uint8_t>(bytes_[pos_]) | static_cast<uint8_t>(bytes_[pos_ + 1]) << 8;
        pos_ += 2;
        return v;
    }
    // When fewer than n bytes remain, the string comes back shorter, so a caller that needs all of
    // them compares its size with n.
    std::string Text(size_t n) {
        std::string s = bytes_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string bytes_;
    size_t pos_ = 0;
};

class DefaultProject : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so the tests can rely on a project
        // that was read.
        ASSERT_EQ(package_.ReadProject((kStage + "/Default/Male.pvx").c_str(), READ_PROJECT_ALL), 1);
    }
    // gtest builds a new fixture for each test, so no test sees a package that another one has
    // used.
    ShowPackage package_;
};

TEST_F(DefaultProject, HoldsEveryElementOfTheHeadAndTheShow) {
    for (int32_t slot : {ELEM_MESH, ELEM_FACE_TEXTURE, ELEM_FACE_MASK, ELEM_TOP_TEETH,
                         ELEM_BOTTOM_TEETH, ELEM_SPEECH, ELEM_VISEME_TRACK, ELEM_EXPRESSION_TRACK,
                         ELEM_MOTION_TRACK, ELEM_ACTION_TRACK}) {
        EXPECT_FALSE(ElementPath(package_, slot).empty()) << "slot " << slot;
    }
    char background[kMaxPath];
    // The background is looked up by name instead of by slot. The assertion stops the test before
    // a path that was not found is read.
    ASSERT_EQ(package_.FindBackgroundPath(background, sizeof background, "studio"), 1);
    EXPECT_EQ(ReadAll(background), ReadAll(kWork + "/Background.jpg"));
    EXPECT_EQ(ReadAll(ElementPath(package_, ELEM_MESH)), ReadAll(kWork + "/MaleHead.mesh"));
    EXPECT_EQ(ReadAll(ElementPath(package_, ELEM_SPEECH)), ReadAll(kWork + "/Speech.wav"));

    FileInfoBlock info;
    ASSERT_EQ(package_.GetProjectFileInfo(&info), 1);
    EXPECT_STREQ(info.title, "Male");
}

TEST_F(DefaultProject, PacksBesideItHoldTheSameHeadAndShow) {
    ShowPackage head, show;
    ASSERT_EQ(head.ReadPack((kStage + "/Default/Male.hdx").c_str(), 1), 1);
    ASSERT_EQ(show.ReadPack((kStage + "/Default/Male.hax").c_str(), 0), 1);
    // The head pack answers for these five slots and the show pack for the five in the next loop,
    // together the ten slots of the test above. Contents are compared, not paths.
    for (int32_t slot : {ELEM_MESH, ELEM_FACE_TEXTURE, ELEM_FACE_MASK, ELEM_TOP_TEETH,
                         ELEM_BOTTOM_TEETH}) {
        EXPECT_EQ(ReadAll(ElementPath(head, slot)), ReadAll(ElementPath(package_, slot)));
    }
    for (int32_t slot : {ELEM_SPEECH, ELEM_VISEME_TRACK, ELEM_EXPRESSION_TRACK,
                         ELEM_MOTION_TRACK, ELEM_ACTION_TRACK}) {
        EXPECT_EQ(ReadAll(ElementPath(show, slot)), ReadAll(ElementPath(package_, slot)));
    }
    // The project names them, and the show's flags say what it has.
    EXPECT_STREQ(package_.GetHeadDefinitionName(), "Male.hdx");
    EXPECT_STREQ(package_.GetHeadAnimationName(), "Male.hax");
    EXPECT_STREQ(head.GetFaceTextureName(), "Face.jpg");
    EXPECT_STREQ(show.GetSpeechName(), "Speech.wav");
    const int32_t flags[] = {show.GetAnimationFlag0(), show.GetAnimationFlag1(), show.GetAnimationFlag2(),
                             show.GetAnimationFlag3(), show.GetAnimationFlag4(), show.GetAnimationFlag5(),
                             show.GetAnimationFlag6()};
    // Comparing vectors prints all seven flags when one differs. The second pair of parentheses
    // keeps the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(std::vector<int32_t>(std::begin(flags), std::end(flags)), (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0}));
}

TEST_F(DefaultProject, HeadLoadsIntoTheDefaultModelWithItsPictureSizes) {
    std::unique_ptr<FaceModel> model(LoadTextFaceModel((kStage + "/Models/MaleHead.pvm").c_str()));
    ASSERT_NE(model, nullptr);
    std::string mesh = ElementPath(package_, ELEM_MESH);
    // Getting the same pointer back shows that the mesh went into the model that the unique_ptr
    // already owns.
    EXPECT_EQ(ReadBinaryFaceModel(model.get(), mesh.c_str(), 0, 0, 0), model.get());

    const struct {
        int32_t slot;
        int32_t alphaMode, width, height;
    } pictures[] = {{ELEM_FACE_TEXTURE, 0, 256, 256},
                    {ELEM_FACE_MASK, 1, 256, 256},
                    {ELEM_TOP_TEETH, 0, 64, 16},
                    {ELEM_BOTTOM_TEETH, 0, 64, 16}};
    for (const auto& p : pictures) {
        TextureImage image(ElementPath(package_, p.slot).c_str(), p.alphaMode, p.width, p.height);
        ASSERT_EQ(image.IsLoaded(), 1) << "slot " << p.slot;
        int32_t w = 0, h = 0;
        image.GetSize(w, h);
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
    }
    char background[kMaxPath];
    ASSERT_EQ(package_.FindBackgroundPath(background, sizeof background, kDemoBackgroundName), 1);
    TextureImage image(background, 0, 256, 256);
    int32_t w = 0, h = 0;
    image.GetSize(w, h);
    EXPECT_EQ(image.IsLoaded(), 1);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    for (const char* teeth : {"/Teeth/TopTeeth.jpg", "/Teeth/BottomTeeth.jpg"}) {
        EXPECT_EQ(TextureImage((kStage + teeth).c_str(), 0, 64, 16).IsLoaded(), 1) << teeth;
    }
}

TEST_F(DefaultProject, SpeechIsSixteenKilohertzMonoSixteenBit) {
    std::string wave = ReadAll(ElementPath(package_, ELEM_SPEECH));
    // The header fields read below add up to exactly 44 bytes, so past this check none of them can
    // run short.
    ASSERT_GE(wave.size(), 44u);
    TrackReader r(wave);
    EXPECT_EQ(r.Text(4), "RIFF");
    // RIFF counts the bytes after its tag and this size field, hence the file size less 8.
    EXPECT_EQ(r.I32(), static_cast<int32_t>(wave.size() - 8));
    EXPECT_EQ(r.Text(8), "WAVEfmt ");
    EXPECT_EQ(r.I32(), 16);
    EXPECT_EQ(r.U16(), 1u);  // PCM
    EXPECT_EQ(r.U16(), 1u);  // mono
    EXPECT_EQ(r.I32(), 16000);
    // Bytes per second: 16000 samples of 2 bytes each. The next field is the 2 bytes of one mono
    // sample.
    EXPECT_EQ(r.I32(), 32000);
    EXPECT_EQ(r.U16(), 2u);
    EXPECT_EQ(r.U16(), 16u);
    EXPECT_EQ(r.Text(4), "data");
    int32_t bytes = r.I32();
    // The samples must begin at byte 44 and fill the rest of the file, with no further chunk. The
    // track test below relies on this when it derives the sample count.
    EXPECT_EQ(bytes, static_cast<int32_t>(wave.size() - 44));
    EXPECT_GT(bytes / 2, 16000) << "at least a second of speech";
    EXPECT_LT(bytes / 2, 16000 * 15);
}

TEST_F(DefaultProject, TracksCoverTheSpeechAndNameWhatThePackHolds) {
    // Two bytes make one sample. The cue times in the tracks are held against this count, so they
    // are in samples, not milliseconds.
    const int32_t samples = static_cast<int32_t>((ReadAll(ElementPath(package_, ELEM_SPEECH)).size() - 44) / 2);

    TrackReader visemes(ReadAll(ElementPath(package_, ELEM_VISEME_TRACK)));
    int32_t count = visemes.I32();
    ASSERT_GT(count, 10);
    EXPECT_EQ(visemes.I32(), 14);
    std::set<uint32_t> seen;
    // Stands for no cue yet, so that the first cue is not compared with a predecessor.
    int32_t previousEnd = -1;
    uint32_t last = 99;
    for (int32_t k = 0; k < count; ++k) {
        last = visemes.U16();
        // Declarators are evaluated left to right, so the three values leave the track in this
        // order. As arguments of one call their order would not be fixed.
        int32_t start = visemes.I32(), end = visemes.I32(), value = visemes.I32();
        EXPECT_LE(last, 14u);
        EXPECT_LT(start, end);
        // Cues must touch: after one that ends at 3200 the next has to start at 3200, so an
        // overlap fails as well as a gap.
        EXPECT_TRUE(previousEnd < 0 || start == previousEnd) << "cue " << k << " leaves a gap";
        EXPECT_EQ(value, 100);
        previousEnd = end;
        seen.insert(last);
    }
    // Bytes left over here would mean that the count in the header and the records disagree.
    EXPECT_TRUE(visemes.AtEnd());
    EXPECT_EQ(previousEnd, samples);
    EXPECT_EQ(last, 0u) << "the mouth comes to rest";
    // By the phoneme table further down, p and m give 1, v gives 2, s gives 7 and aI gives 10.
    for (uint32_t v : {1u, 2u, 7u, 10u}) {
        EXPECT_TRUE(seen.count(v)) << "viseme " << v << " of the sentence is missing";
    }

    TrackReader expressions(ReadAll(ElementPath(package_, ELEM_EXPRESSION_TRACK)));
    ASSERT_EQ(expressions.I32(), 1);
    EXPECT_EQ(expressions.I32(), 14);
    EXPECT_EQ(expressions.U16(), 1u);  // Joy
    int32_t start = expressions.I32(), end = expressions.I32();
    EXPECT_TRUE(start >= 0 && start < end && end <= samples);
    EXPECT_EQ(expressions.I32(), 80);

    TrackReader motions(ReadAll(ElementPath(package_, ELEM_MOTION_TRACK)));
    int32_t motionCount = motions.I32();
    EXPECT_GE(motionCount, 2);
    EXPECT_EQ(motions.I32(), 14);
    for (int32_t k = 0; k < motionCount; ++k) {
        int16_t angles[3];
        for (int16_t& a : angles) {
            // Angles are signed, but U16 returns them unsigned: 0xFFFF has to become -1.
            a = static_cast<int16_t>(motions.U16());
        }
        EXPECT_TRUE(angles[0] != 0 || angles[1] != 0 || angles[2] != 0) << "motion " << k;
        int32_t s = motions.I32(), e = motions.I32();
        // Motions only have to lie within the speech. Unlike viseme cues they may leave gaps.
        EXPECT_TRUE(s >= 0 && s < e && e <= samples) << "motion " << k;
    }
    EXPECT_TRUE(motions.AtEnd());

    TrackReader actions(ReadAll(ElementPath(package_, ELEM_ACTION_TRACK)));
    ASSERT_EQ(actions.I32(), 1);
    EXPECT_EQ(actions.I32(), 0);
    // These two values are not checked, but must be read to bring the position to the action's
    // type.
    actions.I32();
    actions.I32();
    EXPECT_EQ(actions.U16(), 1u);  // background change
    uint32_t length = actions.U16();
    std::string name = actions.Text(length);
    ASSERT_EQ(name.size(), length);
    // The stored length includes the terminating zero, which c_str() below then ends at.
    EXPECT_EQ(name.back(), '\0');
    char path[kMaxPath];
    EXPECT_EQ(package_.FindBackgroundPath(path, sizeof path, name.c_str()), 1) << name;
}

TEST(ExpressionFiles, ReadBackAsTheBuiltInRows) {
    for (int32_t e = 1; e < kExpressionCount; ++e) {
        std::string path = kStage + "/Expressions/" + ExpressionFileName(e);
        // Fatal, so that a null handle never reaches the reader or fclose.
        std::FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr) << path;
        int32_t values[kFapCount] = {};
        EXPECT_EQ(ReadExpressionValues(f, values), 1) << path;
        std::fclose(f);
        const FapRow& row = BuiltInExpressionRow(e);
        for (int fap = 0; fap < kFapCount; ++fap) {
            // The arrays count from 0 and FAP numbers from 1, so index 2 is reported as FAP 3.
            EXPECT_EQ(values[fap], row[fap]) << path << " FAP " << fap + 1;
        }
    }
}

TEST(DemoVisemes, PhonemesMapByLongestNameFirst) {
    // "t" alone gives 4 but "tS" gives 6, so a match on the first letter would be wrong. The
    // stress mark in "'a" does not change the viseme, and a pause or an empty name gives rest.
    const struct {
        const char* phoneme;
        int32_t viseme;
    } cases[] = {{"p", 1}, {"m", 1}, {"v", 2}, {"D", 3}, {"t", 4}, {"tS", 6}, {"dZ", 6},
                 {"s", 7}, {"l", 8}, {"r", 9}, {"aI", 10}, {"'a", 10}, {"eI", 11},
                 {"i:", 12}, {"0", 13}, {"oU", 13}, {"u:", 14}, {"_:", 0}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(VisemeOfPhoneme(c.phoneme), c.viseme) << c.phoneme;
    }
}

TEST(DemoVisemes, CuesJoinNeighboursAndEndAtRest) {
    // The marks are in milliseconds and the cues in samples, 16 to the millisecond. "m" and "b"
    // share viseme 1 and become one cue from 0 to 200 ms, ending at 3200. The repeated "a" at 200
    // adds no cue of its own.
    std::vector<PhonemeMark> marks = {{"m", 0}, {"b", 100}, {"a", 200}, {"a", 200}, {"s", 300}};
    std::vector<VisemeCueSpec> cues = VisemeCuesFromPhonemes(marks, 6400);
    ASSERT_EQ(cues.size(), 4u);
    EXPECT_EQ(cues[0].viseme, 1);
    EXPECT_EQ(cues[0].start, 0);
    EXPECT_EQ(cues[0].end, 3200);
    EXPECT_EQ(cues[1].viseme, 10);
    EXPECT_EQ(cues[1].end, 4800);
    EXPECT_EQ(cues[2].viseme, 7);
    // The last sound begins at 4800, which leaves 1600 samples up to 6400. It keeps the first 800
    // and the closing rest cue takes the other 800.
    EXPECT_EQ(cues[2].end, 5600);
    EXPECT_EQ(cues[3].viseme, 0);
    EXPECT_EQ(cues[3].start, 5600);
    EXPECT_EQ(cues[3].end, 6400);
}

}  // namespace
