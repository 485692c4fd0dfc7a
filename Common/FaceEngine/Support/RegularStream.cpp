/*
 * Wraps the descriptor from OpenRegularFile in a stdio stream, closing it here if no stream can be
 * made.
 */
#include "RegularStream.h"

#include <unistd.h>

#include "RegularFile.h"

std::FILE* OpenRegularStream(const char* path, const char* mode) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, mode);
    if (stream == nullptr) {
        close(fd);
    }
    return stream;
}
