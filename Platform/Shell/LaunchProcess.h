// Starting a program as CreateProcess would, but from an argument vector:
// argv[0] is the program's path and every further element reaches it as one
// argument, whatever quotes or blanks it holds. The child inherits no open
// descriptor beyond standard input, output and error, and the caller's
// environment and current folder; it is reaped in the background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kLaunchWaitMs = 5000;

// 1 when the program started, 0 when it could not be (a missing or
// non-executable program, an empty vector). With `wait` the call then waits
// up to waitMs for the program to end; the program still running at the end
// of that time is no failure.
int32_t LaunchProcess(const std::vector<std::string>& argv, bool wait = false, int waitMs = kLaunchWaitMs);
