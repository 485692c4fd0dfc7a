#include "SafeFileWriter.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "TempFile.h"
#include "UserFileLinks.h"

namespace {

// The process umask without changing it (umask(2) cannot be read alone).
mode_t CurrentUmask() {
    mode_t mask = 022;
    FILE* status = fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return mask;
    }
    char line[128];
    while (fgets(line, sizeof line, status) != nullptr) {
        unsigned value = 0;
        if (sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777);
            break;
        }
    }
    fclose(status);
    return mask;
}

}  // namespace

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

int32_t SafeFileWriter::BeginUserFile(const char* target, mode_t newFileMode) {
    if (target == nullptr || target[0] == '\0') {
        return Begin(target, newFileMode);
    }
    FollowedLinks followed;
    const int error = FollowUserFileLinks(target, followed);
    if (error != 0) {
        Begin(nullptr);  // as a failed Begin: an earlier file abandoned, nothing begun
        refusedLink_ = followed.refusedLink;
        errno = error;
        return 0;
    }
    return Begin(followed.target.c_str(), newFileMode);
}

int32_t SafeFileWriter::Begin(const char* target, mode_t newFileMode) {
    Abandon();
    refusedLink_.clear();
    overrideMode_ = false;
    requireTarget_ = false;
    targetChanged_ = false;
    written_ = FileIdentity{};
    if (target == nullptr || target[0] == '\0') {
        return 0;
    }
    target_ = target;
    newFileMode_ = newFileMode & 0777;
    size_t slash = target_.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (name.empty()) {
        return 0;
    }
    // Hidden, and named after the target, so a left-over file explains itself.
    std::string prefix = "." + name + ".";
    std::vector<char> buffer(folder.size() + prefix.size() + sizeof "XXXXXX");
    int fd = CreateUniqueFile(folder.c_str(), prefix.c_str(), "", buffer.data(), buffer.size());
    if (fd < 0) {
        return 0;
    }
    fd_ = fd;
    tempPath_ = buffer.data();
    return 1;
}

void SafeFileWriter::RequireTarget(const FileIdentity& identity) {
    requireTarget_ = true;
    required_ = identity;
}

int32_t SafeFileWriter::Commit(bool sync) {
    if (fd_ < 0) {
        return 0;
    }
    // A regular file keeps its permissions; a link in its place, or no file,
    // gives a new file's. Never more open than the umask allows.
    struct stat old;
    mode_t mode = !overrideMode_ && lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                      ? (old.st_mode & 07777)
                      : (newFileMode_ & ~CurrentUmask());
    bool ok = fchmod(fd_, mode) == 0 && (!sync || fsync(fd_) == 0);
    const FileIdentity written = IdentityOfFile(fd_);
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    // Checked as late as can be: only the rename itself comes after.
    if (ok && requireTarget_ && !(IdentityOfPath(target_.c_str()) == required_)) {
        targetChanged_ = true;
        ok = false;
    }
    // rename replaces a link in the target's place, not the file it names
    // (a user's file is the file at the end of its links already).
    ok = ok && rename(tempPath_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        unlink(tempPath_.c_str());
        errno = error;
    } else {
        written_ = written;
    }
    tempPath_.clear();
    return ok ? 1 : 0;
}

void SafeFileWriter::Abandon() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}
