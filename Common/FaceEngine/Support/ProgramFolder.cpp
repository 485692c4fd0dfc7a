/*
 * Keeps one program folder for the whole process and offers bounded path helpers around it.
 * FindProgramFolder only proposes a folder; SetProgramFolder stores it and GetProgramFolder hands
 * out copies.
 */
#include "ProgramFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Empty until SetProgramFolder succeeds; access is not locked.
char g_programFolder[kMaxPath] = "";

bool IsDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool HoldsProgramSubfolders(const char* folder) {
    static const char* const kSubfolders[] = {"Default", "Models", "Teeth", "Expressions"};
    if (folder[0] == '\0') {
        return false;
    }
    for (const char* sub : kSubfolders) {
        char probe[kMaxPath * 2];
        // The name is appended without a separator, which is why `folder` must end in '/'.
        snprintf(probe, sizeof probe, "%s%s", folder, sub);
        if (!IsDirectory(probe)) {
            return false;
        }
    }
    return true;
}

void FindProgramFolder(char (&out)[kMaxPath]) {
    // A longer buffer than a path may use, so a cut link is seen and refused.
    char exe[kMaxPath * 2];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink does not terminate its result, and a longer path would not fit the kMaxPath buffers
    // used below.
    if (n > 0 && n < kMaxPath) {
        exe[n] = '\0';
        char folder[kMaxPath];
        GetFolderPart(exe, folder);
        if (HoldsProgramSubfolders(folder)) {
            CopyBounded(out, kMaxPath, folder);
            return;
        }
    }
    if (getcwd(out, kMaxPath) == nullptr) {
        out[0] = '\0';
    }
}

int32_t SetProgramFolder(const char* path) {
    size_t len = strlen(path);
    bool needsSlash = len == 0 || path[len - 1] != '/';
    // One byte stays reserved for the NUL: 258 characters without a final '/' just fit, 259 do
    // not.
    if (len + (needsSlash ? 1 : 0) > kMaxPath - 1) {
        return 0;
    }
    memcpy(g_programFolder, path, len);
    if (needsSlash) {
        g_programFolder[len++] = '/';
    }
    g_programFolder[len] = '\0';
    return 1;
}

void GetProgramFolder(char* buffer, size_t size) {
    CopyBounded(buffer, size, g_programFolder);
}

void CopyBounded(char* buffer, size_t size, const char* text) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    size_t n = strnlen(text, size - 1);
    memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void GetFileNamePart(const char* path, char (&out)[kMaxPath]) {
    const char* slash = strrchr(path, '/');
    CopyBounded(out, kMaxPath, slash ? slash + 1 : path);
}

void GetFolderPart(const char* path, char (&out)[kMaxPath]) {
    const char* slash = strrchr(path, '/');
    // Counts the slash itself: "/opt/app/run" has its last one at index 8, so 9 characters,
    // "/opt/app/", are copied.
    size_t n = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (n > kMaxPath - 1) {
        n = kMaxPath - 1;
    }
    memcpy(out, path, n);
    out[n] = '\0';
}

int32_t QuoteString(const char* text, char* buffer, size_t size) {
    size_t len = strlen(text);
    // Two quotes and the NUL make the 3 extra bytes.
    if (size < len + 3) {
        return 0;
    }
    buffer[0] = '"';
    memcpy(buffer + 1, text, len);
    buffer[len + 1] = '"';
    buffer[len + 2] = '\0';
    return 1;
}
