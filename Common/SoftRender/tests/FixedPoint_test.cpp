/*
 * Pins down the edge cases of the fixed-point helpers: truncation to 32 bits, reciprocal depth
 * with its clamps, and 16.16 products.
 */
#include "FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The range is judged after truncation: 2147483647.9 still fits, while 2147483648.0 gives the
// indefinite value, as do infinity and NaN.
TEST(FixedPoint, ConversionsTruncateLikeTheProcessor) {
    struct Case {
        double value;
        int32_t result;
    };
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {2147483648.0, kIntegerIndefinite},
        {-2147483649.0, kIntegerIndefinite},
        {1e300, kIntegerIndefinite},
        {std::numeric_limits<double>::infinity(), kIntegerIndefinite},
        {std::nan(""), kIntegerIndefinite},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncToInt32(c.value), c.result) << c.value;
    }
}

TEST(FixedPoint, DepthValuesAreClampedToThirtyTwoBits) {
    EXPECT_EQ(DepthValue(1.0), 1000000000);
    EXPECT_EQ(DepthValue(3.0), 333333333);
    EXPECT_EQ(DepthValue(0.5), 2000000000);
    EXPECT_EQ(DepthValue(0.4), INT32_MAX);  // 2.5e9 would overflow
    EXPECT_EQ(DepthValue(1e-30), INT32_MAX);
    EXPECT_EQ(DepthValue(0.0), INT32_MAX);
    EXPECT_EQ(DepthValue(-0.1), -INT32_MAX);
    EXPECT_EQ(DepthValue(-4.0), -250000000);
    EXPECT_EQ(DepthValue(1e12), 0);
}

// 65536 stands for 1.0, so 1.0 x 1.0 is 2^32 before the shift by 16 and 65536 after it.
TEST(FixedPoint, ProductsAreFormedInSixtyFourBits) {
    EXPECT_EQ(FixedMul(65536, 65536), 65536);
    EXPECT_EQ(FixedMul(0xFF0000, 0xFF0000), int32_t(0xFE010000));  // 2^48 range, wraps as 32-bit
    EXPECT_EQ(FixedMul(-1, 1), -1);  // arithmetic shift rounds toward minus infinity
    // The 64-bit form keeps a result of about 2^46 that the 32-bit one would wrap.
    EXPECT_EQ(FixedMul64(INT32_MAX, INT32_MAX), (int64_t(INT32_MAX) * INT32_MAX) >> 16);
}
