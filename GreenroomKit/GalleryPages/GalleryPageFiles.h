// The file side of a gallery row that the list pages need: reading a file's
// info into its row, naming and making its thumbnail bitmap, and removing a
// thumbnail file. (A small local version until the gallery's scan code
// offers the same.)
#pragma once

#include <stdexcept>
#include <string>

#include "GalleryFileType.h"
#include "OleDateTime.h"

class GalleryRecord;

// A file that could not be removed; what() is the text shown to the user.
class CFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace GalleryPageFiles {

// Copies the info of the row's file (filefolder/filename) into the row, which
// must be in add or edit mode. `changed`, when given, becomes 1 when the
// category id changes, else 0. 0 when the file cannot be read (row untouched).
int CopyInfo(GalleryFileType type, GalleryRecord& row, int* changed);

// A free bitmap path in the type's thumbnail folder for a file called `name`
// (X.HDP gives X.BMP, then X1.BMP, X2.BMP ...); the folder is made when
// missing. 0 when it cannot be made.
int MakeThumbnailPath(GalleryFileType type, const std::string& name, std::string& path);

// Renders the thumbnail of an existing file into a bitmap file; 0 on failure.
int MakeThumbnail(GalleryFileType type, const std::string& filePath, const std::string& bmpPath,
                  int width, int height);

// Removes a thumbnail file; one that is already gone counts as removed.
// Throws CFileException for any other failure.
void RemoveThumbnail(const std::string& path);

// For tests: replaces the removal (returns 0 or an errno value); null restores it.
void SetRemoveForTest(int (*remove)(const char* path));

// The file's modification time, local; false when it cannot be read.
bool FileModified(const std::string& path, COleDateTime& modified);

bool FileExists(const std::string& path);

}  // namespace GalleryPageFiles
