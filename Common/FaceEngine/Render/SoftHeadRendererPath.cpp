// The processor-path constructor lives apart from the renderer so that a
// build that hands in its own device (the decompressor) links no device
// factory and none of the builds it can make.
#include "CpuPath.h"
#include "SoftDeviceFactory.h"
#include "SoftHeadRenderer.h"

namespace {

std::unique_ptr<SoftDevice> DeviceForPath(int32_t cpuPath) {
    if (cpuPath == CPU_PATH_P3 || cpuPath == CPU_PATH_P4) {
        return CreateSoftDevice(static_cast<CpuPath>(cpuPath));
    }
    return CreateSoftDevice(CPU_PATH_GENERIC);
}

}  // namespace

SoftHeadRenderer::SoftHeadRenderer(FaceModel* model, int32_t cpuPath)
    : SoftHeadRenderer(model, DeviceForPath(cpuPath)) {}
