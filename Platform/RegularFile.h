// Opening a file from outside (a show file, a hive, a model, a wave, an
// installer's list) for reading.
#pragma once

#include <cstdio>
#include <string>

// A read-only descriptor of the regular file at path, or -1 for anything
// else. The open never waits: a FIFO in place of the file would otherwise
// block until some writer opened it, and a device may not answer.
// A refusal that is no system error (no path, a folder, a FIFO) leaves
// errno 0, so that no stale value decides a caller's report.
int OpenRegularFile(const char* path);

// The same; on failure `reason` (when given) says why, for a message that
// names the file: "it is a folder", "it is not a regular file (a FIFO, a
// device or a socket)", or the system's reason ("No such file or directory").
int OpenRegularFile(const char* path, std::string* reason);

// A stdio stream over the same descriptor, for reading `path` in `mode`
// ("r" or "rb"), or nullptr when the file cannot be opened or is no regular
// file.
std::FILE* OpenRegularStream(const char* path, const char* mode);
