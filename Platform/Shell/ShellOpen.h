// Opening a document or a web address with the desktop's program for it, and
// starting a program from an argument vector; both answer with the numbers
// of their Windows namesakes, where a value above 32 means success. Nothing
// here goes through a shell: every argument reaches the program as it is.
#pragma once

#include <string>
#include <vector>

inline constexpr int SE_ERR_FNF = 2;        // the program cannot be found
inline constexpr int SE_ERR_NOASSOC = 31;   // no program to open it with
inline constexpr int ERROR_BAD_FORMAT = 11; // nothing to start
inline constexpr int kShellSuccess = 42;    // any value above 32

// Opens `target` with xdg-open (found on PATH). xdg-open's own answer is
// awaited for a moment: a failure it reports in that time gives its Windows
// number, SE_ERR_NOASSOC when xdg-open is missing; one still busy opening is
// a success. The child is reaped in the background.
int ShellOpen(const std::string& target);

// Starts argv[0] (a path, or a name found on PATH) with the arguments and
// does not wait for it: above 32 when it started, SE_ERR_FNF when it could
// not be run, ERROR_BAD_FORMAT for an empty vector.
int StartProgram(const std::vector<std::string>& argv);
