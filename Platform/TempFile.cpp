/*
 * Builds names in the caller's buffer and fails rather than cut one short. GetTempFolder ends its
 * result with a slash because CreateUniqueFile joins folder and prefix without adding one.
 */
#include "TempFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int32_t GetTempFolder(char* buffer, size_t size) {
    const char* folder = getenv("TMPDIR");
    if (folder == nullptr || folder[0] == '\0') {
        folder = "/tmp";
    }
    size_t len = strlen(folder);
    bool needsSlash = folder[len - 1] != '/';
    // For "/tmp" the 4 characters, the slash and the NUL need a size of 6.
    if (len + (needsSlash ? 1 : 0) + 1 > size) {
        return 0;
    }
    memcpy(buffer, folder, len);
    if (needsSlash) {
        buffer[len++] = '/';
    }
    buffer[len] = '\0';
    return 1;
}

int CreateUniqueFile(const char* folder, const char* prefix, const char* suffix, char* out,
                     size_t size) {
    int n = snprintf(out, size, "%s%sXXXXXX%s", folder, prefix, suffix);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        if (size > 0) {
            out[0] = '\0';
        }
        return -1;
    }
    // mkostemps needs the suffix length to find the X's, which it overwrites in out.
    int fd = mkostemps(out, static_cast<int>(strlen(suffix)), O_CLOEXEC);
    if (fd < 0) {
        out[0] = '\0';
    }
    return fd;
}
