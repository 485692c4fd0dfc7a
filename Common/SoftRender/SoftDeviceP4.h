// The software device of the P4 build: SSE matrix kernels and the SSE2 rasterizer.
#pragma once

#include "SoftDeviceBuild.h"

extern template class SoftDeviceBuild<RasterizerP4>;

class SoftDeviceP4 final : public SoftDeviceBuild<RasterizerP4> {
public:
    SoftDeviceP4();
};
