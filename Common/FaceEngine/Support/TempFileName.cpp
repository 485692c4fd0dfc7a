/*
 * Builds a temporary file name either from the caller's number, touching no file, or by creating a
 * unique empty file.
 */
#include "TempFileName.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "TempFile.h"

int32_t MakeTempFileName(const char* prefix, uint32_t unique, char (&out)[kMaxPath]) {
    out[0] = '\0';
    char folder[kMaxPath];
    if (GetTempFolder(folder, sizeof folder) == 0) {
        return 0;
    }
    char shortPrefix[4] = "";
    if (prefix != nullptr) {
        size_t n = strnlen(prefix, 3);
        memcpy(shortPrefix, prefix, n);
        shortPrefix[n] = '\0';
    }
    if (unique != 0) {
        // Only the low 16 bits count: 0x12345 gives "2345", so numbers 65536 apart share a name.
        int n = snprintf(out, sizeof out, "%s%s%04X.tmp", folder, shortPrefix, unique & 0xFFFFu);
        if (n < 0 || static_cast<size_t>(n) >= sizeof out) {
            out[0] = '\0';
            return 0;
        }
        return 1;
    }
    int fd = CreateUniqueFile(folder, shortPrefix, ".tmp", out, sizeof out);
    if (fd < 0) {
        return 0;
    }
    // Only the descriptor goes; the empty file stays and keeps the name taken.
    close(fd);
    return 1;
}
