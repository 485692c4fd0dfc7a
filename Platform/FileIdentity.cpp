/*
 * Takes a file's device, inode, size and modification time from stat, so that two looks at it can
 * be compared for a replacement or change.
 */
#include "FileIdentity.h"

bool FileIdentity::operator==(const FileIdentity& other) const {
    // Two unknown identities are equal, but an unknown one never equals a known one.
    if (!known || !other.known) {
        return known == other.known;
    }
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& status) {
    FileIdentity identity;
    identity.known = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
    return identity;
}

// A negative or failing descriptor gives a default identity.
FileIdentity IdentityOfFile(int fd) {
    struct stat status {};
    return fd >= 0 && fstat(fd, &status) == 0 ? IdentityOf(status) : FileIdentity{};
}

// stat follows symbolic links, so a link has the identity of its target.
FileIdentity IdentityOfPath(const char* path) {
    struct stat status {};
    return path != nullptr && stat(path, &status) == 0 ? IdentityOf(status) : FileIdentity{};
}
