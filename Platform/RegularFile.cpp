/*
 * Opens files for reading without waiting on a FIFO or a device, and keeps the descriptor only
 * when it belongs to a regular file. The shorter overload and the stream version both go through
 * the overload that takes a reason, so the check is made in one place.
 */
#include "RegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

int OpenRegularFile(const char* path) {
    return OpenRegularFile(path, nullptr);
}

int OpenRegularFile(const char* path, std::string* reason) {
    auto refuse = [reason](const char* why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return -1;
    };
    if (path == nullptr || path[0] == '\0') {
        errno = 0;
        return refuse(strerror(ENOENT));
    }
    // O_NONBLOCK changes nothing for a regular file's reads.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return refuse(strerror(errno));
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // close may overwrite errno, so the error of fstat is carried across it.
        const int error = errno;
        close(fd);
        errno = error;
        return refuse(strerror(error));
    }
    // The type is taken from the open descriptor, not from the path, so the file judged is the
    // file returned.
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        errno = 0;
        return refuse(S_ISDIR(info.st_mode) ? "it is a folder"
                                            : "it is not a regular file (a FIFO, a device or a socket)");
    }
    return fd;
}

std::FILE* OpenRegularStream(const char* path, const char* mode) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, mode);
    // fdopen takes over the descriptor only when it succeeds.
    if (stream == nullptr) {
        close(fd);
    }
    return stream;
}
