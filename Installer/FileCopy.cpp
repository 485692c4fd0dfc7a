/*
 * Streams the source through a 64 KiB buffer into a SafeFileWriter and commits only after the
 * whole file has been read and written.
 */
#include "FileCopy.h"

#include <unistd.h>

#include "FileIo.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"

int CopyFileReplacing(const char* source, const char* target, mode_t mode) {
    int in = OpenRegularFile(source);
    if (in < 0) {
        return 0;
    }
    SafeFileWriter writer;
    bool ok = writer.Begin(target, mode) == 1;
    writer.OverrideReplacedMode();
    char chunk[65536];
    while (ok) {
        ssize_t got = ReadFully(in, chunk, sizeof chunk);
        // Only a read of 0 bytes, the end of the source, keeps ok true; a negative result means no
        // Commit.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = WriteFully(writer.fd(), chunk, static_cast<size_t>(got));
    }
    close(in);
    return ok && writer.Commit() == 1 ? 1 : 0;
}
