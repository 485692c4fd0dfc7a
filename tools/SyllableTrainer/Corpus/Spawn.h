// Runs one of the trainer's outside programs (festival, sox) from an
// argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

// argv[0] is looked up in PATH; standard input is /dev/null, standard output
// and error go to log (replaced). True when it ran and exited with 0.
bool RunProgram(const std::vector<std::string>& argv, const std::string& log);
