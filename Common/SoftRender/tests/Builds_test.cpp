/*
 * Draws every corpus scene and checks that frame and z-buffer come out bit for bit as expected.
 * One test compares hashes from the generic path with the recorded table; the other compares the
 * P3 and P4 paths with the generic one, value by value. Together they tie all three paths to the
 * recorded pictures. Both tests number the scenes from 1000 in corpus order, so a scene is drawn
 * with the same arguments in each.
 */
#include <gtest/gtest.h>

#include <iterator>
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
    // The cast is what picks the build: the raster type differs per device class, so the z-buffer
    // is reached through the concrete class and not through SoftDevice.
    if (auto* device = dynamic_cast<Device*>(&d)) {
        const auto& raster = device->Raster();
        const int32_t* z = raster.ZBuffer();
        // The values are copied out as one block of width x height, so the result stays valid
        // after the device is destroyed.
        out.assign(z, z + raster.Width() * raster.Height());
    }
}

std::vector<int32_t> ZBufferOf(SoftDevice& d) {
    // A device of none of the three classes leaves z empty. An empty vector hashes to the bare FNV
    // start value, which matches no entry in the table.
    std::vector<int32_t> z;
    ReadZBufferOf<SoftDeviceGeneric>(d, z);
    ReadZBufferOf<SoftDeviceP3>(d, z);
    ReadZBufferOf<SoftDeviceP4>(d, z);
    return z;
}

// FNV-1a over the bytes of the values.
template <typename T>
uint64_t Hash(const std::vector<T>& values) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (T value : values) {
        for (size_t byte = 0; byte < sizeof(T); ++byte) {
            // Bytes are taken from the value by shifting, lowest first, so the hash does not
            // depend on the host's byte order. A negative depth is sign-extended by the cast, but
            // only its own four bytes are used.
            h = (h ^ ((uint64_t(value) >> (8 * byte)) & 0xFF)) * 0x100000001B3ull;
        }
    }
    return h;
}

// One recorded result. Entries are matched to the corpus by position, so the table must keep the
// order of CorpusScenes.
struct SceneHashes {
    const char* scene;
    uint64_t frame;
    uint64_t zBuffer;
};

// Recorded from the rasterizer as its own tests and the cross-check with Mesa
// passed it: faster code must keep every pixel and every depth value.
constexpr SceneHashes kSceneHashes[] = {
    {"parallel flat", 0x7DD19A4FF902037Full, 0x80A69197C1FB9325ull},
    {"parallel flat z", 0xA09B2F0742DB955Aull, 0x50876FB3F75AD005ull},
    {"parallel flat lit", 0xDAD3C3944B01DEB8ull, 0x80A69197C1FB9325ull},
    {"parallel flat lit z", 0x12FCFC80E65FC62ull, 0x521B53C586E819EAull},
    {"parallel smooth lit", 0xD1588D43DE3E78CCull, 0x89AA645B2C4662B4ull},
    {"parallel smooth lit z", 0x8AA278C7FED6C402ull, 0x24218DDEF9DBCD4Eull},
    {"parallel opaque", 0x3EBC2B79C314B990ull, 0x80A69197C1FB9325ull},
    {"parallel opaque z", 0x200AAC54AD133997ull, 0xB566997881D2D5BCull},
    {"parallel alpha test", 0x5BFACA41A9B2C4B0ull, 0x80A69197C1FB9325ull},
    {"parallel alpha test z", 0x735598625BBD541Aull, 0x948E36C94C6EAAB3ull},
    {"parallel blend", 0x93CE6BFE3AB7D740ull, 0x80A69197C1FB9325ull},
    {"parallel blend z", 0xBF71768024859730ull, 0xF3B48ACE793FF9D9ull},
    {"perspective flat", 0x44E1B1667F7C0DC0ull, 0x80A69197C1FB9325ull},
    {"perspective flat z", 0x8888652A931F2C60ull, 0xDAA5B5C90FD88A33ull},
    {"perspective flat lit", 0x95E43C9B023D6427ull, 0x80A69197C1FB9325ull},
    {"perspective flat lit z", 0xAE155CD223DFCEC5ull, 0x3C6C1F06F3026BA3ull},
    {"perspective smooth lit", 0xA6D6E5657BA3914Full, 0x985664B5EBBEEA18ull},
    {"perspective smooth lit z", 0x7C1995A2F3E12177ull, 0xEDC54A681D17C120ull},
    {"perspective opaque", 0xED66337F6E1D4B12ull, 0x80A69197C1FB9325ull},
    {"perspective opaque z", 0x2FC76DC0C213084Eull, 0xF2CA059B21E7523Eull},
    {"perspective alpha test", 0x9ACD81A04B0DC72Cull, 0x80A69197C1FB9325ull},
    {"perspective alpha test z", 0xBDC2D189DFAE9731ull, 0x2785374973B73FD1ull},
    {"perspective blend", 0xF0C7379116B79055ull, 0x80A69197C1FB9325ull},
    {"perspective blend z", 0x2DEBCDA84E9A4728ull, 0x898814439B7BC074ull},
};

}  // namespace

TEST(Builds, EveryScenePaintsTheRecordedFrameAndZBuffer) {
    const std::vector<uint32_t> texels = CorpusTexture();
    const std::vector<CorpusScene> scenes = CorpusScenes();
    // Stops the test before the loop could index past the end of the table when the corpus has
    // grown.
    ASSERT_EQ(scenes.size(), std::size(kSceneHashes));
    for (size_t k = 0; k < scenes.size(); ++k) {
        ASSERT_EQ(scenes[k].name, kSceneHashes[k].scene);
        std::unique_ptr<SoftDevice> d = CreateSoftDevice(CPU_PATH_GENERIC);
        DrawCorpusScene(*d, scenes[k], texels, 1000u + unsigned(k));
        const uint64_t frame = Hash(ReadFrame(*d));
        const uint64_t z = Hash(ZBufferOf(*d));
        // A mismatch prints the new hash in hexadecimal, in the form the table uses.
        EXPECT_EQ(frame, kSceneHashes[k].frame)
            << scenes[k].name << ": frame 0x" << std::hex << std::uppercase << frame;
        EXPECT_EQ(z, kSceneHashes[k].zBuffer)
            << scenes[k].name << ": z-buffer 0x" << std::hex << std::uppercase << z;
    }
}

TEST(Builds, EveryPathGivesBitIdenticalFramesAndZBuffers) {
    const std::vector<uint32_t> texels = CorpusTexture();
    int scene = 0;
    for (const CorpusScene& s : CorpusScenes()) {
        SCOPED_TRACE(s.name);
        // Indexed by the CpuPath value itself, so the three paths must be numbered 0 to 2, with
        // the generic one at 0.
        std::vector<uint32_t> frames[3];
        std::vector<int32_t> depths[3];
        for (CpuPath path : {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4}) {
            std::unique_ptr<SoftDevice> d = CreateSoftDevice(path);
            DrawCorpusScene(*d, s, texels, 1000u + scene);
            ASSERT_EQ(d->GetError(), SD_NO_ERROR);
            frames[path] = ReadFrame(*d);
            depths[path] = ZBufferOf(*d);
        }
        // Counts the pixels that differ from the first one, which stands for the background. More
        // than 4800 must differ, because blank frames would agree on all paths and prove nothing.
        int drawn = 0;
        for (uint32_t p : frames[0]) {
            drawn += p != frames[0][0];
        }
        EXPECT_GT(drawn, 160 * 120 / 4) << "the scene draws something";
        for (int path : {1, 2}) {
            // Comparing inside EXPECT_TRUE keeps a failure message to the path number instead of
            // printing buffer contents.
            EXPECT_TRUE(frames[path] == frames[0]) << "frame of path " << path;
            EXPECT_TRUE(depths[path] == depths[0]) << "z-buffer of path " << path;
        }
        ++scene;
    }
}
