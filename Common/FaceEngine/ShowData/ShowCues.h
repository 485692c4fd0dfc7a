// The cue records of a loaded show, as playback and the editors use them.
// Times are int32 sample positions of the 16 kHz speech (16 samples a
// millisecond); every cue starts with start, end and duration = end - start.
// The sizes and offsets are those of the records the show tools exchange.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kCueNameSize = 16;          // viseme and expression names
inline constexpr size_t kActionTextASize = 16;      // type 0, first text
inline constexpr size_t kActionTextBSize = 512;     // type 0, second text
inline constexpr size_t kActionPayloadSize = 532;   // type 1 and 2 texts
inline constexpr size_t kSoundClipNameSize = 256;

// Action cue types. Only background changes are acted on; the others are kept.
inline constexpr int32_t ACTION_VALUE_TEXTS = 0;
inline constexpr int32_t ACTION_BACKGROUND = 1;
inline constexpr int32_t ACTION_TEXT = 2;

struct VisemeCue {
    int32_t start;
    int32_t end;
    int32_t duration;
    uint8_t unused0[22];
    uint16_t viseme;  // 0-14
    uint8_t unused1[20];
    char name[kCueNameSize];  // VisemeShortName of the id
    int32_t value;            // strength in percent
};
static_assert(sizeof(VisemeCue) == 76);
static_assert(offsetof(VisemeCue, viseme) == 34);
static_assert(offsetof(VisemeCue, name) == 56);
static_assert(offsetof(VisemeCue, value) == 72);

struct ExpressionCue {
    int32_t start;
    int32_t end;
    int32_t duration;
    int32_t expression;       // 0-6
    char name[kCueNameSize];  // ExpressionDisplayName of the id
    int32_t intensity;        // percent 0-100
};
static_assert(sizeof(ExpressionCue) == 36);
static_assert(offsetof(ExpressionCue, name) == 16);
static_assert(offsetof(ExpressionCue, intensity) == 32);

struct HeadMotionCue {
    int32_t start;
    int32_t end;
    int32_t duration;
    int32_t pitch;  // stored as signed 16-bit values
    int32_t yaw;
    int32_t roll;
    uint8_t unused[16];
};
static_assert(sizeof(HeadMotionCue) == 40);
static_assert(offsetof(HeadMotionCue, roll) == 20);

// Type 0: a value and two texts.
struct ActionValueTexts {
    int32_t value;
    char textA[kActionTextASize];
    char textB[kActionTextBSize];
};
static_assert(sizeof(ActionValueTexts) == kActionPayloadSize);

union ActionPayload {
    ActionValueTexts valueTexts;    // type 0
    char text[kActionPayloadSize];  // type 1: the background's display name; type 2
};

struct ActionCue {
    int32_t start;
    int32_t end;
    int32_t duration;
    int32_t type;
    ActionPayload payload;
};
static_assert(sizeof(ActionCue) == 548);
static_assert(offsetof(ActionCue, payload) == 16);
static_assert(offsetof(ActionCue, payload.valueTexts.textA) == 20);
static_assert(offsetof(ActionCue, payload.valueTexts.textB) == 36);

struct SoundClipCue {
    int32_t start;
    int32_t end;
    int32_t duration;
    int32_t value;                   // kept, not used
    char name[kSoundClipNameSize];   // display name of one of the pack's audio clips
    int32_t volume;                  // mixing percentage
};
static_assert(sizeof(SoundClipCue) == 276);
static_assert(offsetof(SoundClipCue, name) == 16);
static_assert(offsetof(SoundClipCue, volume) == 272);
