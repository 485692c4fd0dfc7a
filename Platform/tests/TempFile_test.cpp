#include "TempFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "FileIdentity.h"
#include "SafeFileWriter.h"

namespace {

mode_t CurrentUmask() {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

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

    // A link in the target's place is replaced itself; the file it names,
    // which may be anyone's, is left as it was.
    std::string elsewhere = dir_ + "/elsewhere";
    Write(elsewhere, "someone else's");
    std::string link = dir_ + "/link.hdp";
    ASSERT_EQ(symlink(elsewhere.c_str(), link.c_str()), 0);
    ASSERT_EQ(writer.Begin(link.c_str()), 1);
    ASSERT_EQ(write(writer.fd(), "newer", 5), 5);
    ASSERT_EQ(writer.Commit(), 1);
    struct stat linkStat;
    ASSERT_EQ(lstat(link.c_str(), &linkStat), 0);
    EXPECT_TRUE(S_ISREG(linkStat.st_mode));
    EXPECT_EQ(linkStat.st_mode & 0777, 0644u & ~CurrentUmask());
    EXPECT_EQ(Read(link), "newer");
    EXPECT_EQ(Read(elsewhere), "someone else's");
}

// A new file gets the mode asked for (0644 unless told) less the umask,
// whatever the umask: never one that others may write.
TEST_F(TempDirTest, SafeWriterNewFilesTakeTheirModeLessTheUmask) {
    const struct {
        mode_t umask;
        mode_t asked;  // 0: the default
        mode_t expected;
    } cases[] = {
        {0000, 0, 0644}, {0000, 0755, 0755}, {0022, 0, 0644}, {0027, 0755, 0750}, {0077, 0, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        const std::string target =
            dir_ + "/new" + std::to_string(c.umask) + "-" + std::to_string(c.asked);
        const mode_t old = umask(c.umask);
        SafeFileWriter writer;
        const int32_t begun =
            c.asked ? writer.Begin(target.c_str(), c.asked) : writer.Begin(target.c_str());
        const int32_t committed = begun ? writer.Commit() : 0;
        umask(old);
        ASSERT_EQ(committed, 1);
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
    }
}

// With the identity of the file once read, the write replaces the target
// only while it is still that file; the writer then knows what it wrote.
TEST_F(TempDirTest, SafeWriterReplacesOnlyTheFileItWasToldOf) {
    const std::string target = dir_ + "/p.pvp";
    Write(target, "as read");
    const FileIdentity read = IdentityOfPath(target.c_str());
    ASSERT_TRUE(read.known);

    SafeFileWriter writer;
    ASSERT_EQ(writer.Begin(target.c_str()), 1);
    writer.RequireTarget(read);
    ASSERT_EQ(write(writer.fd(), "ours", 4), 4);
    ASSERT_EQ(writer.Commit(), 1);
    EXPECT_FALSE(writer.TargetChanged());
    EXPECT_EQ(Read(target), "ours");
    const FileIdentity ours = writer.Written();
    EXPECT_TRUE(ours == IdentityOfPath(target.c_str()));

    // Another program replaces it (a new inode), or rewrites it in place (a
    // new size), or removes it: nothing is written.
    const std::function<void()> changes[] = {
        [&] {
            Write(dir_ + "/other", "theirs");
            rename((dir_ + "/other").c_str(), target.c_str());
        },
        [&] { Write(target, "theirs, longer"); },
        [&] { unlink(target.c_str()); },
    };
    for (const auto& change : changes) {
        Write(target, "ours");
        const FileIdentity before = IdentityOfPath(target.c_str());
        change();
        const std::string after = Read(target);
        ASSERT_EQ(writer.Begin(target.c_str()), 1);
        writer.RequireTarget(before);
        ASSERT_EQ(write(writer.fd(), "stale", 5), 5);
        EXPECT_EQ(writer.Commit(), 0);
        EXPECT_TRUE(writer.TargetChanged());
        EXPECT_EQ(Read(target), after);
    }
    EXPECT_TRUE(Entries().empty());  // no temporary file stays
}
