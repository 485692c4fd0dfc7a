// The sample shows of the program folder as the program reads them: each
// file is one the gallery lists by its extension, its head loads into the
// default model, its show has speech and tracks, and no two are alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ContentPaths.h"
#include "FaceModelFiles.h"
#include "SampleShows.h"
#include "ShowPackage.h"
#include "TextureImage.h"

namespace {

namespace fs = std::filesystem;

std::string ElementPath(const ShowPackage& p, int32_t slot) {
    char path[kMaxPath];
    p.GetElementPath(path, sizeof path, slot, 0);
    return path;
}

TEST(SampleShows, EveryFileReadsAndItsHeadAndShowPlay) {
    const std::set<std::string> listed = {".pvp", ".hdp", ".hap"};
    std::unique_ptr<FaceModel> model(LoadTextFaceModel((kStage + "/Models/MaleHead.pvm").c_str()));
    ASSERT_NE(model, nullptr);
    std::set<std::string> faces, speeches, backgrounds;
    size_t size = 0;
    for (const std::string& name : SampleFileNames()) {
        const fs::path path = fs::path(kStage) / "Samples" / name;
        ASSERT_TRUE(fs::exists(path)) << name;
        size += fs::file_size(path);
        const std::string extension = path.extension().string();
        EXPECT_TRUE(listed.count(extension)) << name;
        ShowPackage package;
        const bool head = extension != ".hap", show = extension != ".hdp";
        if (extension == ".pvp") ASSERT_EQ(package.ReadProject(path.c_str(), READ_PROJECT_ALL), 1) << name;
        else ASSERT_EQ(package.ReadPack(path.c_str(), head ? 1 : 0), 1) << name;
        if (head) {
            EXPECT_EQ(ReadBinaryFaceModel(model.get(), ElementPath(package, ELEM_MESH).c_str(), 0, 0, 0), model.get())
                << name;
            EXPECT_EQ(TextureImage(ElementPath(package, ELEM_FACE_TEXTURE).c_str(), 0, 256, 256).IsLoaded(), 1) << name;
            faces.insert(ReadAll(ElementPath(package, ELEM_FACE_TEXTURE)));
        }
        if (show) {
            for (int32_t slot : {ELEM_SPEECH, ELEM_VISEME_TRACK, ELEM_EXPRESSION_TRACK, ELEM_MOTION_TRACK,
                                 ELEM_ACTION_TRACK})
                EXPECT_FALSE(ElementPath(package, slot).empty()) << name << " slot " << slot;
            char background[kMaxPath];
            ASSERT_EQ(package.FindBackgroundPath(background, sizeof background, "Backdrop"), 1) << name;
            speeches.insert(ReadAll(ElementPath(package, ELEM_SPEECH)));
            backgrounds.insert(ReadAll(background));
        }
    }
    // Two heads, two shows, each unlike the other and the default.
    EXPECT_EQ(faces.size(), 2u);
    EXPECT_EQ(speeches.size(), 2u);
    EXPECT_EQ(backgrounds.size(), 2u);
    EXPECT_LT(size, 2u * 1024 * 1024) << "the samples stay small";
}

}  // namespace
