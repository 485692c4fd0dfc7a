#include "FileRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

int RenameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // A file system without the flag: a hard link is made only where no name
    // is, which gives the same guarantee for a file.
    if (link(from, to) != 0) return errno;
    if (unlink(from) != 0) {
        const int unlinkError = errno;
        unlink(to);
        return unlinkError;
    }
    return 0;
}
