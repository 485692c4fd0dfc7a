// Temporary files in the system's temporary folder ($TMPDIR, else /tmp), and
// unique files beside a target that is to be replaced.
#pragma once

#include <cstddef>
#include <cstdint>

// The temporary folder with a trailing '/'. 0 when it does not fit in size.
int32_t GetTempFolder(char* buffer, size_t size);

// Creates a new, empty file `folder` + `prefix` + six random characters +
// `suffix`, exclusively and readable only by the user (mkstemps). Returns the
// open descriptor and the name in `out`, or -1 when the name does not fit or
// the file cannot be created.
int CreateUniqueFile(const char* folder, const char* prefix, const char* suffix, char* out,
                     size_t size);
