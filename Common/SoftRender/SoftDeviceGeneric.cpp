/*
 * Holds the instantiation that the header's extern template relies on.
 */
#include "SoftDeviceGeneric.h"

template class SoftDeviceBuild<Rasterizer>;

SoftDeviceGeneric::SoftDeviceGeneric() : SoftDeviceBuild<Rasterizer>(FullProduct) {}
