/*
 * Mixes two sample buffers in one pass over three stretches: where both have samples, where only
 * the longer has, and silence up to the requested length. The result is built in a local buffer
 * and handed over only when complete.
 */
#include "PcmMix.h"

#include <algorithm>
#include <new>

int32_t MixPcm16(const int16_t* first, size_t firstBytes, const int16_t* second, size_t secondBytes,
                 uint32_t milliseconds, std::unique_ptr<int16_t[]>& out, size_t& outBytes,
                 int32_t percent) {
    out.reset();
    outBytes = 0;
    // Widened first, because the product would overflow 32 bits from 268436 ms on. 500 ms give
    // 8000 samples.
    uint64_t n = static_cast<uint64_t>(milliseconds) * 16000 / 1000;
    if (n > kMaxMixSamples) {
        return 0;
    }
    // At least one element, so a length of 0 still yields a non-null buffer.
    std::unique_ptr<int16_t[]> mixed(new (std::nothrow) int16_t[std::max<uint64_t>(n, 1)]);
    if (!mixed) {
        return 0;
    }
    percent = std::clamp(percent, 0, 100);
    const int64_t firstWeight = 50;
    const int64_t secondWeight = percent / 2;
    uint64_t firstCount = first != nullptr ? firstBytes / 2 : 0;
    uint64_t secondCount = second != nullptr ? secondBytes / 2 : 0;
    uint64_t shorter = std::min(firstCount, secondCount);
    uint64_t longer = std::max(firstCount, secondCount);
    const int16_t* rest = firstCount >= secondCount ? first : second;
    int64_t restWeight = firstCount >= secondCount ? firstWeight : secondWeight;

    uint64_t i = 0;
    for (uint64_t end = std::min(n, shorter); i < end; ++i) {
        // The weights add up to at most 100, so the result fits 16 bits. With percent 75 the
        // second weight is 37: samples 1000 and -500 give (50000 - 18500) / 100 = 315.
        mixed[i] = static_cast<int16_t>((firstWeight * first[i] + secondWeight * second[i]) / 100);
    }
    for (uint64_t end = std::min(n, longer); i < end; ++i) {
        mixed[i] = static_cast<int16_t>(restWeight * rest[i] / 100);
    }
    for (; i < n; ++i) {
        mixed[i] = 0;
    }
    out = std::move(mixed);
    outBytes = static_cast<size_t>(n * 2);
    return 1;
}
