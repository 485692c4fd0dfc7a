// Replaces a file without ever truncating it: the new content goes to a
// temporary file in the target's folder, which is renamed over the target only
// once it is complete. A failed or abandoned write leaves the old file whole.
// A file of the program's own (Begin) never follows a link: a symbolic link
// in its place is replaced itself, and the file it names is left as it is. A
// file of the user's (BeginUserFile) is written where its links lead, and the
// links stay.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "FileIdentity.h"

class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();  // abandons a file not committed

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file beside `target`. A file made anew gets
    // `newFileMode` less the umask; a file replaced keeps its permissions.
    // 1, or 0 when it cannot.
    int32_t Begin(const char* target, mode_t newFileMode = 0644);
    // The same for a file the user names or owns the settings of: the
    // temporary file goes beside the file at the end of the target's links
    // (FollowUserFileLinks) and replaces that one. A link that may not be
    // followed gives 0 with errno EACCES and RefusedLink naming it.
    int32_t BeginUserFile(const char* target, mode_t newFileMode = 0644);
    // The link the last BeginUserFile refused to follow, or "".
    const std::string& RefusedLink() const { return refusedLink_; }
    // The written file gets the mode given to Begin also where it replaces
    // a file of other permissions: for the program's own files, such as a
    // module that is loaded, whose mode is the program's to choose.
    void OverrideReplacedMode() { overrideMode_ = true; }

    // Commit then replaces the target only while it is still the file
    // `identity` describes (one read earlier), so that a file another
    // program changed meanwhile is not overwritten with old contents.
    void RequireTarget(const FileIdentity& identity);

    // The open temporary file (-1 before Begin or after Commit/Abandon).
    int fd() const { return fd_; }
    const std::string& TempPath() const { return tempPath_; }

    // Syncs the content to disk, gives it its permissions, closes it and
    // renames it over the target. On failure the temporary file is removed
    // and 0 returned. Without `sync` the content is not waited for: a reader
    // still sees the old file or the new one whole, but after a crash the new
    // one may be empty; for files that are made again when needed (caches).
    int32_t Commit(bool sync = true);

    // Whether the last Commit failed because the target was no longer the
    // file RequireTarget named.
    bool TargetChanged() const { return targetChanged_; }
    // The file the last successful Commit put in the target's place.
    const FileIdentity& Written() const { return written_; }

    // Closes and removes the temporary file.
    void Abandon();

private:
    int fd_ = -1;
    mode_t newFileMode_ = 0644;
    bool overrideMode_ = false;
    std::string target_;
    std::string tempPath_;
    std::string refusedLink_;
    bool requireTarget_ = false;
    FileIdentity required_;
    bool targetChanged_ = false;
    FileIdentity written_;
};
