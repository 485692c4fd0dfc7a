#include <gtest/gtest.h>

#include <vector>

#include "SceneCorpus.h"
#include "SoftDeviceGeneric.h"
#include "SoftDeviceP3.h"
#include "SoftDeviceP4.h"
#include "SoftRenderTestUtil.h"

namespace {

// The z-buffer of d when it is a Device; out is left alone otherwise.
template <typename Device>
void ReadZBufferOf(SoftDevice& d, std::vector<int32_t>& out) {
    if (auto* device = dynamic_cast<Device*>(&d)) {
        const auto& raster = device->Raster();
        const int32_t* z = raster.ZBuffer();
        out.assign(z, z + raster.Width() * raster.Height());
    }
}

std::vector<int32_t> ZBufferOf(SoftDevice& d) {
    std::vector<int32_t> z;
    ReadZBufferOf<SoftDeviceGeneric>(d, z);
    ReadZBufferOf<SoftDeviceP3>(d, z);
    ReadZBufferOf<SoftDeviceP4>(d, z);
    return z;
}

}  // namespace

TEST(Builds, EveryPathGivesBitIdenticalFramesAndZBuffers) {
    const std::vector<uint32_t> texels = CorpusTexture();
    int scene = 0;
    for (const CorpusScene& s : CorpusScenes()) {
        SCOPED_TRACE(s.name);
        std::vector<uint32_t> frames[3];
        std::vector<int32_t> depths[3];
        for (CpuPath path : {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4}) {
            std::unique_ptr<SoftDevice> d = CreateSoftDevice(path);
            DrawCorpusScene(*d, s, texels, 1000u + scene);
            ASSERT_EQ(d->GetError(), SD_NO_ERROR);
            frames[path] = ReadFrame(*d);
            depths[path] = ZBufferOf(*d);
        }
        int drawn = 0;
        for (uint32_t p : frames[0]) {
            drawn += p != frames[0][0];
        }
        EXPECT_GT(drawn, 160 * 120 / 4) << "the scene draws something";
        for (int path : {1, 2}) {
            EXPECT_TRUE(frames[path] == frames[0]) << "frame of path " << path;
            EXPECT_TRUE(depths[path] == depths[0]) << "z-buffer of path " << path;
        }
        ++scene;
    }
}
