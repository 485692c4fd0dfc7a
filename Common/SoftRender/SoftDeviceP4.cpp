/*
 * Instantiates the RasterizerP4 device once, with FullProductSse as matrix product.
 */
#include "SoftDeviceP4.h"

template class SoftDeviceBuild<RasterizerP4>;

SoftDeviceP4::SoftDeviceP4() : SoftDeviceBuild<RasterizerP4>(FullProductSse) {}
