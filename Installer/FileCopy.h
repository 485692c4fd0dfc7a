// Copying a file over another without a moment in which the target is
// partly written.
#pragma once

#include <sys/types.h>

// Copies the regular file `source` to a temporary file beside `target` and
// renames it over the target: a program that has the old file open or mapped
// keeps it whole, and a failed copy leaves the old file as it was. The copy
// gets `mode` less the umask, whatever the file it replaces had. 1 on success.
int CopyFileReplacing(const char* source, const char* target, mode_t mode);
