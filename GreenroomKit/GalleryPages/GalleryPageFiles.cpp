/*
 * Wraps the gallery's file operations, with failure reported in three ways. Renaming and removing
 * throw a CFileException whose text joins the path, the verb and the system's reason; the queries
 * built on stat answer false; the copy returns its reason as a string, empty on success. The
 * removal hook is the one piece of shared state, and RemoveThumbnail alone consults it, so
 * CFile::Remove still reaches the disk while a hook is set.
 */
#include "GalleryPageFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AfxResources.h"
#include "FileIo.h"
#include "FileRename.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SafeFileWriter.h"

namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int error) {
    throw CFileException(path + " could not be " + what + ": " + std::strerror(error) + ".");
}

}  // namespace

void CFile::Rename(const std::string& oldName, const std::string& newName) {
    // The nonzero result is itself the error number, so errno is not consulted here.
    if (const int error = RenameNoReplace(oldName.c_str(), newName.c_str())) ThrowFileError("renamed", oldName, error);
}

void CFile::Remove(const std::string& path) {
    if (std::remove(path.c_str()) != 0) ThrowFileError("removed", path, errno);
}

namespace GalleryPageFiles {

namespace {

int (*removeHook)(const char*) = nullptr;

}  // namespace

void RemoveThumbnail(const std::string& path) {
    const int error = removeHook ? removeHook(path.c_str()) : (std::remove(path.c_str()) == 0 ? 0 : errno);
    if (error == 0 || error == ENOENT) return;
    ThrowFileError("removed", path, error);
}

void SetRemoveForTest(int (*remove)(const char* path)) { removeHook = remove; }

bool FileModified(const std::string& path, COleDateTime& modified, double* size) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    modified = COleDateTime(info.st_mtime);
    if (size) *size = static_cast<double>(info.st_size);
    // A time that COleDateTime cannot hold also gives false, though `modified` and `size` have
    // been written by then.
    return modified.GetStatus() == COleDateTime::valid;
}

bool FileExists(const std::string& path, COleDateTime* modified) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (modified) *modified = COleDateTime(info.st_mtime);
    return true;
}

bool SameFile(const std::string& first, const std::string& second) {
    struct stat a, b;
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string CopyFileReplacing(const std::string& source, const std::string& target) {
    std::string reason;
    const int in = OpenRegularFile(source.c_str(), &reason);
    if (in < 0) return reason;
    // The destination is the user's file: written where its links lead.
    SafeFileWriter out;
    int error = 0;
    // Cleared so that a failure which sets no errno is reported as EIO and not as some stale
    // earlier error.
    errno = 0;
    if (out.BeginUserFile(target.c_str()) != 1) error = errno ? errno : EIO;
    char buffer[65536];
    while (!error) {
        const ssize_t n = ReadFully(in, buffer, sizeof buffer);
        if (n < 0) error = errno ? errno : EIO;
        else if (n > 0 && !WriteFully(out.fd(), buffer, static_cast<size_t>(n))) error = errno ? errno : EIO;
        // A short count ends the copy, as does -1. A file of exactly 65536 bytes takes a second
        // read, which returns 0.
        if (n < static_cast<ssize_t>(sizeof buffer)) break;
    }
    close(in);
    if (!error) {
        errno = 0;
        if (out.Commit() != 1) error = errno ? errno : EIO;
    }
    // A refused link takes precedence over the errno text, since its message names the link.
    if (!out.RefusedLink().empty())
        return AfxFormatString(IDS_GALLERY_LINK_NOT_FOLLOWED, {out.RefusedLink()}).toStdString();
    return error ? std::strerror(error) : std::string();
}

}  // namespace GalleryPageFiles
