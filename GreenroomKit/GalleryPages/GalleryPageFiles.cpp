#include "GalleryPageFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace GalleryPageFiles {

namespace {

int (*removeHook)(const char*) = nullptr;

}  // namespace

void RemoveThumbnail(const std::string& path) {
    const int error = removeHook ? removeHook(path.c_str()) : (std::remove(path.c_str()) == 0 ? 0 : errno);
    if (error == 0 || error == ENOENT) return;
    throw CFileException(path + " could not be removed: " + std::strerror(error) + ".");
}

void SetRemoveForTest(int (*remove)(const char* path)) { removeHook = remove; }

bool FileModified(const std::string& path, COleDateTime& modified) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    modified = COleDateTime(info.st_mtime);
    return modified.GetStatus() == COleDateTime::valid;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace GalleryPageFiles
