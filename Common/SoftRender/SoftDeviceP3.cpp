/*
 * Instantiates the RasterizerP3 device once, with FullProductSse as matrix product.
 */
#include "SoftDeviceP3.h"

template class SoftDeviceBuild<RasterizerP3>;

SoftDeviceP3::SoftDeviceP3() : SoftDeviceBuild<RasterizerP3>(FullProductSse) {}
