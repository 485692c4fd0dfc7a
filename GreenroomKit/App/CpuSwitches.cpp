/*
 * Tests the switches in fixed order, so "-gen -p4" gives CPU_PATH_P4; the probes count only
 * without a switch.
 */
#include "CpuSwitches.h"

CpuPath ChooseCpuPath(std::string_view commandLine, const CpuProbes& probes) {
    if (commandLine.find("-p4") != std::string_view::npos) return CPU_PATH_P4;
    if (commandLine.find("-p3") != std::string_view::npos) return CPU_PATH_P3;
    if (commandLine.find("-gen") != std::string_view::npos) return CPU_PATH_GENERIC;
    return DetectCpuPath(probes);
}
