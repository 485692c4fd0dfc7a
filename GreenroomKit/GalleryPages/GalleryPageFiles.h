// The file side of a gallery row that the list pages need beyond
// GalleryDbHelper: removing thumbnail files (with the error a user is shown),
// modification times and existence.
#pragma once

#include <stdexcept>
#include <string>

#include "OleDateTime.h"

// A file that could not be removed; what() is the text shown to the user.
class CFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace GalleryPageFiles {

// Removes a thumbnail file; one that is already gone counts as removed.
// Throws CFileException for any other failure.
void RemoveThumbnail(const std::string& path);

// For tests: replaces the removal (returns 0 or an errno value); null restores it.
void SetRemoveForTest(int (*remove)(const char* path));

// The file's modification time, local; false when it cannot be read.
bool FileModified(const std::string& path, COleDateTime& modified);

bool FileExists(const std::string& path);

}  // namespace GalleryPageFiles
