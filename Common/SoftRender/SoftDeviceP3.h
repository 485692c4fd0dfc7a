// The software device of the P3 build: SSE matrix kernels.
#pragma once

#include "SoftDeviceBuild.h"

extern template class SoftDeviceBuild<RasterizerP3>;

class SoftDeviceP3 final : public SoftDeviceBuild<RasterizerP3> {
public:
    SoftDeviceP3();
};
