#include "BlendColumns.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TextureStore.h"

namespace {

// The column pixel k of a run samples, as the texel walk addresses it.
int32_t SampledColumn(uint32_t u, int32_t du, int32_t k, int32_t width) {
    const uint32_t t = u + uint32_t(k) * uint32_t(du);
    return int32_t(uint32_t(int32_t(t) >> 16) & uint32_t(width - 1));
}

// Every pixel outside begin..end - 1 samples a column outside the band, and
// the range is tight enough that a run inside the band is all of it.
void ExpectRangeHoldsTheBand(uint32_t u, int32_t du, int32_t n, int32_t width,
                             BlendColumns band) {
    int32_t begin = -1, end = -1;
    PixelsWithin(u, du, n, width, band, begin, end);
    ASSERT_LE(0, begin);
    ASSERT_LE(begin, end);
    ASSERT_LE(end, n);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t column = SampledColumn(u, du, k, width);
        const bool inBand = column >= band.first && column <= band.last;
        if (k < begin || k >= end) {
            ASSERT_FALSE(inBand) << "u " << u << " du " << du << " n " << n << " k " << k;
        }
    }
}

}  // namespace

TEST(BlendColumns, PixelsOutsideTheRangeSampleOutsideTheBand) {
    struct Case {
        const char* name;
        uint32_t u;
        int32_t du, n, width;
        BlendColumns band;
        int32_t begin, end;
    };
    const Case cases[] = {
        // 0.9 texels a pixel across a 256-wide texture from column 13.
        {"forward through the band", 13u << 16, 58968, 256, 256, {72, 183}, 66, 191},
        {"backward through the band", 243u << 16, -58968, 256, 256, {72, 183}, 66, 191},
        {"before the band", 0, 1 << 16, 10, 256, {72, 183}, 10, 10},
        {"after the band", 200u << 16, 1 << 16, 10, 256, {72, 183}, 0, 0},
        {"no band", 0, 1 << 16, 10, 256, {256, -1}, 0, 0},
        {"standing in the band", 80u << 16, 0, 7, 256, {72, 183}, 0, 7},
        {"standing outside", 8u << 16, 0, 7, 256, {72, 183}, 7, 7},
        // Runs across the texture's edge (past 2^32 too) are taken whole.
        {"past the last position", 0xFFFF0000u, 1 << 16, 6, 8, {2, 3}, 0, 6},
        {"around the texture", 6u << 16, 1 << 16, 6, 8, {0, 0}, 0, 6},
        {"back around the texture", 1u << 16, -(1 << 16), 3, 8, {5, 5}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t begin = -1, end = -1;
        PixelsWithin(c.u, c.du, c.n, c.width, c.band, begin, end);
        EXPECT_EQ(begin, c.begin);
        EXPECT_EQ(end, c.end);
        ExpectRangeHoldsTheBand(c.u, c.du, c.n, c.width, c.band);
    }
    // Runs of every direction, length and position, the band anywhere.
    std::mt19937 random(37);
    for (int trial = 0; trial < 20000; ++trial) {
        const int32_t width = 1 << (random() % 11);
        const int32_t first = int32_t(random() % uint32_t(width));
        const int32_t last = first + int32_t(random() % uint32_t(width - first));
        const int32_t du = int32_t(random() % (4u << 16)) - (2 << 16);
        const int32_t n = 1 + int32_t(random() % 300);
        ExpectRangeHoldsTheBand(uint32_t(random()), du, n, width,
                                {int16_t(first), int16_t(last)});
    }
}

TEST(BlendColumns, NotedPerRowFromTheWeightedTexels) {
    // Row 0 weighted at columns 1 and 5 (alpha 2 and 255), row 1 only alpha 1,
    // row 2 at its last column.
    std::vector<uint32_t> texels(8 * 4, 0x01FFFFFF);
    texels[1] = 0x02000000;
    texels[5] = 0xFF000000;
    texels[2 * 8 + 7] = 0x80000000;
    texels[3 * 8 + 0] = 0x03123456;
    TextureStore store;
    TextureRecord* record = store.Create(texels.data(), 8, 4);
    ASSERT_NE(record, nullptr);
    const BlendColumns* rows = BlendColumnsOf(*record);
    ASSERT_NE(rows, nullptr);
    const BlendColumns expected[4] = {{1, 5}, {8, -1}, {7, 7}, {0, 0}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rows[r].first, expected[r].first) << "row " << r;
        EXPECT_EQ(rows[r].last, expected[r].last) << "row " << r;
    }
    EXPECT_EQ(BlendColumnsOf(*record), rows) << "noted once";
}
