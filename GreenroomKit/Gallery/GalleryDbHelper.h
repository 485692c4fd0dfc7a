// Making and opening the gallery database "FaceVault.mdb": the three tables
// "PVP", "HDP" and "HAP" and nothing else (no index, key or view).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GalleryFileType.h"
#include "OleDateTime.h"

class CDaoDatabase;
class GalleryRecord;
class PVPRecord;

// One show file found by a folder scan.
struct ScanItem {
    std::string name;    // as the folder listing spells it
    std::string folder;  // no trailing '/' ("" for the root)
    double size = 0;     // bytes; 0 when the file could not be opened
    COleDateTime modified;  // local time, to the second
    COleDateTime created;   // birth time where kept, else the modification time
    GalleryFileType type = FILETYPE_HDP;
};

// Where a folder scan reports the folders it meets (the scan's progress
// window). Nothing is pumped meanwhile: an implementation repaints itself.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    virtual void Begin() {}  // before the first folder
    virtual void End() {}    // after the last
    virtual void SetPath(const std::string& path) = 0;
    // Asked before each entry: true ends the scan there, with the items
    // found so far.
    virtual bool StopRequested() { return false; }
};

class GalleryDbHelper {
public:
    // The scan reports to `progress` (borrowed; none: it reports nothing).
    explicit GalleryDbHelper(ScanProgress* progress = nullptr) : progress_(progress) {}
    virtual ~GalleryDbHelper() = default;

    // Adds an item for every regular file of `folder` (and, with `recursive`,
    // of its subfolders) whose name ends in ".hdp", ".hap" or ".pvp" in any
    // case. Symlinks are followed; a folder already entered in this call is
    // not entered again, nor one of the kernel's, nor the mount point of a
    // file system GetFixedDrives leaves out (removable, network, FUSE, loop:
    // it may be gone or hang); such a folder is still reported. `folder`
    // itself is scanned whatever it lies on. 0 when `folder` cannot be
    // listed.
    int32_t ScanFolder(const std::string& folder, std::vector<ScanItem>& list, int32_t recursive);

    // Every folder of `folders` in order, under Begin/End of the progress; a
    // folder entered by an earlier one is not entered again. Non-zero when
    // `list` holds an item afterwards.
    int32_t ScanFolders(const std::vector<std::string>& folders, std::vector<ScanItem>& list,
                        int32_t recursive);

    // Appends the mount point of every file system on a non-removable disk,
    // in mount order; non-zero when `list` is not empty afterwards.
    static int32_t GetFixedDrives(std::vector<std::string>& list);
    // For tests: the list GetFixedDrives gives (nullopt: the real one).
    static void SetFixedDrivesForTest(std::optional<std::vector<std::string>> drives);
    // Whether the block device a mount names (its source, a path under
    // /dev/, and the mount's major:minor) is a fixed disk.
    using FixedDeviceTest = std::function<bool(const std::string& source, unsigned major, unsigned minor)>;
    // For tests: the mount table (a /proc/self/mountinfo text) and device
    // test that GetFixedDrives and the scan read (nullopt: the system's).
    static void SetMountTableForTest(std::optional<std::string> mountInfo, FixedDeviceTest isFixedDevice = {});

    struct Mount {
        std::string mountPoint;  // unescaped
        bool fixed = false;
    };
    // The mounts of a /proc/self/mountinfo text in mount order. Fixed: ZFS
    // datasets, and mounts of a device under /dev/ that `isFixedDevice`
    // accepts, except loop devices and squashfs images (snaps, live media).
    // Memory, kernel, network and FUSE file systems have no device.
    static std::vector<Mount> MountsFromMountInfo(const std::string& mountInfo,
                                                  const FixedDeviceTest& isFixedDevice);
    // The mount points of MountsFromMountInfo that are fixed.
    static std::vector<std::string> FixedDrivesFromMountInfo(const std::string& mountInfo,
                                                             const FixedDeviceTest& isFixedDevice);

    // Whether `folder` lies on one of the kernel's file systems (proc, sysfs,
    // devpts, cgroup), which a scan does not enter: they hold no files of the
    // user, and proc's links lead back into the user's folders under names
    // that last as long as a process.
    static bool IsKernelFolder(const std::string& folder);

    // Copy the info of the file the row's "filefolder" and "filename" name
    // into the row (in AddNew or Edit mode); empty texts become NULL.
    // `changed`, when given, becomes 1 when "categoryid" changes, else 0. 0
    // when the file cannot be read; the row is then untouched.
    static int32_t CopyHDPInfo(GalleryRecord& record, int32_t* changed = nullptr);
    static int32_t CopyHAPInfo(GalleryRecord& record, int32_t* changed = nullptr);
    static int32_t CopyPVPInfo(PVPRecord& record, int32_t* changed = nullptr);

    // Numbered names tried after the first before MakeThumbnailPath gives up.
    static constexpr int kMaxThumbnailNumber = 99999;
    // The bytes of a bitmap path, which the 255 characters of [tpfilepath] hold.
    static constexpr size_t kMaxThumbnailPathBytes = 255;

    // The bitmap path for a file called `name` (`folder` is not used):
    // <data folder>/Thumbnail/<PVP|HDP|HAP>/NAME, NAME upper-cased with every
    // ".HDP" (by type) replaced by ".BMP", then NAME1.BMP, NAME2.BMP ... while
    // the file exists (a NAME without ".BMP" gets NAME1, NAME2 ...). A path
    // longer than kMaxThumbnailPathBytes has the part of NAME before its
    // last ".BMP" (and number) cut short to fit. Makes the type's folder when
    // missing; a folder that cannot be made still gives the path. 0 for an
    // unknown type, a folder too long for any name, a name too long for the
    // file system, or when the numbers up to kMaxThumbnailNumber are all
    // taken.
    static int32_t MakeThumbnailPath(GalleryFileType type, const std::string& folder,
                                     const std::string& name, std::string& path);
    // Renders the thumbnail of an existing file into a bitmap file; 0 when
    // the file does not exist or the maker fails. A picture drawn whose
    // bitmap cannot be written also gives 0, with the system's error in
    // `writeError` (when given); that is left 0 when nothing could be drawn.
    static int32_t MakeThumbnail(GalleryFileType type, const std::string& filePath,
                                 const std::string& bitmapPath, int32_t width, int32_t height,
                                 int* writeError = nullptr);

    // Makes every missing folder before the last '/' of `path`; 1 when they
    // all exist afterwards.
    static int32_t CreateFolderChain(const std::string& path);
    // Removes `folder` with everything in it, never following a symlink (the
    // link is removed) and making read-only folders writable first; 1 when
    // the folder itself was removed. Throws std::system_error for an entry
    // that cannot be removed.
    static int32_t DeleteFolderTree(const std::string& folder);

    // Each makes one table with its fields in order. They run inside
    // CreateTables' transaction; alone, a failure may leave the tables made
    // before it. Throw CDaoException.
    static void CreatePVPTable(CDaoDatabase& database);
    static void CreateHDPTable(CDaoDatabase& database);
    static void CreateHAPTable(CDaoDatabase& database);

    // PVP, HDP, HAP in one transaction: all three or none. Throws
    // CDaoException.
    static void CreateTables(CDaoDatabase& database);

    // A new database file at `path` with its three tables. Fails where a file
    // exists (leaving it as it is); a failure after the file was made removes
    // it again. Throws CDaoException.
    static void CreateDatabase(CDaoDatabase& database, const std::string& path);

    // Opens an existing gallery database read-write; a file that is not one,
    // or lacks a table or column, does not open. Throws CDaoException.
    static void OpenDatabase(CDaoDatabase& database, const std::string& path);

private:
    ScanProgress* progress_;
};
