// Replaces a user's file without ever truncating it: the new content goes to a
// temporary file in the target's folder, which is renamed over the target only
// once it is complete. A failed or abandoned write leaves the old file whole.
#pragma once

#include <cstdint>
#include <string>

class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();  // abandons a file not committed

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file beside `target`. 1, or 0 when it cannot.
    int32_t Begin(const char* target);

    // The open temporary file (-1 before Begin or after Commit/Abandon).
    int fd() const { return fd_; }
    const std::string& TempPath() const { return tempPath_; }

    // Syncs the content to disk, gives it the permissions of the file it
    // replaces (a new file: 0666 less the umask), closes it and renames it over
    // the target. On failure the temporary file is removed and 0 returned.
    // Without `sync` the content is not waited for: a reader still sees the
    // old file or the new one whole, but after a crash the new one may be
    // empty; for files that are made again when needed (caches).
    int32_t Commit(bool sync = true);

    // Closes and removes the temporary file.
    void Abandon();

private:
    int fd_ = -1;
    std::string target_;
    std::string tempPath_;
};
