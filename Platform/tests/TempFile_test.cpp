#include "TempFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "SafeFileWriter.h"

namespace {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tempfile_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const char* old = getenv("TMPDIR");
        hadTmpdir_ = old != nullptr;
        oldTmpdir_ = old ? old : "";
    }
    void TearDown() override {
        if (hadTmpdir_) {
            setenv("TMPDIR", oldTmpdir_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        for (const std::string& name : Entries()) {
            unlink((dir_ + "/" + name).c_str());
        }
        rmdir(dir_.c_str());
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = d ? readdir(d) : nullptr) {
            std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        if (d) {
            closedir(d);
        }
        return names;
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    std::string dir_;
    bool hadTmpdir_ = false;
    std::string oldTmpdir_;
};

}  // namespace

TEST_F(TempDirTest, TempFolderFollowsTmpdirWithOneTrailingSlash) {
    char folder[64];
    setenv("TMPDIR", "/var/x", 1);
    ASSERT_EQ(GetTempFolder(folder, sizeof folder), 1);
    EXPECT_STREQ(folder, "/var/x/");
    setenv("TMPDIR", "/var/x/", 1);
    ASSERT_EQ(GetTempFolder(folder, sizeof folder), 1);
    EXPECT_STREQ(folder, "/var/x/");
    unsetenv("TMPDIR");
    ASSERT_EQ(GetTempFolder(folder, sizeof folder), 1);
    EXPECT_STREQ(folder, "/tmp/");
    EXPECT_EQ(GetTempFolder(folder, 5), 0);  // "/tmp/" needs 6 bytes
}

TEST_F(TempDirTest, UniqueFilesAreNewAndPrivate) {
    std::string folder = dir_ + "/";
    char first[256];
    char second[256];
    int a = CreateUniqueFile(folder.c_str(), "~hm", ".tmp", first, sizeof first);
    int b = CreateUniqueFile(folder.c_str(), "~hm", ".tmp", second, sizeof second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    close(a);
    close(b);
    EXPECT_STRNE(first, second);
    std::string name = std::string(first).substr(folder.size());
    EXPECT_EQ(name.rfind("~hm", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    struct stat st;
    ASSERT_EQ(stat(first, &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    char tiny[8] = "keep";
    EXPECT_EQ(CreateUniqueFile(folder.c_str(), "~hm", ".tmp", tiny, sizeof tiny), -1);
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(TempDirTest, SafeWriterReplacesOnlyOnCommit) {
    std::string target = dir_ + "/user.hdp";
    Write(target, "old content");
    chmod(target.c_str(), 0640);
    {
        SafeFileWriter writer;
        ASSERT_EQ(writer.Begin(target.c_str()), 1);
        ASSERT_EQ(write(writer.fd(), "new", 3), 3);
        EXPECT_EQ(Read(target), "old content");  // untouched while writing
        // Leaving without Commit abandons the new content.
    }
    EXPECT_EQ(Read(target), "old content");
    EXPECT_EQ(Entries().size(), 1u);

    SafeFileWriter writer;
    ASSERT_EQ(writer.Begin(target.c_str()), 1);
    ASSERT_EQ(write(writer.fd(), "new", 3), 3);
    ASSERT_EQ(writer.Commit(), 1);
    EXPECT_EQ(Read(target), "new");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries().size(), 1u);

    EXPECT_EQ(writer.Begin((dir_ + "/missing/x.hdp").c_str()), 0);

    // A link keeps pointing at the replaced file.
    std::string link = dir_ + "/link.hdp";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(writer.Begin(link.c_str()), 1);
    ASSERT_EQ(write(writer.fd(), "newer", 5), 5);
    ASSERT_EQ(writer.Commit(), 1);
    struct stat linkStat;
    ASSERT_EQ(lstat(link.c_str(), &linkStat), 0);
    EXPECT_TRUE(S_ISLNK(linkStat.st_mode));
    EXPECT_EQ(Read(target), "newer");
}
