// Creates the software device of a processor path.
#pragma once

#include <memory>

#include "CpuPath.h"
#include "SoftDevice.h"

// SoftDeviceGeneric, SoftDeviceP3 or SoftDeviceP4 for CPU_PATH_GENERIC,
// CPU_PATH_P3 or CPU_PATH_P4; null for any other value or when memory runs out.
std::unique_ptr<SoftDevice> CreateSoftDevice(CpuPath path);
