// The folder scan and the list of fixed drives.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "GalleryDbHelper.h"

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// The type a file name's extension gives: the part from the last '.' on
// (the whole name without one) must be ".HDP", ".HAP" or ".PVP" in any case.
std::optional<GalleryFileType> TypeOfName(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? name : name.substr(dot);
    if (ext.size() != 4) {
        return std::nullopt;
    }
    for (char& c : ext) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (ext == ".HDP") return FILETYPE_HDP;
    if (ext == ".HAP") return FILETYPE_HAP;
    if (ext == ".PVP") return FILETYPE_PVP;
    return std::nullopt;
}

// Size and times from the open file; a file that cannot be opened keeps size
// 0 and the time 0 (1 January 1970 UTC, in local time).
void ReadFileFacts(const std::string& path, ScanItem& item) {
    item.size = 0;
    item.modified = COleDateTime(static_cast<time_t>(0));
    item.created = item.modified;
    // O_NONBLOCK: should the file have been swapped for a FIFO since it was
    // listed, the open must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) == 0 &&
        S_ISREG(sx.stx_mode)) {
        item.size = static_cast<double>(sx.stx_size);
        item.modified = COleDateTime(static_cast<time_t>(sx.stx_mtime.tv_sec));
        item.created = (sx.stx_mask & STATX_BTIME)
                           ? COleDateTime(static_cast<time_t>(sx.stx_btime.tv_sec))
                           : item.modified;
    }
    close(fd);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

std::optional<std::vector<std::string>>& FixedDrivesForTest() {
    static std::optional<std::vector<std::string>> drives;
    return drives;
}

struct MountTable {
    std::string mountInfo;
    GalleryDbHelper::FixedDeviceTest isFixedDevice;
};

std::optional<MountTable>& MountTableForTest() {
    static std::optional<MountTable> table;
    return table;
}

// The loop driver's major number; its partitions (loop0p1) come under the
// extended major but keep the name.
constexpr unsigned kLoopMajor = 7;

bool IsLoopDevice(const std::string& source, unsigned major) {
    return major == kLoopMajor || source.rfind("/dev/loop", 0) == 0;
}

// A block device counts as fixed unless it or the disk it is a partition of
// says it is removable. The device node names it; where the node is missing
// (a "/dev/root" of the kernel's command line) the mount's own numbers do.
bool IsFixedBlockDevice(const std::string& source, unsigned major, unsigned minor) {
    struct stat node {};
    if (stat(source.c_str(), &node) == 0 && S_ISBLK(node.st_mode)) {
        major = ::major(node.st_rdev);
        minor = ::minor(node.st_rdev);
    }
    if (major == 0 || IsLoopDevice(source, major)) {
        return false;
    }
    const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    struct stat st {};
    if (stat(base.c_str(), &st) != 0) {
        return false;
    }
    // A loop device, or a partition of one, whatever numbers it came under.
    for (const char* loop : {"/loop", "/../loop"}) {
        if (stat((base + loop).c_str(), &st) == 0) {
            return false;
        }
    }
    for (const char* file : {"/removable", "/../removable"}) {
        std::ifstream in(base + file);
        int removable = 0;
        if (in >> removable) {
            return removable == 0;
        }
    }
    return true;
}

// mountinfo writes blanks, tabs, newlines and backslashes as \ooo.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal = field.substr(i + 1, 3);
            if (octal.size() == 3 && octal.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(octal, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The folder text without its symlinks ("" for the root); as it is when
// that cannot be had.
std::string CanonicalFolder(const std::string& folder) {
    char* real = realpath(folder.empty() ? "/" : folder.c_str(), nullptr);
    if (real == nullptr) {
        return folder;
    }
    std::string canonical = real;
    std::free(real);
    return canonical == "/" ? std::string() : canonical;
}

bool ReadMountTable(std::string& mountInfo, GalleryDbHelper::FixedDeviceTest& isFixedDevice) {
    if (MountTableForTest()) {
        mountInfo = MountTableForTest()->mountInfo;
        isFixedDevice = MountTableForTest()->isFixedDevice;
        return true;
    }
    std::ifstream in("/proc/self/mountinfo");
    if (!in) {
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    mountInfo = text.str();
    isFixedDevice = IsFixedBlockDevice;
    return true;
}

// The mount points a walk does not enter: those whose visible mount (the
// last one on that point) GetFixedDrives leaves out.
std::set<std::string> MountPointsLeftOut() {
    std::string mountInfo;
    GalleryDbHelper::FixedDeviceTest isFixedDevice;
    if (!ReadMountTable(mountInfo, isFixedDevice)) {
        return {};
    }
    std::map<std::string, bool> fixed;
    for (const GalleryDbHelper::Mount& mount : GalleryDbHelper::MountsFromMountInfo(mountInfo, isFixedDevice)) {
        fixed[mount.mountPoint] = mount.fixed;
    }
    std::set<std::string> leftOut;
    for (const auto& [mountPoint, isFixed] : fixed) {
        if (!isFixed && mountPoint != "/") {
            leftOut.insert(mountPoint);
        }
    }
    return leftOut;
}

// One ScanFolder or ScanFolders run: the folders entered so far, by device
// and inode, so a symlink loop or a mount reached twice is entered once.
class FolderWalk {
public:
    FolderWalk(ScanProgress* progress, std::set<FolderId>& entered)
        : progress_(progress), entered_(entered), leftOut_(MountPointsLeftOut()) {}

    // False when `folder` cannot be listed.
    bool Scan(const std::string& folder, std::vector<ScanItem>& list, bool recursive) {
        return Scan(folder, CanonicalFolder(folder), list, recursive);
    }

    // The progress asked the walk to end.
    bool Stopped() const { return progress_ != nullptr && progress_->StopRequested(); }

private:
    // `real` is `folder` without symlinks, to be matched with mount points.
    bool Scan(const std::string& folder, const std::string& real, std::vector<ScanItem>& list, bool recursive) {
        struct stat st {};
        if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return false;
        }
        if (!entered_.insert({st.st_dev, st.st_ino}).second) {
            return true;  // reached before: nothing new in it
        }
        DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
        if (dir == nullptr) {
            return false;
        }
        while (const dirent* entry = readdir(dir)) {
            if (Stopped()) {
                break;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string path = JoinPath(folder, name);
            // Matched before anything touches the entry: a stale network
            // mount would block even a stat.
            std::string entryReal = JoinPath(real, name);
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat ls {};
                if (!leftOut_.contains(entryReal) && lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
                    entryReal = CanonicalFolder(path);
                }
            }
            if (leftOut_.contains(entryReal)) {
                if (progress_ != nullptr) {
                    progress_->SetPath(path);
                }
                continue;
            }
            struct stat es {};
            if (stat(path.c_str(), &es) != 0) {
                continue;  // a dangling link or a file gone meanwhile
            }
            if (S_ISDIR(es.st_mode)) {
                if (progress_ != nullptr) {
                    progress_->SetPath(path);
                }
                if (recursive && !GalleryDbHelper::IsKernelFolder(path)) {
                    Scan(path, entryReal, list, true);
                }
                continue;
            }
            if (!S_ISREG(es.st_mode)) {
                continue;  // a FIFO or device would block or mislead the read
            }
            const std::optional<GalleryFileType> type = TypeOfName(name);
            if (!type) {
                continue;
            }
            ScanItem item;
            item.name = name;
            item.folder = folder;
            item.type = *type;
            ReadFileFacts(path, item);
            list.push_back(std::move(item));
        }
        closedir(dir);
        return true;
    }

    ScanProgress* progress_;
    std::set<FolderId>& entered_;
    std::set<std::string> leftOut_;
};

// A folder text as the walk takes it: without trailing '/', "" for the root.
std::string WalkFolder(std::string folder) {
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

int32_t GalleryDbHelper::ScanFolder(const std::string& folder, std::vector<ScanItem>& list,
                                    int32_t recursive) {
    std::set<FolderId> entered;
    return FolderWalk(progress_, entered).Scan(WalkFolder(folder), list, recursive != 0) ? 1 : 0;
}

int32_t GalleryDbHelper::ScanFolders(const std::vector<std::string>& folders,
                                     std::vector<ScanItem>& list, int32_t recursive) {
    if (progress_ != nullptr) {
        progress_->Begin();
    }
    std::set<FolderId> entered;
    FolderWalk walk(progress_, entered);
    for (const std::string& folder : folders) {
        if (walk.Stopped()) {
            break;
        }
        walk.Scan(WalkFolder(folder), list, recursive != 0);
    }
    if (progress_ != nullptr) {
        progress_->End();
    }
    return list.empty() ? 0 : 1;
}

bool GalleryDbHelper::IsKernelFolder(const std::string& folder) {
    struct statfs fs {};
    if (statfs(folder.c_str(), &fs) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

std::vector<GalleryDbHelper::Mount> GalleryDbHelper::MountsFromMountInfo(const std::string& mountInfo,
                                                                         const FixedDeviceTest& isFixedDevice) {
    std::vector<Mount> mounts;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint)) {
            continue;
        }
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        if (field != "-" || !(fields >> type >> source)) {
            continue;
        }
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) != 2) {
            continue;
        }
        source = UnescapeMountField(source);
        // Btrfs and ZFS report device 0 for every mount: a device node as
        // source names the disk, and a ZFS dataset always lies on the pool's.
        // A loop device is a file of another mount, a squashfs an image.
        const bool onDevice = source.rfind("/dev/", 0) == 0 && type != "squashfs" && !IsLoopDevice(source, major);
        const bool fixed = type == "zfs" || (onDevice && isFixedDevice(source, major, minor));
        mounts.push_back({UnescapeMountField(mountPoint), fixed});
    }
    return mounts;
}

std::vector<std::string> GalleryDbHelper::FixedDrivesFromMountInfo(const std::string& mountInfo,
                                                                   const FixedDeviceTest& isFixedDevice) {
    std::vector<std::string> drives;
    for (Mount& mount : MountsFromMountInfo(mountInfo, isFixedDevice)) {
        if (mount.fixed) {
            drives.push_back(std::move(mount.mountPoint));
        }
    }
    return drives;
}

int32_t GalleryDbHelper::GetFixedDrives(std::vector<std::string>& list) {
    if (FixedDrivesForTest()) {
        list.insert(list.end(), FixedDrivesForTest()->begin(), FixedDrivesForTest()->end());
        return list.empty() ? 0 : 1;
    }
    std::string mountInfo;
    FixedDeviceTest isFixedDevice;
    if (!ReadMountTable(mountInfo, isFixedDevice)) {
        return 0;
    }
    for (std::string& drive : FixedDrivesFromMountInfo(mountInfo, isFixedDevice)) {
        list.push_back(std::move(drive));
    }
    return list.empty() ? 0 : 1;
}

void GalleryDbHelper::SetMountTableForTest(std::optional<std::string> mountInfo, FixedDeviceTest isFixedDevice) {
    if (mountInfo) {
        MountTableForTest() = MountTable{std::move(*mountInfo), std::move(isFixedDevice)};
    } else {
        MountTableForTest().reset();
    }
}

void GalleryDbHelper::SetFixedDrivesForTest(std::optional<std::vector<std::string>> drives) {
    FixedDrivesForTest() = std::move(drives);
}
