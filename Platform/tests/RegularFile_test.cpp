/*
 * Checks that opening for reading accepts a regular file, directly or through a link, and turns
 * down everything else at once with a reason in words. Each test gets a fresh folder under /tmp,
 * and one table of paths is run through the same call, comparing the descriptor and the reason
 * with what is expected.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char templ[] = "/tmp/regularfile_test.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

TEST_F(RegularFileTest, OpensOnlyRegularFilesAndSaysWhyNot) {
    const std::string file = dir_ + "/a.hdp";
    const int out = open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(out, 0);
    // The single byte is what the loop below reads back through each descriptor that opens.
    ASSERT_EQ(write(out, "x", 1), 1);
    close(out);
    const std::string fifo = dir_ + "/pipe.hdp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string link = dir_ + "/link.hdp";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);

    struct Case {
        std::string path;
        bool opens;
        std::string reason;
    } cases[] = {
        {file, true, ""},
        {link, true, ""},  // a link to a file is the file
        {fifo, false, "it is not a regular file (a FIFO, a device or a socket)"},
        {dir_, false, "it is a folder"},
        {"/dev/null", false, "it is not a regular file (a FIFO, a device or a socket)"},
        {dir_ + "/missing.hdp", false, "No such file or directory"},
        {"", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by a refusal cannot pass for one of the next.
        std::string reason;
        // Without a writer, an open of the FIFO that waited would never return.
        const int fd = OpenRegularFile(c.path.c_str(), &reason);
        EXPECT_EQ(fd >= 0, c.opens) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        if (fd >= 0) {
            char byte = 0;
            EXPECT_EQ(read(fd, &byte, 1), 1);
            EXPECT_EQ(byte, 'x');
            close(fd);
        }
    }
    // The reason may be left out, and a null path fails like any other.
    EXPECT_EQ(OpenRegularFile(nullptr), -1);
}

}  // namespace
