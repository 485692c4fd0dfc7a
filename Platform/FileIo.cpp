/*
 * Gives read, pread, write and pwrite one shared retry loop. Each wrapper passes Transfer a lambda
 * that issues its system call for the part still to move; reads return the total, while writes
 * compare it with the size asked for.
 */
#include "FileIo.h"

#include <errno.h>
#include <unistd.h>

namespace {

// Repeats io(done), which moves bytes from position `done` on, until all
// `bytes` have moved, it moves nothing (end of file) or it fails.
template <typename Io>
ssize_t Transfer(size_t bytes, Io io) {
    size_t done = 0;
    while (done < bytes) {
        ssize_t n = io(done);
        // done has not changed, so the retry asks for the same bytes again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A failure after some bytes have moved still gives -1, so the partial count is lost.
        if (n < 0) {
            return -1;
        }
        // For a write, stopping here leaves the total short and the wrapper returns false.
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t ReadFully(int fd, void* data, size_t bytes) {
    auto* p = static_cast<uint8_t*>(data);
    return Transfer(bytes, [&](size_t done) { return read(fd, p + done, bytes - done); });
}

ssize_t PreadFully(int fd, void* data, size_t bytes, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(data);
    return Transfer(bytes, [&](size_t done) {
        return pread(fd, p + done, bytes - done, static_cast<off_t>(offset + done));
    });
}

bool WriteFully(int fd, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    return Transfer(bytes, [&](size_t done) { return write(fd, p + done, bytes - done); }) ==
           static_cast<ssize_t>(bytes);
}

bool PwriteFully(int fd, const void* data, size_t bytes, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    return Transfer(bytes, [&](size_t done) {
               return pwrite(fd, p + done, bytes - done, static_cast<off_t>(offset + done));
           }) == static_cast<ssize_t>(bytes);
}
