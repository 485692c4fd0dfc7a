// The sample shows of the program folder as the program reads them: each
// file is one the gallery lists by its extension, its head loads into the
// default model, its show has speech and tracks, and no two are alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ContentPaths.h"
#include "FaceModelFiles.h"
#include "SampleShows.h"
#include "ShowPackage.h"
#include "TextureImage.h"

namespace {

namespace fs = std::filesystem;

// Returns a copy of the path, so it outlives the local buffer. Both callers' reads sit behind an
// ASSERT, so a package that failed to read is never asked for a path.
std::string ElementPath(const ShowPackage& p, int32_t slot) {
    char path[kMaxPath];
    p.GetElementPath(path, sizeof path, slot, 0);
    return path;
}

// One model is reused for each head, so every mesh must load over whatever the previous file left
// in it. The sets and the size total gather across the loop and are judged only after it.
TEST(SampleShows, EveryFileReadsAndItsHeadAndShowPlay) {
    const std::set<std::string> listed = {".pvp", ".hdp", ".hap"};
    std::unique_ptr<FaceModel> model(LoadTextFaceModel((kStage + "/Models/MaleHead.pvm").c_str()));
    ASSERT_NE(model, nullptr);
    // These hold file contents, not paths, so identical pictures or sounds collapse into one entry
    // whatever their files are called.
    std::set<std::string> faces, speeches, backgrounds;
    size_t size = 0;
    for (const std::string& name : SampleFileNames()) {
        const fs::path path = fs::path(kStage) / "Samples" / name;
        ASSERT_TRUE(fs::exists(path)) << name;
        size += fs::file_size(path);
        const std::string extension = path.extension().string();
        EXPECT_TRUE(listed.count(extension)) << name;
        ShowPackage package;
        // A .pvp sets both flags, a .hdp only head and a .hap only show, so a project goes through
        // both blocks below.
        const bool head = extension != ".hap", show = extension != ".hdp";
        if (extension == ".pvp") ASSERT_EQ(package.ReadProject(path.c_str(), READ_PROJECT_ALL), 1) << name;
        else ASSERT_EQ(package.ReadPack(path.c_str(), head ? 1 : 0), 1) << name;
        if (head) {
            // Success is the same model pointer coming back, not merely a non-null one.
            EXPECT_EQ(ReadBinaryFaceModel(model.get(), ElementPath(package, ELEM_MESH).c_str(), 0, 0, 0), model.get())
                << name;
            EXPECT_EQ(TextureImage(ElementPath(package, ELEM_FACE_TEXTURE).c_str(), 0, 256, 256).IsLoaded(), 1) << name;
            faces.insert(ReadAll(ElementPath(package, ELEM_FACE_TEXTURE)));
        }
        if (show) {
            // Only the path is checked for these slots; of them, just the speech file is opened
            // further down.
            for (int32_t slot : {ELEM_SPEECH, ELEM_VISEME_TRACK, ELEM_EXPRESSION_TRACK, ELEM_MOTION_TRACK,
                                 ELEM_ACTION_TRACK})
                EXPECT_FALSE(ElementPath(package, slot).empty()) << name << " slot " << slot;
            char background[kMaxPath];
            // The background is looked up by name rather than by slot, and must be found before
            // its path is read below.
            ASSERT_EQ(package.FindBackgroundPath(background, sizeof background, "Backdrop"), 1) << name;
            speeches.insert(ReadAll(ElementPath(package, ELEM_SPEECH)));
            backgrounds.insert(ReadAll(background));
        }
    }
    // Two heads, two shows, each unlike the other and the default.
    EXPECT_EQ(faces.size(), 2u);
    // Fewer than two means the shows share a speech; more means a project's speech differs from
    // that of its pack.
    EXPECT_EQ(speeches.size(), 2u);
    EXPECT_EQ(backgrounds.size(), 2u);
    // The limit is 2,097,152 bytes for all listed files together, not for each.
    EXPECT_LT(size, 2u * 1024 * 1024) << "the samples stay small";
}

TEST(SampleShows, InfoNamesThePartsAndFlagsWhatTheShowHas) {
    const std::string folder = kStage + "/Samples/";
    for (const char* head : {"Anna.hdp", "Bruno.hdp"}) {
        ShowPackage package;
        ASSERT_EQ(package.ReadPack((folder + head).c_str(), 1), 1) << head;
        // Drops the four characters of ".hdp": "Anna.hdp" gives "Anna", so the texture must be
        // "AnnaFace.jpg".
        const std::string stem = std::string(head).substr(0, std::string(head).size() - 4);
        EXPECT_EQ(std::string(package.GetFaceTextureName()), stem + "Face.jpg");
        EXPECT_EQ(std::string(package.GetFaceMaskName()), stem + "Mask.jpg");
    }
    for (const char* show : {"Greeting.hap", "Surprise.hap"}) {
        ShowPackage package;
        ASSERT_EQ(package.ReadPack((folder + show).c_str(), 0), 1) << show;
        EXPECT_TRUE(std::string(package.GetSpeechName()).ends_with(".wav")) << show;
        // Visemes, expressions, head motions, actions and a background; no
        // sound clips, no captions.
        const int32_t flags[] = {package.GetAnimationFlag0(), package.GetAnimationFlag1(), package.GetAnimationFlag2(),
                                 package.GetAnimationFlag3(), package.GetAnimationFlag4(), package.GetAnimationFlag5(),
                                 package.GetAnimationFlag6()};
        // Comparing whole vectors makes a failure print all seven flags at once, in the order 0 to
        // 6.
        EXPECT_EQ(std::vector<int32_t>(std::begin(flags), std::end(flags)),
                  (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0}))
            << show;
    }
    // A project names the two packs it joins, both files beside it.
    const std::pair<const char*, std::pair<const char*, const char*>> projects[] = {
        {"AnnaGreeting.pvp", {"Anna.hdp", "Greeting.hap"}}, {"BrunoSurprise.pvp", {"Bruno.hdp", "Surprise.hap"}}};
    for (const auto& [project, packs] : projects) {
        ShowPackage package;
        ASSERT_EQ(package.ReadProject((folder + project).c_str(), READ_PROJECT_ALL), 1) << project;
        EXPECT_EQ(std::string(package.GetHeadDefinitionName()), packs.first);
        EXPECT_EQ(std::string(package.GetHeadAnimationName()), packs.second);
        EXPECT_EQ(package.GetAnimationFlag0(), 1) << project;
        const std::string head = packs.first;
        // Cutting at the first dot turns "Bruno.hdp" into "Bruno" and expects "BrunoFace.jpg",
        // which shows that reading the project also brought in the head's own names.
        EXPECT_EQ(std::string(package.GetFaceTextureName()), head.substr(0, head.find('.')) + "Face.jpg");
    }
}

}  // namespace
