// The file side of a gallery row that the list pages need beyond
// GalleryDbHelper: removing, renaming and copying files (with the error a
// user is shown), modification times and existence.
#pragma once

#include <stdexcept>
#include <string>

#include "OleDateTime.h"

// A file that could not be removed; what() is the text shown to the user.
class CFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file operations whose failure the user is shown.
class CFile {
public:
    // Renames without ever replacing a file of the new name.
    static void Rename(const std::string& oldName, const std::string& newName);
    // A file already gone is an error too.
    static void Remove(const std::string& path);
};

namespace GalleryPageFiles {

// Removes a thumbnail file; one that is already gone counts as removed.
// Throws CFileException for any other failure.
void RemoveThumbnail(const std::string& path);

// For tests: replaces the removal (returns 0 or an errno value); null restores it.
void SetRemoveForTest(int (*remove)(const char* path));

// The file's modification time, local, and its size in bytes when asked;
// false when they cannot be read.
bool FileModified(const std::string& path, COleDateTime& modified, double* size = nullptr);

// Whether a regular file is at `path` (a link followed); with one look at
// it, its modification time too (left as it is when it cannot be had).
bool FileExists(const std::string& path, COleDateTime* modified = nullptr);

// Whether both paths name one file (the same device and inode).
bool SameFile(const std::string& first, const std::string& second);

// Copies the regular file `source` over `target` through a temporary file
// beside it, so a failed copy leaves the target as it was. Empty, or the
// reason of the first failure.
std::string CopyFileReplacing(const std::string& source, const std::string& target);

}  // namespace GalleryPageFiles
