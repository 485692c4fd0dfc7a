#include <gtest/gtest.h>

#include <vector>

#include "SceneCorpus.h"
#include "SoftDeviceGeneric.h"
#include "SoftDeviceP3.h"
#include "SoftDeviceP4.h"
#include "SoftRenderTestUtil.h"

namespace {

std::vector<int32_t> ZBufferOf(SoftDevice& d) {
    const int32_t* z = nullptr;
    int32_t n = 0;
    if (auto* g = dynamic_cast<SoftDeviceGeneric*>(&d)) {
        z = g->Raster().ZBuffer(), n = g->Raster().Width() * g->Raster().Height();
    } else if (auto* p3 = dynamic_cast<SoftDeviceP3*>(&d)) {
        z = p3->Raster().ZBuffer(), n = p3->Raster().Width() * p3->Raster().Height();
    } else if (auto* p4 = dynamic_cast<SoftDeviceP4*>(&d)) {
        z = p4->Raster().ZBuffer(), n = p4->Raster().Width() * p4->Raster().Height();
    }
    return std::vector<int32_t>(z, z + n);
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
