// The software device of the generic build: plain floating-point matrix arithmetic.
#pragma once

#include "SoftDeviceBuild.h"

extern template class SoftDeviceBuild<Rasterizer>;

class SoftDeviceGeneric final : public SoftDeviceBuild<Rasterizer> {
public:
    SoftDeviceGeneric();
};
