/*
 * Checks where the gallery keeps its files: beside the executable if that folder can be written,
 * otherwise in a private folder under the user's data home. It also checks that splitting a path
 * and joining it again gives the same path. The chosen folder and the environment variables belong
 * to the whole process, so the fixture saves the variables before each test, and afterwards puts
 * them back and resets the choice.
 */
#include "GalleryDataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "DaoTestDir.h"

namespace {

class GalleryDataFolderTest : public DaoTestDir {
protected:
    void SetUp() override {
        DaoTestDir::SetUp();
        // Used by the tests as the executable's folder. It has to exist beforehand, because a
        // missing folder leads to the data home instead.
        std::filesystem::create_directory(Path("bin"));
        SaveEnv("XDG_DATA_HOME", xdg_);
        SaveEnv("HOME", home_);
    }
    void TearDown() override {
        RestoreEnv("XDG_DATA_HOME", xdg_);
        RestoreEnv("HOME", home_);
        GalleryDataFolder::Reset();
        DaoTestDir::TearDown();
    }

    // Keeps a copy, since the pointer from getenv may go stale once setenv is called. nullopt
    // marks a variable that was not set, so that RestoreEnv removes it rather than leaving it
    // empty.
    static void SaveEnv(const char* name, std::optional<std::string>& saved) {
        const char* value = getenv(name);
        saved = value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void RestoreEnv(const char* name, const std::optional<std::string>& saved) {
        saved ? setenv(name, saved->c_str(), 1) : unsetenv(name);
    }

    std::optional<std::string> xdg_, home_;
};

TEST_F(GalleryDataFolderTest, WritableExecutableFolderHoldsTheFiles) {
    GalleryDataFolder::SetExecutableFolderForTest(dir_ + "/bin");
    EXPECT_EQ(GalleryDataFolder::Get(), dir_ + "/bin");
    EXPECT_EQ(GalleryDataFolder::DatabasePath(), dir_ + "/bin/FaceVault.mdb");
    EXPECT_EQ(GalleryDataFolder::BackupDatabasePath(), dir_ + "/bin/tmp.mdb");
    EXPECT_EQ(GalleryDataFolder::ThumbnailFolder(), dir_ + "/bin/Thumbnail");
    EXPECT_EQ(GalleryDataFolder::ThumbnailBackupFolder(), dir_ + "/bin/Thumbnail.tmp");
    // The probe leaves nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/bin"));
}

TEST_F(GalleryDataFolderTest, ReadOnlyExecutableFolderGivesThePrivateDataFolder) {
    // The slash at the end checks that the joined path still has just one at that place.
    setenv("XDG_DATA_HOME", (dir_ + "/data/").c_str(), 1);
    // The false makes the folder count as read-only although "bin" can be written, so the result
    // does not depend on the rights of the user who runs the test.
    GalleryDataFolder::SetExecutableFolderForTest(dir_ + "/bin", false);
    const std::string expected = dir_ + "/data/PuppetVoice GreenroomKit";
    EXPECT_EQ(GalleryDataFolder::Get(), expected);
    struct stat st;
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may enter the private folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GalleryDataFolder::DatabasePath(), expected + "/FaceVault.mdb");

    // Without XDG_DATA_HOME (or with a relative one) the data home is
    // ~/.local/share.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", dir_.c_str(), 1);
    // No false is needed here, because a folder that does not exist cannot be written to. Setting
    // it also makes the next Get choose anew under the changed variables.
    GalleryDataFolder::SetExecutableFolderForTest(dir_ + "/missing");
    EXPECT_EQ(GalleryDataFolder::Get(), dir_ + "/.local/share/PuppetVoice GreenroomKit");
}

TEST(GalleryPath, SplitsAtTheLastSlashAndJoinsBack) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // A file directly under the root has an empty folder, and joining "" and "a.hdp" must give
    // "/a.hdp" again. A name that is nothing but an extension stays a name.
    const Case cases[] = {
        {"/home/u/a.hdp", "/home/u", "a.hdp"},
        {"/a.hdp", "", "a.hdp"},
        {"/home/u/.HDP", "/home/u", ".HDP"},
    };
    for (const Case& c : cases) {
        std::string folder, name;
        SplitGalleryPath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(JoinGalleryPath(folder, name), c.path);
    }
}

}  // namespace
