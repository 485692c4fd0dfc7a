// Exact divisions by the lengths of frame rows (1 to kMaxFrameSide + 1)
// without a divide instruction, from tables made at compile time. One copy
// of each table serves the three rasterizer builds.
#pragma once

#include <cstdint>

#include "RasterizerBuild.h"

constexpr int32_t kMaxRowDivisor = kMaxFrameSide + 1;

// 2^32 / (len << 16), that is 65536 / len, per run length.
struct RunReciprocalTable {
    int32_t value[kMaxRowDivisor + 1];
};

constexpr RunReciprocalTable MakeRunReciprocals() {
    RunReciprocalTable r{};
    for (int32_t len = 1; len <= kMaxRowDivisor; ++len) {
        r.value[len] = int32_t((int64_t(1) << 32) / (int64_t(len) << 16));
    }
    return r;
}

inline constexpr RunReciprocalTable kRunReciprocals = MakeRunReciprocals();

// m = ceil(2^46 / d): m d - 2^46 is below d <= 2^14 = 2^(46 - 32), so
// floor(n m / 2^46) = floor(n / d) for every n below 2^32.
constexpr int kQuotientShift = 46;

struct QuotientTable {
    uint64_t value[kMaxRowDivisor + 1];
};

constexpr QuotientTable MakeQuotientTable() {
    QuotientTable q{};
    for (uint64_t d = 1; d <= uint64_t(kMaxRowDivisor); ++d) {
        q.value[d] = ((uint64_t(1) << kQuotientShift) + d - 1) / d;
    }
    return q;
}

inline constexpr QuotientTable kQuotients = MakeQuotientTable();

// trunc(n / d) for |n| < 2^32 and 1 <= d <= kMaxRowDivisor.
inline int64_t TruncDivideByRowLength(int64_t n, int32_t d) {
    const uint64_t magnitude = n < 0 ? uint64_t(-n) : uint64_t(n);
    const uint64_t q = uint64_t((static_cast<unsigned __int128>(magnitude) * kQuotients.value[d]) >>
                                kQuotientShift);
    return n < 0 ? -int64_t(q) : int64_t(q);
}
