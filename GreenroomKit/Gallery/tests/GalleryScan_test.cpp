/*
 * Exercises the file side of GalleryDbHelper on real temporary trees: folder scans, the list of
 * fixed drives, thumbnail names and tree deletion. A scan appends ScanItems to a vector and
 * reports the folders it meets to a ScanProgress, which Recorder captures. The drive list, the
 * mount table and the data folder can be replaced through static overrides, so whatever sets one
 * also lifts it again. Thumbnail tests write a file at each returned path, because a name counts
 * as taken only once something is there.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "BmpFile.h"
#include "DaoTestDir.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryShowFixtures.h"
#include "PictureHeader.h"

namespace fs = std::filesystem;

namespace {

// Keeps the reported paths in order, which lets a test tell a folder that was reported but not
// entered from one that was never met.
class Recorder : public ScanProgress {
public:
    void Begin() override { ++begun; }
    void End() override { ++ended; }
    void SetPath(const std::string& path) override { paths.push_back(path); }
    int begun = 0, ended = 0;
    std::vector<std::string> paths;
};

class GalleryScan : public DaoTestDir {};

TEST_F(GalleryScan, FindsRegularShowFilesByExtensionOnly) {
    fs::create_directories(Path("top/sub"));
    // The extension matches in any case and must end the name, so "c.hdp.old" and "x.hdpx" stay
    // out. A name that is nothing but the extension, ".HDP", still counts.
    for (const char* name : {"top/a.hdp", "top/sub/b.HDP", "top/c.hdp.old", "top/sub/d.hap", "top/.HDP",
                             "top/x.hdpx", "top/p.Pvp"}) {
        WriteAll(Path(name), "data");
    }
    ASSERT_EQ(mkfifo(Path("top/e.hdp").c_str(), 0600), 0);  // opening it would block
    // The link leads back to the folder the scan started from. Following it as a new folder would
    // list the same files again at each turn.
    fs::create_directory_symlink(Path("top"), Path("top/sub/loop"));
    std::string shm;  // a tree on tmpfs: entered to its depth like any other
    char pattern[] = "/dev/shm/gallery_scan_XXXXXX";
    // mkdtemp writes the real name into pattern, which is why shm is taken from it afterwards.
    // Where /dev/shm is not there, shm stays empty and the tmpfs checks below are skipped.
    if (fs::is_directory("/dev/shm") && mkdtemp(pattern) != nullptr) {
        shm = pattern;
        fs::create_directories(shm + "/deep/deeper");
        WriteAll(shm + "/deep/deeper/memory.hdp", "data");
        fs::create_directory_symlink(shm, Path("top/temp"));
    }
    // The kernel's folders are reported, not entered: proc's links lead
    // back into this tree.
    fs::create_directory_symlink("/proc/self", Path("top/proc"));

    Recorder progress;
    GalleryDbHelper helper(&progress);
    std::vector<ScanItem> items;
    EXPECT_EQ(helper.ScanFolders({Path("top")}, items, 1), 1);
    // This folder lies outside the fixture's own, so it is removed here, before a failing check
    // can end the test.
    if (!shm.empty()) fs::remove_all(shm);

    std::vector<std::pair<std::string, int>> found;
    for (const ScanItem& item : items) {
        found.emplace_back(JoinGalleryPath(item.folder, item.name), item.type);
    }
    // The file system promises no order for directory entries, so the result is sorted before it
    // is compared.
    std::sort(found.begin(), found.end());
    std::vector<std::pair<std::string, int>> expected{
        {Path("top/.HDP"), FILETYPE_HDP},   {Path("top/a.hdp"), FILETYPE_HDP},
        {Path("top/p.Pvp"), FILETYPE_PVP},  {Path("top/sub/b.HDP"), FILETYPE_HDP},
        {Path("top/sub/d.hap"), FILETYPE_HAP}};
    // "top/temp" sorts after "top/sub", so appending this entry keeps the expected list in order.
    if (!shm.empty()) expected.emplace_back(Path("top/temp/deep/deeper/memory.hdp"), FILETYPE_HDP);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    // The loop is reported through SetPath, while the comparison above shows that its files did
    // not come a second time.
    EXPECT_NE(std::find(progress.paths.begin(), progress.paths.end(), Path("top/sub/loop")),
              progress.paths.end());
    EXPECT_NE(std::find(progress.paths.begin(), progress.paths.end(), Path("top/proc")), progress.paths.end());
    const auto a = std::find_if(items.begin(), items.end(), [](const ScanItem& i) { return i.name == "a.hdp"; });
    ASSERT_NE(a, items.end());
    // WriteAll put "data" into the file, hence four bytes.
    EXPECT_EQ(a->size, 4);
    EXPECT_EQ(a->modified.GetStatus(), COleDateTime::valid);
    EXPECT_FALSE(a->created > a->modified);
}

TEST_F(GalleryScan, FlatScanUnlistableFoldersAndFolderReachedTwice) {
    fs::create_directories(Path("top/sub"));
    WriteAll(Path("top/a.hdp"), "1");
    WriteAll(Path("top/sub/b.hdp"), "2");
    GalleryDbHelper helper;
    std::vector<ScanItem> items;
    // With 0 as the last argument the scan stays in the folder itself and misses top/sub/b.hdp;
    // with 1 it goes down.
    EXPECT_EQ(helper.ScanFolder(Path("top"), items, 0), 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].folder, Path("top"));
    EXPECT_EQ(helper.ScanFolder(Path("missing"), items, 1), 0);

    // The second folder was reached by the first: its files come once.
    items.clear();
    // One folder that can be listed is enough for 1, even with a missing one beside it; a list of
    // nothing but missing folders gives 0 below. The trailing slash on "top/sub/" must not make it
    // look like a new folder.
    EXPECT_EQ(helper.ScanFolders({Path("top"), Path("top/sub/"), Path("missing")}, items, 1), 1);
    EXPECT_EQ(items.size(), 2u);
    items.clear();
    EXPECT_EQ(helper.ScanFolders({Path("missing")}, items, 1), 0);
}

TEST_F(GalleryScan, UnreadableFileKeepsSizeZeroAndTheEpoch) {
    // Permission bits do not stop root from opening a file, so the case cannot be set up under
    // that user.
    if (geteuid() == 0) GTEST_SKIP() << "root opens every file";
    WriteAll(Path("locked.hdp"), "data");
    chmod(Path("locked.hdp").c_str(), 0);
    std::vector<ScanItem> items;
    GalleryDbHelper().ScanFolder(dir_, items, 0);
    ASSERT_EQ(items.size(), 1u);
    // The file is still listed although it cannot be opened: only its details fall back, to size 0
    // and to the date of time_t 0.
    EXPECT_EQ(items[0].size, 0);
    EXPECT_EQ(items[0].modified.GetDateValue(), COleDateTime(static_cast<time_t>(0)).GetDateValue());
}

TEST(GalleryFixedDrives, MountInfoGivesTheMountsOfFixedDisksInOrder) {
    // In a mountinfo line the third field is the device as major:minor and the fifth the mount
    // point, with a space written as the octal escape \040. File system type and source follow the
    // lone dash, so a line without the dash, such as the "/cut" one, cannot be used.
    const std::string info =
        // btrfs subvolumes and ZFS datasets: device 0 behind every mount
        "30 1 0:27 /@ / rw,relatime shared:1 - btrfs /dev/nvme0n1p2 rw,ssd,subvol=/@\n"
        "31 30 0:27 /@home /home rw,relatime shared:2 master:1 - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
        "32 30 0:45 / /tank rw,noatime shared:3 - zfs tank rw,xattr\n"
        "33 32 0:46 / /tank/media\\040files rw,noatime shared:4 - zfs tank/media rw,xattr\n"
        // no disk behind these
        "34 30 0:21 / /proc rw - proc proc rw\n"
        "35 30 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
        "36 30 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
        "37 30 0:51 / /var/lib/docker/overlay rw - overlay overlay rw,lowerdir=/a\n"
        // a removable stick, and a root whose device node is missing
        "38 30 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
        "39 30 8:3 / /data rw - ext4 /dev/root rw\n"
        "garbage\n"
        "40 30 8:4 / /cut rw\n";
    std::vector<std::string> asked;
    // The callback answers whether a source is a fixed disk, and records each question. The
    // numbers are passed along with the name, so a source like /dev/root can be judged by 8:3 even
    // when no such node exists.
    const auto drives = GalleryDbHelper::FixedDrivesFromMountInfo(
        info, [&](const std::string& source, unsigned major, unsigned minor) {
            asked.push_back(source + " " + std::to_string(major) + ":" + std::to_string(minor));
            return source != "/dev/sdb1";
        });
    EXPECT_EQ(drives, (std::vector<std::string>{"/", "/home", "/tank", "/tank/media files", "/data"}));
    // Only sources under /dev are asked about, once for each mount, so the two btrfs subvolumes
    // ask twice. The ZFS datasets become drives without a question, and proc, tmpfs, nfs4 and
    // overlay are dropped without one.
    EXPECT_EQ(asked, (std::vector<std::string>{"/dev/nvme0n1p2 0:27", "/dev/nvme0n1p2 0:27", "/dev/sdb1 8:17",
                                               "/dev/root 8:3"}));

    GalleryDbHelper::SetFixedDrivesForTest(std::vector<std::string>{"/", "/data"});
    std::vector<std::string> list;
    EXPECT_EQ(GalleryDbHelper::GetFixedDrives(list), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"/", "/data"}));
    // The override is static and would otherwise carry over into later tests in the same process.
    GalleryDbHelper::SetFixedDrivesForTest(std::nullopt);
}

// A mount table with a fixed disk inside the test's folder beside a
// removable stick, a network share, a FUSE mount, a snap and a disk image:
// only the fixed ones are drives, and a walk enters no other mount (the
// folders here are plain, so a walk that entered one would find its file).
TEST_F(GalleryScan, AWalkStaysOnTheFixedMounts) {
    // The mount table has to name real paths, so links in dir_ are resolved first. The scan below
    // starts from the unresolved dir_, and the folders it finds keep that spelling.
    const std::string root = fs::canonical(dir_).string() + "/disk";
    const std::vector<std::string> mounts{"home", "usb stick", "nfs", "sshfs", "snap/core/17", "image", "plain"};
    for (const std::string& mount : mounts) {
        fs::create_directories(root + "/" + mount + "/deeper");
        WriteAll(root + "/" + mount + "/deeper/x.hdp", "data");
    }
    fs::create_directory_symlink(root + "/usb stick", root + "/link");
    // "plain" has no line of its own, so it belongs to the mount of "/". The mount at "home" is a
    // different device but also a fixed disk.
    const std::string table =
        "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "22 21 8:2 / " + root + "/home rw - ext4 /dev/sda2 rw\n"
        "23 21 8:17 / " + root + "/usb\\040stick rw - vfat /dev/sdb1 rw\n"
        "24 21 0:50 / " + root + "/nfs rw - nfs4 server:/export rw\n"
        "25 21 0:60 / " + root + "/sshfs rw - fuse.sshfs user@host:/ rw\n"
        "26 21 7:3 / " + root + "/snap/core/17 ro - squashfs /dev/loop3 ro\n"
        "27 21 7:4 / " + root + "/image rw - ext4 /dev/loop4 rw\n";
    // Loop devices say they are not removable, as the kernel's do.
    GalleryDbHelper::SetMountTableForTest(table, [](const std::string& source, unsigned, unsigned) {
        return source != "/dev/sdb1";
    });
    std::vector<std::string> drives;
    EXPECT_EQ(GalleryDbHelper::GetFixedDrives(drives), 1);
    // The loop mounts are left out although the callback calls them fixed, so the helper has to
    // turn them away by itself.
    EXPECT_EQ(drives, (std::vector<std::string>{"/", root + "/home"}));

    Recorder progress;
    std::vector<ScanItem> items;
    EXPECT_EQ(GalleryDbHelper(&progress).ScanFolders({dir_ + "/disk"}, items, 1), 1);
    std::vector<std::string> found;
    for (const ScanItem& item : items) found.push_back(item.folder);
    std::sort(found.begin(), found.end());
    // Seven folders hold an x.hdp, but only those under "home" and "plain" are reached. The link
    // to the stick opens no way round, since its target lies on a mount that is not entered.
    EXPECT_EQ(found, (std::vector<std::string>{dir_ + "/disk/home/deeper", dir_ + "/disk/plain/deeper"}));
    for (const char* met : {"/disk/usb stick", "/disk/nfs", "/disk/link", "/disk/snap/core/17"}) {
        EXPECT_NE(std::find(progress.paths.begin(), progress.paths.end(), dir_ + met), progress.paths.end())
            << met << " is reported though not entered";
    }

    // A mount chosen for itself is scanned.
    items.clear();
    // The limit applies to crossing into another mount during a walk, not to the folder the caller
    // names as the start.
    EXPECT_EQ(GalleryDbHelper().ScanFolder(root + "/usb stick", items, 1), 1);
    EXPECT_EQ(items.size(), 1u);
    GalleryDbHelper::SetMountTableForTest(std::nullopt);
}

// Points the data folder at the test's own folder, so thumbnails land in Thumbnail below dir_.
// TearDown lifts that override before the base class finishes, the reverse of the set-up order.
class GalleryThumbnailFiles : public DaoTestDir {
protected:
    void SetUp() override {
        DaoTestDir::SetUp();
        GalleryDataFolder::SetExecutableFolderForTest(dir_, true);
    }
    void TearDown() override {
        GalleryDataFolder::Reset();
        DaoTestDir::TearDown();
    }
};

TEST_F(GalleryThumbnailFiles, NamesAreUpperCasedAndNumberedWhileTaken) {
    std::string path;
    ASSERT_EQ(GalleryDbHelper::MakeThumbnailPath(FILETYPE_HDP, "/any", "Portrait.hdp", path), 1);
    EXPECT_EQ(path, Path("Thumbnail/HDP/PORTRAIT.BMP"));
    EXPECT_TRUE(fs::is_directory(Path("Thumbnail/HDP")));

    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(GalleryDbHelper::MakeThumbnailPath(FILETYPE_HDP, "/f" + std::to_string(i), "X.HDP", path), 1);
        names.push_back(fs::path(path).filename());
        // MakeThumbnailPath makes the folder but not the file. Without this write X.BMP would stay
        // free, and the next round would get it again.
        WriteAll(path, "bmp");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"X.BMP", "X1.BMP", "X2.BMP"}));

    // Every ".HAP" of the name is replaced, and so every ".BMP" when numbering.
    GalleryDbHelper::MakeThumbnailPath(FILETYPE_HAP, "", "a.hap.Hap", path);
    EXPECT_EQ(path, Path("Thumbnail/HAP/A.BMP.BMP"));
    WriteAll(path, "bmp");
    GalleryDbHelper::MakeThumbnailPath(FILETYPE_HAP, "", "a.hap.Hap", path);
    // Each ".BMP" in the taken name A.BMP.BMP becomes "1.BMP", which gives A1.BMP1.BMP and not
    // A.BMP1.BMP.
    EXPECT_EQ(path, Path("Thumbnail/HAP/A1.BMP1.BMP"));
    // A type value the helper does not know gives 0 and no name.
    EXPECT_EQ(GalleryDbHelper::MakeThumbnailPath(static_cast<GalleryFileType>(5), "", "x", path), 0);
}

// A name the type's extension does not end still gets a free numbered name:
// it never loops.
TEST_F(GalleryThumbnailFiles, EveryNameGetsAFreeNumberedName) {
    struct Case {
        GalleryFileType type;
        std::string name;
        std::vector<std::string> expected;  // the names of three tries; "" for a failure
    } cases[] = {
        {FILETYPE_HAP, "voice.xhap", {"VOICE.XHAP", "VOICE.XHAP1", "VOICE.XHAP2"}},
        {FILETYPE_HDP, "noextension", {"NOEXTENSION", "NOEXTENSION1", "NOEXTENSION2"}},
        {FILETYPE_PVP, "a.bmp", {"A.BMP", "A1.BMP", "A2.BMP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            // The preset text shows whether a failed call wrote to path, which it must not.
            std::string path = "untouched";
            if (GalleryDbHelper::MakeThumbnailPath(c.type, "/any", c.name, path)) {
                names.push_back(fs::path(path).filename());
                WriteAll(path, "bmp");
            } else {
                EXPECT_EQ(path, "untouched");
                names.emplace_back();
            }
        }
        EXPECT_EQ(names, c.expected);
    }
}

// [tpfilepath] holds 255 characters: a longer path is cut short before its
// number and ".BMP", never inside a character, and every try fits.
TEST_F(GalleryThumbnailFiles, ALongNameIsCutShortToAPathThatFits) {
    const std::string folder = Path("Thumbnail/HDP/");
    // The bytes left for the file name once the folder, with its closing slash, is taken off the
    // limit.
    const size_t room = GalleryDbHelper::kMaxThumbnailPathBytes - folder.size();
    const std::string accented = "\xC3\xA9";  // é, two bytes
    struct Case {
        std::string name;
        std::vector<std::string> expected;  // the names of three tries
    } cases[] = {
        {std::string(room - 4, 'n') + ".hdp", {std::string(room - 4, 'N') + ".BMP", std::string(room - 5, 'N') + "1.BMP",
                                               std::string(room - 5, 'N') + "2.BMP"}},
        {std::string(300, 'm') + ".x.hdp", {std::string(room - 4, 'M') + ".BMP", std::string(room - 5, 'M') + "1.BMP",
                                            std::string(room - 5, 'M') + "2.BMP"}},
        {std::string(room - 4, 'n') + ".xhap", {std::string(room - 4, 'N') + ".XHA",
                                                std::string(room - 4, 'N') + ".XH1",
                                                std::string(room - 4, 'N') + ".XH2"}},
    };
    // A stem of two-byte characters whose cut would fall inside one.
    std::string split((room - 5) % 2, 'A');
    while (split.size() < room) split += accented;
    for (const Case& c : {cases[0], cases[1], cases[2], Case{split + ".hdp", {split.substr(0, room - 5) + ".BMP"}}}) {
        SCOPED_TRACE(c.name);
        for (const std::string& expected : c.expected) {
            std::string path;
            ASSERT_EQ(GalleryDbHelper::MakeThumbnailPath(FILETYPE_HDP, "/any", c.name, path), 1);
            EXPECT_EQ(path, folder + expected);
            EXPECT_LE(path.size(), GalleryDbHelper::kMaxThumbnailPathBytes);
            WriteAll(path, "bmp");
        }
    }
    // A data folder that leaves no room for a name gives none.
    GalleryDataFolder::SetExecutableFolderForTest(Path(std::string(250, 'f')), true);
    std::string path = "untouched";
    EXPECT_EQ(GalleryDbHelper::MakeThumbnailPath(FILETYPE_HDP, "/any", "a.hdp", path), 0);
    EXPECT_EQ(path, "untouched");
}

TEST_F(GalleryThumbnailFiles, AFolderThatCannotBeMadeStillGivesItsPath) {
    // A plain file named Thumbnail keeps the folder from being made. Choosing the name does not
    // depend on that, so the call still returns 1.
    WriteAll(Path("Thumbnail"), "a file in the way");
    std::string path;
    EXPECT_EQ(GalleryDbHelper::MakeThumbnailPath(FILETYPE_PVP, "", "p.pvp", path), 1);
    EXPECT_EQ(path, Path("Thumbnail/PVP/P.BMP"));
    EXPECT_EQ(GalleryDbHelper::MakeThumbnail(FILETYPE_HDP, Path("missing.hdp"), Path("m.bmp"), 64, 64), 0);
    // A path without a slash names no folder to make, and the answer is 0.
    EXPECT_EQ(GalleryDbHelper::CreateFolderChain("no-slash"), 0);
}

// What the gallery makes, only its owner may change, whatever the umask:
// folders 0755, thumbnails 0644. A link planted in a thumbnail's place is
// replaced itself; the file it names is left as it was.
TEST_F(GalleryThumbnailFiles, ThumbnailsAndTheirFoldersAreTheOwnersAlone) {
    // With the mask at 0 the files get exactly the modes the code asks for. Under a usual mask of
    // 022, a request for 0777 would also end up as 0755 and go unnoticed.
    const mode_t old = umask(0);
    std::string path;
    const int32_t named = GalleryDbHelper::MakeThumbnailPath(FILETYPE_HDP, "", "Anna.hdp", path);
    const BITMAPINFOHEADER header = MakePictureHeader(2, 2);
    const uint8_t pixels[16] = {};
    // A failure to get a name is turned into written == 0 instead of being asserted here, because
    // an ASSERT would leave the test with the umask still at 0.
    const int32_t written = named ? WriteBmpFile(path.c_str(), header, pixels) : 0;
    WriteAll(Path("rootfile"), "root's own");
    fs::remove(path);
    fs::create_symlink(Path("rootfile"), path);
    const int32_t rewritten = WriteBmpFile(path.c_str(), header, pixels);
    umask(old);
    ASSERT_EQ(written, 1);
    ASSERT_EQ(rewritten, 1);
    auto mode = [](const std::string& file) {
        struct stat st {};
        // lstat does not follow links, so a link left at the path would show up with its own mode.
        // The mask 07777 drops the file type and keeps the permission, setuid, setgid and sticky
        // bits.
        EXPECT_EQ(lstat(file.c_str(), &st), 0) << file;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(Path("Thumbnail")), 0755u);
    EXPECT_EQ(mode(Path("Thumbnail/HDP")), 0755u);
    EXPECT_EQ(mode(path), 0644u);
    EXPECT_EQ(ReadAll(Path("rootfile")), "root's own");
    EXPECT_FALSE(fs::is_symlink(path));
}

TEST_F(GalleryThumbnailFiles, DeleteFolderTreeRemovesLinksNotTheirTargets) {
    fs::create_directories(Path("tree/ro/deep"));
    fs::create_directories(Path("outside"));
    WriteAll(Path("outside/keep.txt"), "keep");
    WriteAll(Path("tree/ro/deep/f.txt"), "x");
    fs::create_directory_symlink(Path("outside"), Path("tree/link"));
    // Removing an entry needs write permission on the folder that holds it. For a user other than
    // root, the delete has to open up "deep" and "ro" again first, while the file's own 0400 would
    // not stop it.
    chmod(Path("tree/ro/deep/f.txt").c_str(), 0400);
    chmod(Path("tree/ro/deep").c_str(), 0500);
    chmod(Path("tree/ro").c_str(), 0500);
    EXPECT_EQ(GalleryDbHelper::DeleteFolderTree(Path("tree")), 1);
    EXPECT_FALSE(fs::exists(Path("tree")));
    EXPECT_EQ(ReadAll(Path("outside/keep.txt")), "keep");
    // The function takes folders only: a plain file gives 0, and so does a path that does not
    // exist.
    EXPECT_EQ(GalleryDbHelper::DeleteFolderTree(Path("outside/keep.txt")), 0);
    EXPECT_EQ(GalleryDbHelper::DeleteFolderTree(Path("gone")), 0);
}

}  // namespace
