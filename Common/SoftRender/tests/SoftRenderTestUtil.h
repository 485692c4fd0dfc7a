// Helpers shared by the software device tests: a device whose vertex
// coordinates are frame pixels, and read-back of its frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SoftDeviceFactory.h"

// A device of width x height in parallel projection (near 1, far 100) where
// the vertex (column, row, -depth) lands on frame column, row at that depth.
inline std::unique_ptr<SoftDevice> MakePixelDevice(CpuPath path, int width, int height) {
    std::unique_ptr<SoftDevice> device = CreateSoftDevice(path);
    device->Viewport(0, 0, width, height);
    device->MatrixMode(SD_PROJECTION);
    device->Ortho(-width / 2.0, width / 2.0, -height / 2.0, height / 2.0, 1.0, 100.0);
    device->MatrixMode(SD_MODELVIEW);
    device->LoadIdentity();
    // The frame centre is the truncated half size.
    device->Translated(-(width / 2), -(height / 2), 0.0);
    device->ClearColor(0, 0, 0, 0);
    device->Clear(SD_COLOR_BUFFER_BIT | SD_DEPTH_BUFFER_BIT);
    return device;
}

struct PixelCorner {
    float column, row, depth;
};

// One triangle in the current colour, corners in the order given.
inline void DrawPixelTriangle(SoftDevice& device, const PixelCorner& a, const PixelCorner& b,
                              const PixelCorner& c) {
    device.Begin(SD_TRIANGLES);
    for (const PixelCorner* p : {&a, &b, &c}) {
        const float v[3] = {p->column, p->row, -p->depth};
        device.Vertex3fv(v);
    }
    device.End();
}

inline std::vector<uint32_t> ReadFrame(SoftDevice& device) {
    int32_t viewport[4] = {};
    device.GetIntegerv(SD_GET_VIEWPORT, viewport);
    std::vector<uint32_t> frame(size_t(viewport[2]) * size_t(viewport[3]));
    device.ReadPixels(0, 0, viewport[2], viewport[3], SD_RGBA, SD_UNSIGNED_BYTE, frame.data());
    return frame;
}
