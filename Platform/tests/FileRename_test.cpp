// Renames that never replace: a taken name fails and leaves both files.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileRename.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string for a missing file too, so only a match with non-empty text shows that the
// file is there.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FileRename, MovesToAFreeNameAndRefusesATakenOne) {
    const fs::path dir = fs::path(testing::TempDir()) / "file_rename";
    // A "c" left by an earlier run would turn the 0 expected of the second rename into EEXIST.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unnamed stream closes at the end of its statement, so the text is in the file before the
    // rename.
    std::ofstream(dir / "a") << "first";
    std::ofstream(dir / "b") << "second";

    EXPECT_EQ(RenameNoReplace((dir / "a").c_str(), (dir / "b").c_str()), EEXIST);
    EXPECT_EQ(Read(dir / "a"), "first");
    EXPECT_EQ(Read(dir / "b"), "second");

    EXPECT_EQ(RenameNoReplace((dir / "a").c_str(), (dir / "c").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(Read(dir / "c"), "first");

    EXPECT_EQ(RenameNoReplace((dir / "gone").c_str(), (dir / "d").c_str()), ENOENT);
    fs::remove_all(dir);
}

}  // namespace
