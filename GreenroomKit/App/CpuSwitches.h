// The processor path the program runs its renderer on: forced by a switch
// anywhere in the command line, else detected.
#pragma once

#include <string_view>

#include "CpuPath.h"

// "-p4", else "-p3", else "-gen", found as plain case-sensitive substrings
// (also inside a longer word); with none of them the processor's own path.
CpuPath ChooseCpuPath(std::string_view commandLine, const CpuProbes& probes = HostCpuProbes());
