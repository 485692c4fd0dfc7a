// The Project Window's pictures as a user meets them: the default head and a
// sox-made speech drawn at the window's size. (The lock buttons' presses are
// tested in the window.)
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AfxResources.h"
#include "FaceModelFiles.h"
#include "PictureWnd.h"
#include "QtTestApp.h"
#include "ShowData.h"
#include "ShowFileFormat.h"
#include "ShowPackage.h"
#include "ThumbnailMakers.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kDefault = std::string(PV_STAGE_DIR) + "/Default/";

class ProjectWidgets : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
};

TEST_F(ProjectWidgets, HeadStillFollowsModelAndSizeAndZeroHeightMakesOneRow) {
    ShowPackage pack;
    ASSERT_EQ(pack.ReadPack((kDefault + "Male.hdx").c_str(), 1), 1);
    char mesh[kMaxPath] = "";
    pack.GetElementPath(mesh, sizeof mesh, ELEM_MESH, 0);
    std::unique_ptr<FaceModel> model(LoadBinaryFaceModel(mesh, 0, 0, 0));
    ASSERT_TRUE(model);
    ASSERT_EQ(SetFaceTextureFromPackage(pack, *model), 1);

    CPictureWnd picture(PICTURE_HEAD_STILL);
    picture.resize(64, 48);
    picture.show();
    EXPECT_EQ(picture.SetModel(model.get()), 1);
    EXPECT_EQ(picture.GetHeader().biWidth, 64);
    EXPECT_EQ(picture.GetHeader().biSizeImage, 64u * 48 * 4);
    const QImage still = picture.PictureImage();
    ASSERT_EQ(still.size(), QSize(64, 48));
    // The head stands out from the background.
    int drawn = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) drawn += still.pixel(x, y) != still.pixel(0, 0);
    EXPECT_GT(drawn, 100);

    picture.resize(40, 0);
    EXPECT_EQ(picture.GetHeader().biWidth, 40);
    EXPECT_EQ(picture.GetHeader().biHeight, 1);
    EXPECT_EQ(picture.GetHeader().biSizeImage, 160u);
    EXPECT_TRUE(picture.HasPicture());

    EXPECT_EQ(picture.SetModel(nullptr), 0);
    EXPECT_FALSE(picture.HasPicture());
}

TEST_F(ProjectWidgets, WaveformIsDrawnForTheShowAndEmptyWithoutSpeech) {
    ScratchFolder folder;
    const std::string speech = folder.Path("speech.wav");
    ASSERT_EQ(std::system(("sox -n -r 16000 -c 1 -b 16 " + speech + " synth 2 sine 440 vol 0.8").c_str()), 0);
    ShowData show;
    ASSERT_EQ(show.CopyWaveFile(speech.c_str()), 1);

    CPictureWnd picture(PICTURE_WAVEFORM);
    picture.resize(100, 30);
    picture.show();
    EXPECT_EQ(picture.SetShowData(&show), 1);
    const QImage wave = picture.PictureImage();
    ASSERT_EQ(wave.size(), QSize(100, 30));
    int pen = 0;  // a loud sine fills most of a column
    for (int y = 0; y < 30; ++y) pen += qRed(wave.pixel(5, y)) == 203;
    EXPECT_GT(pen, 15);

    ShowData silent;  // no speech: the picture stays empty
    EXPECT_EQ(picture.SetShowData(&silent), 0);
    EXPECT_FALSE(picture.HasPicture());
}

}  // namespace
