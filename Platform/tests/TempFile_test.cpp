#include "TempFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "FileIdentity.h"
#include "SafeFileWriter.h"
#include "UserFileLinks.h"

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
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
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

    // A file of the program's own never follows a link: the link in its
    // place is replaced itself, and the file it names, which may be anyone's,
    // is left as it was.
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

// A user's file kept as a link is written where its links lead: the links
// stay as they were, the file keeps its permissions, and the file-changed
// check looks at that file.
TEST_F(TempDirTest, SafeWriterWritesAUsersFileWhereItsLinksLead) {
    const std::string kept = dir_ + "/kept", links = dir_ + "/links";
    ASSERT_EQ(mkdir(kept.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(links.c_str(), 0700), 0);
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, its text; the first is written
        std::string file;                                        // where they lead, "" for nowhere
        int error;
    } cases[] = {
        {"absolute", {{links + "/a.hdp", kept + "/a.hdp"}}, kept + "/a.hdp", 0},
        {"relative", {{links + "/b.hdp", "../kept/b.hdp"}}, kept + "/b.hdp", 0},
        {"a chain", {{links + "/c.hdp", "c2.hdp"}, {links + "/c2.hdp", "../kept/c.hdp"}}, kept + "/c.hdp", 0},
        {"to a file still to be made", {{links + "/d.hdp", "../kept/d.hdp"}}, kept + "/d.hdp", 0},
        {"to itself", {{links + "/e.hdp", "e.hdp"}}, "", ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool existed = c.file != kept + "/d.hdp";
        if (!c.file.empty() && existed) {
            Write(c.file, "old");
            chmod(c.file.c_str(), 0640);
        }
        for (const auto& [link, text] : c.links) ASSERT_EQ(symlink(text.c_str(), link.c_str()), 0);
        const std::string named = c.links[0].first;
        SafeFileWriter writer;
        if (c.error) {
            errno = 0;
            EXPECT_EQ(writer.BeginUserFile(named.c_str()), 0);
            EXPECT_EQ(errno, c.error);
            continue;
        }
        ASSERT_EQ(writer.BeginUserFile(named.c_str()), 1);
        writer.RequireTarget(IdentityOfPath(named.c_str()));
        ASSERT_EQ(write(writer.fd(), "new", 3), 3);
        ASSERT_EQ(writer.Commit(), 1);
        EXPECT_EQ(Read(c.file), "new");
        for (const auto& [link, text] : c.links) {
            ASSERT_TRUE(std::filesystem::is_symlink(link));
            EXPECT_EQ(std::filesystem::read_symlink(link), text);
        }
        struct stat st {};
        ASSERT_EQ(stat(c.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, existed ? 0640u : 0644u & ~CurrentUmask());
        EXPECT_TRUE(writer.Written() == IdentityOfPath(named.c_str()));

        // Another program replaces the file where the link leads: nothing is written over it.
        Write(kept + "/theirs", "theirs");
        ASSERT_EQ(rename((kept + "/theirs").c_str(), c.file.c_str()), 0);
        ASSERT_EQ(writer.BeginUserFile(named.c_str()), 1);
        writer.RequireTarget(writer.Written());
        EXPECT_EQ(writer.Commit(), 0);
        EXPECT_TRUE(writer.TargetChanged());
        EXPECT_EQ(Read(c.file), "theirs");
    }
    for (const auto& entry : std::filesystem::directory_iterator(kept))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file stayed";
}

// A link in a folder that everyone may write to and only owners may delete
// from (/tmp), made by neither this user nor the folder's owner, is not
// followed: anyone could have planted it there.
TEST_F(TempDirTest, SafeWriterFollowsNoLinkAnotherUserLeftInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root";
    constexpr uid_t kFolderOwner = 4242, kStranger = 4243;
    const std::string shared = dir_ + "/shared", file = dir_ + "/mine.reg";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
    const struct {
        const char* name;
        uid_t owner;      // of the link in the shared folder
        bool throughMine; // reached through a link of the user's own
        bool refused;
    } cases[] = {
        {"another user's", kStranger, false, true},
        {"another user's, at the end of the user's own", kStranger, true, true},
        {"the folder owner's", kFolderOwner, false, false},
        {"the user's own", geteuid(), false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(file, "mine");
        const std::string planted = shared + "/link" + std::to_string(n++);
        ASSERT_EQ(symlink(file.c_str(), planted.c_str()), 0);
        ASSERT_EQ(lchown(planted.c_str(), c.owner, c.owner), 0);
        std::string named = planted;
        if (c.throughMine) {
            named = dir_ + "/mine" + std::to_string(n);
            ASSERT_EQ(symlink(planted.c_str(), named.c_str()), 0);
        }
        SafeFileWriter writer;
        errno = 0;
        const int32_t begun = writer.BeginUserFile(named.c_str());
        if (c.refused) {
            EXPECT_EQ(begun, 0);
            EXPECT_EQ(errno, EACCES);
            EXPECT_EQ(writer.RefusedLink(), planted);
        } else {
            ASSERT_EQ(begun, 1);
            ASSERT_EQ(write(writer.fd(), "new", 3), 3);
            ASSERT_EQ(writer.Commit(), 1);
        }
        EXPECT_EQ(Read(file), c.refused ? "mine" : "new");
        EXPECT_TRUE(std::filesystem::is_symlink(planted));
    }
}
