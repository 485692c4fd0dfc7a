// The process-wide program folder and small path helpers.
//
// The program folder holds Default/, Models/, Teeth/ and Expressions/. It is
// set once at start-up and always ends in '/'.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMaxPath = 260;  // every path buffer of the engine, NUL included

// The folder of the running executable (with its trailing '/') when it holds
// the four subfolders "Default", "Models", "Teeth" and "Expressions";
// otherwise the current directory, without a trailing '/'. Never fails.
void FindProgramFolder(char (&out)[kMaxPath]);

// True when `folder` (ending in '/') holds the directories "Default",
// "Models", "Teeth" and "Expressions".
bool HoldsProgramSubfolders(const char* folder);

// Stores `path` as the program folder and appends '/' when it does not end in
// one. Returns 0 (and changes nothing) when the result would not fit.
int32_t SetProgramFolder(const char* path);

// Copies the program folder into `buffer`, at most size - 1 characters,
// always terminated.
void GetProgramFolder(char* buffer, size_t size);

// Copies at most size - 1 characters of `text` into `buffer` and terminates
// it; does nothing when buffer is null or size is 0.
void CopyBounded(char* buffer, size_t size, const char* text);

// The file name with its extension: everything after the last '/'.
void GetFileNamePart(const char* path, char (&out)[kMaxPath]);

// Drive and folder of `path` with the trailing '/', or "" when it has none.
void GetFolderPart(const char* path, char (&out)[kMaxPath]);

// Writes "text" (in double quotes) into buffer. Returns 0 without writing when
// size < strlen(text) + 3, else 1.
int32_t QuoteString(const char* text, char* buffer, size_t size);
