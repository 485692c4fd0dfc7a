// Mixing two 16-bit mono PCM buffers at 16,000 samples per second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Longest mix: the output's byte count must fit in 32 bits.
inline constexpr uint64_t kMaxMixSamples = 0x7FFFFFFFu;

// Mixes `first` (weight 50) and `second` (weight percent / 2, percent clamped
// to 0-100) into a new buffer of milliseconds * 16 samples: each output sample
// is the weighted sum / 100, cut toward zero; past the shorter buffer the
// longer one alone, past both 0. Returns 1, or 0 when the buffer cannot be
// had (then `out` is empty and outBytes 0).
int32_t MixPcm16(const int16_t* first, size_t firstBytes, const int16_t* second, size_t secondBytes,
                 uint32_t milliseconds, std::unique_ptr<int16_t[]>& out, size_t& outBytes,
                 int32_t percent);
