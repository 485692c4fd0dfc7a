/*
 * Locates, reads and rewrites the hive files and moves damaged ones aside. A read turns the whole
 * file into a key tree through ParseHiveText and takes no lock. A change goes through ChangeHive,
 * which locks the hive's folder, reads the file again, runs the callback on that tree and writes
 * the formatted result through SafeFileWriter. Setting a damaged hive aside looks at the file
 * under the same folder lock, so it keeps out of the way of changes. Nothing is cached between
 * calls; the disk is the only shared state.
 */
#include "HiveStore.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "FileIo.h"
#include "HiveText.h"
#include "Registry.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"
#include "UserFolders.h"

namespace {

// A hive larger than this is not a registry this suite wrote.
constexpr off_t kMaxHiveBytes = 64 << 20;

// Permission failures and a read-only file system count as denied access; other errors become a
// plain I/O failure.
LONG ErrorFromErrno(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED
                                                                : ERROR_REGISTRY_IO_FAILED;
}

// The user hive starts with nothing below its root. MakeKey makes the missing parents, so the two
// machine paths share one "CurrentVersion" key.
void FillNewHive(Hive hive, HiveKey& root) {
    if (hive == Hive::Machine) {
        KeyPath current = {"SOFTWARE", "Microsoft", "Windows NT", "CurrentVersion"};
        KeyPath drivers = current;
        drivers.push_back("Drivers32");
        current.push_back("drivers.desc");
        MakeKey(root, drivers);
        MakeKey(root, current);
    }
}

// Making or renaming an entry in a folder needs write and search permission together. AT_EACCESS
// asks for the effective user, the one later file calls run as.
bool Writable(const std::string& path) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Holds an exclusive lock on a folder while it lives.
class FolderLock {
public:
    // Waits until the folder is free. The folder is locked and not the hive file, which may not
    // exist yet and is replaced when written.
    explicit FolderLock(const std::string& folder) {
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            // A signal can interrupt the wait without any failure, so only other errors end it.
            // The error is kept before close(), which may overwrite errno.
            if (errno != EINTR) {
                error_ = errno;
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            close(fd_);  // releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    int Error() const { return fd_ >= 0 ? 0 : error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

std::string HiveFolder(Hive hive) {
    std::string folder = EnvironmentValue(hive == Hive::User ? "PV_REGISTRY_USER_DIR"
                                                             : "PV_REGISTRY_MACHINE_DIR");
    if (folder.empty()) {
        folder = hive == Hive::User ? SuiteConfigFolder() : SuiteDataFolder() + "/Machine";
    }
    // "/data/reg//" becomes "/data/reg", so file names can be joined with one slash and
    // CanWriteHive can cut off one folder at a time. A lone "/" stays.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string HiveFilePath(Hive hive) {
    return HiveFolder(hive) + (hive == Hive::User ? "/user.reg" : "/machine.reg");
}

const char* HiveRootName(Hive hive) {
    return hive == Hive::User ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

LONG ReadHive(Hive hive, HiveKey& root) {
    root = HiveKey();
    root.name = HiveRootName(hive);
    const std::string path = HiveFilePath(hive);
    // Opened without waiting: a FIFO in the file's place would block every
    // call until some writer came.
    int fd = OpenRegularFile(path.c_str());
    if (fd < 0) {
        // Kept because the stat() below overwrites errno, and a regular file that failed to open
        // must report why the open failed.
        const int error = errno;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            // Only a path that does not exist counts as a new hive. Other failures are reported,
            // so a later change cannot replace a hive that merely could not be reached.
            if (errno == ENOENT) {
                FillNewHive(hive, root);
                return ERROR_SUCCESS;
            }
            return ErrorFromErrno(errno);
        }
        // A folder in its place is a damaged hive; a FIFO, a device or a
        // socket is one that cannot be read.
        if (S_ISDIR(st.st_mode)) {
            return ERROR_REGISTRY_CORRUPT;
        }
        return S_ISREG(st.st_mode) ? ErrorFromErrno(error) : ERROR_REGISTRY_IO_FAILED;
    }
    struct stat st;
    LONG result = ERROR_SUCCESS;
    std::string text;
    // The size is taken from the open descriptor, so it belongs to the file being read even if the
    // path is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        result = ERROR_REGISTRY_IO_FAILED;
    } else if (st.st_size > kMaxHiveBytes) {
        result = ERROR_REGISTRY_CORRUPT;
    } else {
        text.resize(static_cast<size_t>(st.st_size));
        ssize_t got = ReadFully(fd, text.data(), text.size());
        if (got < 0) {
            result = ERROR_REGISTRY_IO_FAILED;
        }
        // The file may have shrunk since fstat(), so the text is cut to the bytes that came.
        text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    }
    close(fd);
    // An empty file has no header line, so it fails here as corrupt and is not taken for a new
    // hive.
    if (result == ERROR_SUCCESS && !ParseHiveText(text, root.name, root)) {
        result = ERROR_REGISTRY_CORRUPT;
    }
    if (result != ERROR_SUCCESS) {
        // A failed parse leaves a partly filled tree; callers get an empty one instead.
        root = HiveKey();
    }
    return result;
}

std::string DamagedHivePath(Hive hive) {
    return HiveFilePath(hive) + ".damaged";
}

DamagedHive SetAsideDamagedHive(Hive hive) {
    DamagedHive found;
    found.file = HiveFilePath(hive);
    const std::string folder = HiveFolder(hive);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        return found;  // no folder, no file: a new hive
    }
    // Another program may be mending or replacing it: looked at under the lock.
    FolderLock lock(folder);
    HiveKey root;
    // Sound, missing and merely unreadable hives all leave here untouched; only corruption goes on
    // to the rename.
    if (ReadHive(hive, root) != ERROR_REGISTRY_CORRUPT) {
        return found;
    }
    found.damaged = true;
    const bool isFolder = stat(found.file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    found.reason = isFolder ? "it is a folder" : "it is not a registry file of this program";
    // Without the lock the damage is still reported, but nothing is moved.
    if (lock.Error() != 0) {
        return found;
    }
    // The back-up of an earlier damage gives way, unless it is a folder with
    // something in it.
    const std::string backup = DamagedHivePath(hive);
    // rename() cannot put a file over a folder, so an old back-up folder has to go first. rmdir()
    // removes it only when empty.
    if (unlink(backup.c_str()) != 0 && errno == EISDIR) {
        rmdir(backup.c_str());
    }
    // On failure keptAs stays empty, which tells the caller that the hive is still in its place.
    if (rename(found.file.c_str(), backup.c_str()) == 0) {
        found.keptAs = backup;
    }
    return found;
}

bool CanWriteHive(Hive hive) {
    std::string folder = HiveFolder(hive);
    struct stat st;
    // Climbs to the nearest folder that exists: with "/a/b/c" and "/a/b" missing, "/a" is the one
    // tested, since the others would be made in it. Errors other than ENOENT end the climb.
    while (stat(folder.c_str(), &st) != 0) {
        size_t slash = folder.rfind('/');
        if (errno != ENOENT || slash == std::string::npos) {
            return false;
        }
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    if (!S_ISDIR(st.st_mode) || !Writable(folder)) {
        return false;
    }
    std::string file = HiveFilePath(hive);
    // When the climb left the hive's own folder there can be no file to test. A missing file needs
    // only a writable folder, while an existing one must be writable itself.
    return folder != HiveFolder(hive) || stat(file.c_str(), &st) != 0 ||
           faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

LONG ChangeHive(Hive hive, const HiveChange& change) {
    if (!CanWriteHive(hive)) {
        return ERROR_ACCESS_DENIED;
    }
    std::string folder = HiveFolder(hive);
    // The user's folder is private to the owner; the machine folder can be read by everyone. It
    // must exist before it can be locked.
    if (!MakeFolders(folder, hive == Hive::User ? 0700 : 0755)) {
        return ErrorFromErrno(errno);
    }
    FolderLock lock(folder);
    if (lock.Error() != 0) {
        return ErrorFromErrno(lock.Error());
    }
    // Read after the lock is held, so the change builds on the last committed state and not on a
    // tree the caller read earlier.
    HiveKey root;
    LONG result = ReadHive(hive, root);
    bool changed = false;
    if (result == ERROR_SUCCESS) {
        result = change(root, changed);
    }
    // An error or an unchanged tree ends here, before the file is touched.
    if (result != ERROR_SUCCESS || !changed) {
        return result;
    }
    std::string text = FormatHiveText(root, root.name);
    // The user's settings: a hive kept as a link is written where it leads.
    SafeFileWriter writer;
    if (!writer.BeginUserFile(HiveFilePath(hive).c_str())) {
        return ErrorFromErrno(errno);
    }
    // Commit() is reached only once the whole text is written. The lock is held until this
    // function returns, so the next writer reads the finished file.
    if (!WriteFully(writer.fd(), text.data(), text.size())) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    return writer.Commit() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}
