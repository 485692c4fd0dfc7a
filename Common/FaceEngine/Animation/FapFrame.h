// One frame of MPEG-4 facial animation parameters.
//
// Entry n holds FAP n+1. FAP 1 (viseme) and FAP 2 (expression) are packed
// blends of two table rows: select1 << 24 | select2 << 16 | intensity1 << 8 |
// intensity2, the ids of the current and the next event and their weights
// 0-63. In a frame made by the scheduler, entries 2-67 already hold the
// weighted table rows, so a reader needs no tables.
#pragma once

#include <array>
#include <cstdint>

constexpr int kFapCount = 68;
constexpr int32_t kFapFullIntensity = 63;

using FapFrame = std::array<int32_t, kFapCount>;

// Entry indices of the two packed FAPs.
constexpr int kFapVisemeEntry = 0;
constexpr int kFapExpressionEntry = 1;

struct FapBlend {
    int32_t select1;
    int32_t select2;
    int32_t intensity1;
    int32_t intensity2;
};

// Which FAPs a stream frame carries: bit (i mod 8) of byte (i div 8) set
// means FAP i+1 (entry i) is present; bits 68-71 are unused.
struct FapMask {
    uint8_t bytes[9];

    bool IsPresent(int entry) const {
        return entry >= 0 && entry < kFapCount && ((bytes[entry / 8] >> (entry % 8)) & 1) != 0;
    }
};
static_assert(sizeof(FapMask) == 9);

// Each field is taken as one byte; callers keep intensities within 0-63.
constexpr int32_t PackFapBlend(int32_t select1, int32_t select2, int32_t intensity1,
                               int32_t intensity2) {
    uint32_t packed = (static_cast<uint32_t>(select1) & 0xFF) << 24 |
                      (static_cast<uint32_t>(select2) & 0xFF) << 16 |
                      (static_cast<uint32_t>(intensity1) & 0xFF) << 8 |
                      (static_cast<uint32_t>(intensity2) & 0xFF);
    return static_cast<int32_t>(packed);
}

constexpr FapBlend UnpackFapBlend(int32_t packed) {
    uint32_t bits = static_cast<uint32_t>(packed);
    return FapBlend{static_cast<int32_t>(bits >> 24), static_cast<int32_t>((bits >> 16) & 0xFF),
                    static_cast<int32_t>((bits >> 8) & 0xFF), static_cast<int32_t>(bits & 0xFF)};
}
