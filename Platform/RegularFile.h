// Opening a file from outside (a show file, a hive, a model, a wave, an
// installer's list) for reading.
#pragma once

#include <string>

// A read-only descriptor of the regular file at path, or -1 for anything
// else. The open never waits: a FIFO in place of the file would otherwise
// block until some writer opened it, and a device may not answer.
int OpenRegularFile(const char* path);

// The same; on failure `reason` (when given) says why, for a message that
// names the file: "it is a folder", "it is not a regular file (a FIFO, a
// device or a socket)", or the system's reason ("No such file or directory").
int OpenRegularFile(const char* path, std::string* reason);
