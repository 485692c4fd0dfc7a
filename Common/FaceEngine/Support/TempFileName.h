// Temporary file names in the system's temporary folder ($TMPDIR, else /tmp).
#pragma once

#include <cstdint>

#include "ProgramFolder.h"

// The temporary folder joined with a name made from the first three characters
// of `prefix`. With unique 0 the name is chosen by the system and the empty
// file is created exclusively; otherwise the name carries the number unique in
// hexadecimal and nothing is created. 1 on success, 0 when the folder does not
// fit or the file cannot be created.
int32_t MakeTempFileName(const char* prefix, uint32_t unique, char (&out)[kMaxPath]);
