// Integer conversions and 16.16 fixed-point arithmetic of the renderer.
//
// Every float-to-integer conversion of the renderer goes through
// TruncToInt32 so that none is undefined: it truncates toward zero like the
// processor's conversion instruction, and a value out of the 32-bit range or
// not a number gives 0x80000000, as that instruction does.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

constexpr int32_t kIntegerIndefinite = INT32_MIN;  // 0x80000000
constexpr int32_t kFixedOne = 65536;               // 1.0 in 16.16
constexpr double kDepthScale = 1000000000.0;       // depth value = kDepthScale / depth

constexpr int32_t TruncToInt32(double v) {
    if (!std::is_constant_evaluated()) {
        // The instruction itself: the same integers, without the range tests.
        return _mm_cvttsd_si32(_mm_set_sd(v));
    }
    if (v > -2147483649.0 && v < 2147483648.0) {
        return static_cast<int32_t>(v);
    }
    return kIntegerIndefinite;
}

// The 64-bit product of two 16.16 numbers shifted back to 16.16 (arithmetic
// shift, so negative products round toward minus infinity).
constexpr int64_t FixedMul64(int64_t a, int64_t b) {
    return (a * b) >> 16;
}

// FixedMul64 taken to 32 bits, wrapping as the 32-bit register would.
constexpr int32_t FixedMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(FixedMul64(a, b));
}

constexpr int32_t ClampToInt32(int64_t v) {
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

// A depth value q = kDepthScale / depth, truncated and clamped to the
// 32-bit range so that no depth, however near, overflows.
constexpr int32_t SaturateDepthValue(double q) {
    if (q >= 2147483647.0) {
        return INT32_MAX;
    }
    if (q <= -2147483647.0) {
        return -INT32_MAX;
    }
    return TruncToInt32(q);
}

// The z-buffer value of an eye-space depth: kDepthScale / depth truncated,
// larger is nearer. A depth nearer than about 0.4657 (or zero) gives
// INT32_MAX rather than an overflow.
constexpr int32_t DepthValue(double depth) {
    if (depth == 0.0) {
        return INT32_MAX;
    }
    return SaturateDepthValue(kDepthScale / depth);
}

// The trunc(a / b) of integer quantities too wide for 32 bits; b is not 0.
constexpr int32_t DivideToInt32(int64_t a, int64_t b) {
    return ClampToInt32(a / b);
}
