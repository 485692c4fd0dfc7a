// pv_record_gallery_path <folder>
//
// Records, as an installer does, the folder that the gallery's folder dialog
// offers first: the string value "GalleryPath" under HKEY_LOCAL_MACHINE
// "Software\Morvantis\PuppetVoice\1.0". A value that is there already is
// kept. Exit status 0 when the value is there afterwards, 1 (with the reason
// on standard error) when it cannot be recorded.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ProfileNames.h"
#include "Registry.h"

namespace {

// The program reads the value into 260 bytes with its NUL.
constexpr size_t kMaxGalleryPathBytes = 259;

int Refuse(const std::string& folder, const char* reason) {
    std::fprintf(stderr, "pv_record_gallery_path: %s is not recorded as the gallery folder: %s.\n",
                 folder.c_str(), reason);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pv_record_gallery_path <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    struct stat info;
    if (folder.empty() || folder[0] != '/') {
        return Refuse(folder, "it is not an absolute path");
    }
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Refuse(folder, "it is no folder");
    }
    if (folder.size() > kMaxGalleryPathBytes) {
        return Refuse(folder, "it is longer than 259 bytes");
    }

    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMachineKeyName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return Refuse(folder, "the machine hive cannot be written");
    }
    DWORD size = 0;
    LONG result = RegQueryValueEx(key, kMachineValueGalleryPath, nullptr, nullptr, nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND) {
        result = RegSetValueEx(key, kMachineValueGalleryPath, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(folder.c_str()),
                               static_cast<DWORD>(folder.size() + 1));
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return Refuse(folder, "the machine hive cannot be read or written");
    }
    return 0;
}
