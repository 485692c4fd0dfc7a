/*
 * Checks the mixing of two 16-bit sample runs into an output whose length is set in milliseconds,
 * not by the inputs. Mix and Repeat let each case be written as short runs of equal samples. The
 * expected values show that the first input has a fixed weight of one half, while the second has
 * half the given percentage.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PcmMix.h"

namespace {

std::vector<int16_t> Mix(const std::vector<int16_t>& first, const std::vector<int16_t>& second,
                         uint32_t milliseconds, int32_t percent) {
    std::unique_ptr<int16_t[]> out;
    // Starts at a wrong value, so a call that fails to set the length is noticed.
    size_t bytes = 1;
    EXPECT_EQ(MixPcm16(first.data(), first.size() * 2, second.data(), second.size() * 2,
                       milliseconds, out, bytes, percent),
              1);
    // One millisecond is 16 samples of two bytes, or 32 bytes.
    EXPECT_EQ(bytes, static_cast<size_t>(milliseconds) * 32);
    return std::vector<int16_t>(out.get(), out.get() + bytes / 2);
}

std::vector<int16_t> Repeat(std::initializer_list<std::pair<int, int16_t>> runs) {
    std::vector<int16_t> v;
    for (auto [count, value] : runs) {
        v.insert(v.end(), static_cast<size_t>(count), value);
    }
    return v;
}

}  // namespace

TEST(WavePcmMix, WeightsLengthsAndSilence) {
    struct Case {
        const char* name;
        std::vector<int16_t> first;
        std::vector<int16_t> second;
        int32_t percent;
        std::vector<int16_t> expected;  // 16 samples: 1 ms
    };
    // At 60 percent the first sample is 1000 x 50% + 2000 x 30% = 1100, and where the first input
    // has ended the second still gives 600. At 99 the second's weight is 49%, so 1000 gives 490.
    const Case cases[] = {
        {"shorter second", Repeat({{4, 1000}}), Repeat({{2, 2000}}), 100,
         Repeat({{2, 1500}, {2, 500}, {12, 0}})},
        {"shorter first keeps the second's weight", Repeat({{1, 1000}}), Repeat({{3, 2000}}), 60,
         Repeat({{1, 1100}, {2, 600}, {13, 0}})},
        {"percent above 100 is 100", Repeat({{1, 100}}), Repeat({{1, 100}}), 250,
         Repeat({{1, 100}, {15, 0}})},
        {"percent below 0 leaves the first alone", Repeat({{1, 1000}}), Repeat({{1, 30000}}), -5,
         Repeat({{1, 500}, {15, 0}})},
        {"odd percent rounds its half down", Repeat({{1, 0}}), Repeat({{1, 1000}}), 99,
         Repeat({{1, 490}, {15, 0}})},
        {"cut toward zero", Repeat({{1, -1}}), Repeat({{1, 0}}), 0, Repeat({{16, 0}})},
        {"extremes do not overflow", Repeat({{1, 32767}, {1, -32768}}),
         Repeat({{1, 32767}, {1, -32768}}), 100, Repeat({{1, 32767}, {1, -32768}, {14, 0}})},
        {"longer than the output", Repeat({{20, 2}}), Repeat({{20, 4}}), 100, Repeat({{16, 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mix(c.first, c.second, 1, c.percent), c.expected);
    }
}

TEST(WavePcmMix, EmptyAndOversizedMixes) {
    EXPECT_TRUE(Mix({}, {}, 0, 50).empty());
    // Missing input counts as silence: 2 ms still yields 32 zero samples.
    EXPECT_EQ(Mix({}, {}, 2, 50), std::vector<int16_t>(32, 0));
    std::unique_ptr<int16_t[]> out;
    size_t bytes = 7;
    // 0xFFFFFFFF ms would need more than 2^31 samples.
    EXPECT_EQ(MixPcm16(nullptr, 0, nullptr, 0, 0xFFFFFFFFu, out, bytes, 50), 0);
    // A refused mix leaves no buffer and resets the length from 7 to 0.
    EXPECT_FALSE(out);
    EXPECT_EQ(bytes, 0u);
}
