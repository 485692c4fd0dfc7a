// Opening a file that the configuration or a caller names, for reading.
#pragma once

// A read-only descriptor of the regular file at path, or -1 for anything
// else. The open never waits: a FIFO in place of the file would
// otherwise block until some writer opened it, and a device may not answer.
int OpenRegularFile(const char* path);
