// The feature types of Feature.Feature: their calculators' wiring through
// the work buffers, their processing priority and the types they need.
#pragma once

// Describes each feature type as a row of data, so that the chain of calculators follows from
// buffer numbers instead of code. One row's output is another's input: MFCC ends in buffer 8,
// DMFCC turns 8 into 9, and DDMFCC turns 9 into 10. The enum values index kFeatureTypes, so both
// must keep the same order.
enum FeatureType {
    FT_NONE = -1,
    FT_MFCC = 0,
    FT_DMFCC,
    FT_DDMFCC,
    FT_PITCH,
    FT_DPITCH,
    FT_DDPITCH,
    FT_GAIN,
    FT_DGAIN,
    FT_DDGAIN,
    FT_STE,
    FT_DSTE,
    FT_DDSTE,
    FT_RASTA,
    FT_USER_DEFINED,
    FT_COUNT
};

// Work buffer ids.
enum BufferId {
    // The table below writes buffer ids as plain numbers, so renumbering one here does not move
    // the wiring.
    BUF_NONE = -1,
    BUF_RAW_SAMPLES = 1,
    PREPROCESS_DATA = 2,
    SPECTRUM_DATA = 3,
    IFFT_DATA = 5,
    MFCC_CEPSTRUM_DATA = 6,
    BUF_MFCC_COMPENSATED = 7,
    BUF_PITCH_RAW = 11,
};

enum class Calculator { kNone, kMfccMean, kSmoothedPitch, kDelta, kUnsupported };

struct FeatureTypeInfo {
    const char* name;
    Calculator calculator;
    int stage1In, stage1Out;
    int stage2In, stage2Out;
    int copyFrom, copyOffset;
    int output;
    // Must be higher than that of the types whose buffers this one reads, or their data would not
    // be valid yet.
    int priority;
    // Lists the whole chain, not just the direct source, because CheckSettings follows it one
    // level deep: DDGAIN names MFCC, GAIN and DGAIN.
    FeatureType needs[3];
    FeatureType source;  // what a delta is taken of, or what the copy comes from
};

inline constexpr FeatureType kNo = FT_NONE;

// A row left out at the end would compile and be filled with zeros, so a new enum value needs its
// row here.
inline constexpr FeatureTypeInfo kFeatureTypes[FT_COUNT] = {
    {"MFCC", Calculator::kMfccMean, 3, 6, 6, 7, 7, 1, 8, 1, {kNo, kNo, kNo}, kNo},
    {"DMFCC", Calculator::kDelta, 8, 9, -1, -1, -1, 0, 9, 2, {FT_MFCC, kNo, kNo}, FT_MFCC},
    {"DDMFCC", Calculator::kDelta, 9, 10, -1, -1, -1, 0, 10, 3, {FT_MFCC, FT_DMFCC, kNo}, FT_DMFCC},
    {"PITCH", Calculator::kSmoothedPitch, 5, 11, 11, 12, -1, 0, 12, 4, {kNo, kNo, kNo}, kNo},
    {"DPITCH", Calculator::kDelta, 12, 13, -1, -1, -1, 0, 13, 5, {FT_PITCH, kNo, kNo}, FT_PITCH},
    {"DDPITCH", Calculator::kDelta, 13, 14, -1, -1, -1, 0, 14, 6, {FT_PITCH, FT_DPITCH, kNo}, FT_DPITCH},
    {"GAIN", Calculator::kNone, -1, -1, -1, -1, 7, 0, 15, 7, {FT_MFCC, kNo, kNo}, FT_MFCC},
    {"DGAIN", Calculator::kDelta, 15, 16, -1, -1, -1, 0, 16, 8, {FT_MFCC, FT_GAIN, kNo}, FT_GAIN},
    {"DDGAIN", Calculator::kDelta, 16, 17, -1, -1, -1, 0, 17, 9, {FT_MFCC, FT_GAIN, FT_DGAIN}, FT_DGAIN},
    {"STE", Calculator::kNone, -1, -1, -1, -1, 11, 1, 18, 10, {FT_PITCH, kNo, kNo}, FT_PITCH},
    {"DSTE", Calculator::kDelta, 18, 19, -1, -1, -1, 0, 19, 11, {FT_PITCH, FT_STE, kNo}, FT_STE},
    {"DDSTE", Calculator::kDelta, 19, 20, -1, -1, -1, 0, 20, 12, {FT_PITCH, FT_STE, FT_DSTE}, FT_DSTE},
    {"RASTA", Calculator::kUnsupported, -1, -1, -1, -1, -1, 0, -1, 0, {kNo, kNo, kNo}, kNo},
    {"USER_DEFINED", Calculator::kUnsupported, -1, -1, -1, -1, -1, 0, -1, 0, {kNo, kNo, kNo}, kNo},
};

// The range test comes first because FT_NONE and FT_COUNT have no row.
inline bool IsDelta(FeatureType t) {
    return t >= 0 && t < FT_COUNT && kFeatureTypes[t].calculator == Calculator::kDelta;
}
