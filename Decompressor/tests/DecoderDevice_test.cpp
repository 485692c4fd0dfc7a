/*
 * Checks which software device the decoder creates. One group feeds fixed probe answers through
 * HasUsableSse into CreateDecoderRenderer and looks at the renderer's device; the other passes
 * flags straight to CreateDecoderDevice. dynamic_cast, null for an unrelated type, tells the
 * devices apart.
 */
#include "DecoderDevice.h"

#include <gtest/gtest.h>

#include <memory>

#include "CpuPath.h"
#include "SoftDeviceGeneric.h"
#include "SoftDeviceP3.h"

namespace {

// Fixed answers in place of real CPU probes keep the results independent of the machine that runs
// the test.
int Yes() {
    return 1;
}

int No() {
    return 0;
}

struct ProcessorCase {
    const char* name;
    CpuProbes probes;  // runsSse2, idHasSse, runsSse, osHandlesSseExceptions
    bool p3;
};

class DecoderDeviceTest : public ::testing::TestWithParam<ProcessorCase> {};

TEST_P(DecoderDeviceTest, PicksP3OnlyWhenTheSseTestsPass) {
    const ProcessorCase& c = GetParam();
    std::unique_ptr<SoftHeadRenderer> renderer =
        CreateDecoderRenderer(nullptr, HasUsableSse(c.probes.sse));
    ASSERT_NE(renderer, nullptr);
    SoftDevice* device = renderer->GetDevice();
    EXPECT_EQ(dynamic_cast<SoftDeviceP3*>(device) != nullptr, c.p3) << c.name;
    EXPECT_EQ(dynamic_cast<SoftDeviceGeneric*>(device) != nullptr, !c.p3) << c.name;
}

// The three cases after the first each answer No to just one of the last three probes, so each of
// those is shown to be needed. The last two cases differ only in the first probe, which changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Processors, DecoderDeviceTest,
    ::testing::Values(ProcessorCase{"no SSE", {No, No, No, No}, false},
                      // Not "GenuineIntel": the vendor test fails, SSE2 or not.
                      ProcessorCase{"other vendor", {Yes, No, Yes, Yes}, false},
                      ProcessorCase{"SSE not run", {No, Yes, No, Yes}, false},
                      ProcessorCase{"SSE exceptions unhandled", {No, Yes, Yes, No}, false},
                      ProcessorCase{"SSE", {No, Yes, Yes, Yes}, true},
                      // The management program would take the P4 path here.
                      ProcessorCase{"SSE and SSE2", {Yes, Yes, Yes, Yes}, true}));

TEST(DecoderDevice, UseSseFlagsOneAndTwoGiveP3) {
    // The values around 1 and 2 show that -1, 0 and 3 do not give P3.
    for (int32_t flag : {-1, 0, 1, 2, 3}) {
        std::unique_ptr<SoftDevice> device = CreateDecoderDevice(flag);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(dynamic_cast<SoftDeviceP3*>(device.get()) != nullptr, flag == 1 || flag == 2)
            << flag;
    }
}

}  // namespace
