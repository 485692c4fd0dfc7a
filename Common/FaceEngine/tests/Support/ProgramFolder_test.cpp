/*
 * Checks how the program folder is stored and found, how paths are quoted and split, and how
 * temporary file names are made. The stored folder outlives a single call: SetProgramFolder
 * replaces it and GetProgramFolder copies it out, so the tests that read it set it first.
 * Functions that fill a caller's buffer are tested at the exact size where they begin to succeed.
 * The tests of subfolders and temporary names work in fresh directories under /tmp, which they
 * remove at the end.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempFileName.h"

TEST(ProgramFolder, SetAddsOneTrailingSlash) {
    char buffer[kMaxPath];
    ASSERT_EQ(SetProgramFolder("/opt/pv"), 1);
    GetProgramFolder(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/opt/pv/");
    ASSERT_EQ(SetProgramFolder("/opt/pv/"), 1);
    GetProgramFolder(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/opt/pv/");
}

// The 258 letters, the added slash and the NUL take 260 bytes and are accepted; 259 letters would
// take 261. The refused call must leave the earlier "/keep/" in place.
TEST(ProgramFolder, OverlongPathIsRefusedNotCut) {
    char buffer[kMaxPath];
    ASSERT_EQ(SetProgramFolder("/keep"), 1);
    EXPECT_EQ(SetProgramFolder(std::string(259, 'a').c_str()), 0);  // no room for the '/'
    GetProgramFolder(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/keep/");
    EXPECT_EQ(SetProgramFolder((std::string(258, 'a')).c_str()), 1);
    // Reading does cut: a size of 4 holds three letters and the NUL.
    GetProgramFolder(buffer, 4);
    EXPECT_STREQ(buffer, "aaa");
}

// Ten characters, two quotes and the NUL need 13 bytes. With 12 the buffer must not be touched at
// all.
TEST(ProgramFolder, QuoteStringNeedsRoomForQuotesAndNul) {
    char buffer[16] = "untouched";
    EXPECT_EQ(QuoteString("0123456789", buffer, 12), 0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(QuoteString("0123456789", buffer, 13), 1);
    EXPECT_STREQ(buffer, "\"0123456789\"");
}

TEST(ProgramFolder, PathParts) {
    char part[kMaxPath];
    GetFileNamePart("/a/b/Male.pvx", part);
    EXPECT_STREQ(part, "Male.pvx");
    GetFolderPart("/a/b/Male.pvx", part);
    EXPECT_STREQ(part, "/a/b/");
    GetFolderPart("Male.pvx", part);
    EXPECT_STREQ(part, "");
}

// The fallback is compared with getcwd, so it carries no added slash, unlike the folder
// GetProgramFolder returns.
TEST(ProgramFolder, WithoutTheFourSubfoldersTheCurrentDirectoryIsUsed) {
    // The test executable's folder has no Default/Models/Teeth/Expressions.
    char found[kMaxPath];
    char cwd[kMaxPath];
    FindProgramFolder(found);
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(found, cwd);
}

TEST(ProgramFolder, AllFourSubfoldersMustBeDirectories) {
    char pattern[] = "/tmp/program_folder_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    const std::string folder = root.string() + "/";
    for (const char* sub : {"Default", "Models", "Teeth"}) {
        std::filesystem::create_directory(root / sub);
    }
    EXPECT_FALSE(HoldsProgramSubfolders(folder.c_str()));
    // The temporary stream closes at the end of this statement, so the plain file exists before
    // the next check.
    std::ofstream(root / "Expressions") << "a file, not a folder";
    EXPECT_FALSE(HoldsProgramSubfolders(folder.c_str()));
    std::filesystem::remove(root / "Expressions");
    std::filesystem::create_directory(root / "Expressions");
    EXPECT_TRUE(HoldsProgramSubfolders(folder.c_str()));
    EXPECT_FALSE(HoldsProgramSubfolders(""));
    std::filesystem::remove_all(root);
}

TEST(ProgramFolder, TempFileNamesLiveInTmpdir) {
    char pattern[] = "/tmp/temp_name_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const char* old = getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", dir.c_str(), 1);

    char name[kMaxPath];
    ASSERT_EQ(MakeTempFileName("~hmLONGER", 0, name), 1);
    const std::string made = name;
    // rfind with position 0 tests for a prefix. Only "~hm" of the longer prefix is required to
    // appear.
    EXPECT_EQ(made.rfind(dir + "/~hm", 0), 0u);
    EXPECT_EQ(made.substr(made.size() - 4), ".tmp");
    EXPECT_TRUE(std::filesystem::is_regular_file(made));
    EXPECT_EQ(std::filesystem::file_size(made), 0u);
    char second[kMaxPath];
    ASSERT_EQ(MakeTempFileName("~hm", 0, second), 1);
    EXPECT_STRNE(name, second);

    // A chosen number names the file without making it.
    ASSERT_EQ(MakeTempFileName("wav", 0x1ABCD, name), 1);
    // Only the low 16 bits of the number enter the name: 0x1ABCD gives ABCD.
    EXPECT_EQ(std::string(name), dir + "/wavABCD.tmp");
    EXPECT_FALSE(std::filesystem::exists(name));

    // A directory longer than kMaxPath leaves no room for a name; the call fails and empties the
    // buffer that held the previous one.
    setenv("TMPDIR", ("/" + std::string(kMaxPath, 'd')).c_str(), 1);
    EXPECT_EQ(MakeTempFileName("~hm", 0, name), 0);
    EXPECT_STREQ(name, "");

    if (old) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    std::filesystem::remove_all(dir);
}
