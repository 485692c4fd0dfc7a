/*
 * Checks how the program folder is stored and read back, how a string is put in quotes, how a path
 * is split, and where the folder search ends up. The folder set by one call stays for later reads,
 * so each test that reads it sets its own first.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

TEST(ProgramFolder, SetAddsOneTrailingSlash) {
    char buffer[kMaxPath];
    ASSERT_EQ(SetProgramFolder("/opt/pv"), 1);
    GetProgramFolder(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/opt/pv/");
    ASSERT_EQ(SetProgramFolder("/opt/pv/"), 1);
    GetProgramFolder(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/opt/pv/");
}

TEST(ProgramFolder, OverlongPathIsRefusedNotCut) {
    char buffer[kMaxPath];
    ASSERT_EQ(SetProgramFolder("/keep"), 1);
    // 259 characters and the slash make 260, which is refused and leaves "/keep/" stored; 258 and
    // the slash make 259, which is accepted.
    EXPECT_EQ(SetProgramFolder(std::string(259, 'a').c_str()), 0);  // no room for the '/'
    GetProgramFolder(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/keep/");
    EXPECT_EQ(SetProgramFolder((std::string(258, 'a')).c_str()), 1);
    GetProgramFolder(buffer, 4);
    EXPECT_STREQ(buffer, "aaa");
}

TEST(ProgramFolder, QuoteStringNeedsRoomForQuotesAndNul) {
    // Ten characters, two quotes and the terminating NUL need 13 bytes, so 12 must fail without
    // touching the buffer.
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

TEST(ProgramFolder, WithoutTheFourSubfoldersTheCurrentDirectoryIsUsed) {
    // The test executable's folder has no Default/Models/Teeth/Expressions.
    char found[kMaxPath];
    char cwd[kMaxPath];
    FindProgramFolder(found);
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(found, cwd);
}
