#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "FapScheduler.h"

namespace {

void SetPresent(FapMask& mask, int fap) {
    mask.bytes[(fap - 1) / 8] |= static_cast<uint8_t>(1 << ((fap - 1) % 8));
}

FapMask MaskOf(std::initializer_list<int> faps) {
    FapMask mask{};
    for (int fap : faps) {
        SetPresent(mask, fap);
    }
    return mask;
}

// A stream frame: the present FAPs and their values (by FAP number).
struct StreamCase {
    const char* name;
    std::vector<std::pair<int, int32_t>> values;
    // Expected values by FAP number; FAPs 1 and 2 are always 0.
    std::vector<std::pair<int, int32_t>> expected;
};

FapFrame Expand(const FapScheduler& scheduler, const StreamCase& c) {
    FapFrame input{};
    FapMask mask{};
    for (const auto& [fap, value] : c.values) {
        SetPresent(mask, fap);
        input[fap - 1] = value;
    }
    FapFrame output;
    output.fill(-1);
    scheduler.ExpandFapFrame(mask, input, output);
    return output;
}

class ExpandFapFrameTest : public ::testing::TestWithParam<StreamCase> {
protected:
    FapScheduler scheduler_{kBuiltInFapTables};
};

TEST_P(ExpandFapFrameTest, GivesTheValuesToApply) {
    const StreamCase& c = GetParam();
    FapFrame output = Expand(scheduler_, c);
    EXPECT_EQ(output[0], 0) << c.name;
    EXPECT_EQ(output[1], 0) << c.name;
    for (const auto& [fap, value] : c.expected) {
        EXPECT_EQ(output[fap - 1], value) << c.name << " FAP " << fap;
    }
}

const std::vector<StreamCase> kCases = {
    // Joy (expression 1) at full strength: FAP 3 = 70, FAP 4 = -72; FAP 3
    // sent explicitly replaces its expansion.
    {"expression alone", {{2, PackFapBlend(1, 0, 63, 0)}}, {{3, 70}, {4, -72}, {60, 266}}},
    {"explicit FAP 3", {{2, PackFapBlend(1, 0, 63, 0)}, {3, -5}}, {{3, -5}, {4, -72}}},
    // Joy x 5 / 63 at FAP 6 is 210 / 63 = 3.33, cut to 3; viseme 2 (f, v;
    // doubled -74) x 1 / 63 added gives 3 - 1.17 = 1.83, cut to 1. One cut of
    // the whole sum would give 2, and so would two integer divisions.
    {"double truncation", {{2, PackFapBlend(1, 0, 5, 0)}, {1, PackFapBlend(2, 0, 1, 0)}}, {{6, 1}}},
    // The same toward zero from below at FAP 5: -648 / 63 = -10.29 gives -10,
    // plus 580 / 63 = 9.21 gives -0.79, cut to 0.
    {"double truncation below zero",
     {{2, PackFapBlend(1, 0, 9, 0)}, {1, PackFapBlend(2, 0, 5, 0)}},
     {{5, 0}}},
    // The second selector blends in: half of Joy plus half of Sadness at FAP 4,
    // (31 x -72 + 32 x -222) / 63 = -148.19.
    {"two selectors", {{2, PackFapBlend(1, 2, 31, 32)}}, {{4, -148}}},
    // Selectors past the tables add nothing; the other selector still counts.
    {"expression selector 200", {{2, PackFapBlend(200, 1, 63, 63)}}, {{3, 70}, {4, -72}}},
    {"expression selector 7", {{2, PackFapBlend(7, 7, 63, 63)}}, {{3, 0}, {4, 0}, {60, 0}}},
    {"viseme selector 15", {{1, PackFapBlend(15, 200, 63, 63)}}, {{3, 0}, {4, 0}, {51, 0}}},
    // Explicit FAP 1 and 2 values never reach the output.
    {"FAPs 1 and 2 zero", {{1, PackFapBlend(0, 0, 0, 0)}, {2, 12345}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Frames, ExpandFapFrameTest, ::testing::ValuesIn(kCases));

TEST(ExpandFapFrame, VisemeThreeAtFullStrengthWithAnExplicitFap20) {
    FapScheduler scheduler(kBuiltInFapTables);
    FapFrame input{};
    input[0] = PackFapBlend(3, 0, 63, 0);
    input[19] = 777;
    FapFrame output;
    output.fill(-1);
    scheduler.ExpandFapFrame(MaskOf({1, 20}), input, output);

    const int32_t* viseme3 = scheduler.GetTable(kVisemeTableBase + 3);
    EXPECT_EQ(viseme3[3], -180);  // FAP 4 = -90, doubled at load
    for (int i = 2; i < kFapCount; ++i) {
        EXPECT_EQ(output[i], i == 19 ? 777 : viseme3[i]) << "FAP " << i + 1;
    }
    EXPECT_EQ(output[0], 0);
    EXPECT_EQ(output[1], 0);
}

TEST(ExpandFapFrame, AnEmptyMaskGivesZeros) {
    FapScheduler scheduler(kBuiltInFapTables);
    FapFrame input;
    input.fill(99);
    FapFrame output;
    output.fill(-1);
    scheduler.ExpandFapFrame(MaskOf({}), input, output);
    for (int32_t value : output) {
        EXPECT_EQ(value, 0);
    }
}

}  // namespace
