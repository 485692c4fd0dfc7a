// Copying a file over another without a moment in which the target is
// partly written.
#pragma once

// Copies `source` to a temporary file beside `target` and renames it over
// the target: a program that has the old file open or mapped keeps it whole,
// and a failed copy leaves the old file as it was. 1 on success.
int CopyFileReplacing(const char* source, const char* target);
