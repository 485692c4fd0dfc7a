// A stdio stream over a regular file from outside, opened without waiting:
// a FIFO or device named like a model, picture or expression file is refused.
#pragma once

#include <cstdio>

// A stream for reading `path` in `mode` ("r" or "rb"), or nullptr when the
// file cannot be opened or is no regular file.
std::FILE* OpenRegularStream(const char* path, const char* mode);
