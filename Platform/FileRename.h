// Renaming a file without ever replacing another: the move fails with EEXIST
// when something of the new name is already there, checked and done in one
// step by the kernel, so no file can appear in between.
#pragma once

// 0 on success, else the errno value (EEXIST when the new name is taken).
int RenameNoReplace(const char* from, const char* to);
