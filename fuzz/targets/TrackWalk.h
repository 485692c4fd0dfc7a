// What playback does with a track it has read: every text of a cue must end
// within its field, and the first cues go into a FAP scheduler that is then
// run over a few frames.
#pragma once

#include <cstdint>
#include <cstring>

#include "FapScheduler.h"
#include "FuzzSupport.h"
#include "ShowData.h"
#include "TrackReaders.h"

// A reader of one track, as TrackReaders.h declares them.
using TrackReader = int32_t (*)(const char* path, ShowData& show);

// Taking the array by reference lets N be deduced as the field's full size; a plain pointer would
// not compile. The search stops after N bytes, so a missing terminator is reported without reading
// beyond the field. In a field of 4, "abc" passes and four letters with no terminator fail.
template <size_t N>
void CheckText(const char (&field)[N]) {
    if (memchr(field, '\0', N) == nullptr) {
        FuzzFinding("a cue text is not terminated within its field");
    }
}

inline void CheckCueTexts(const ShowData& show) {
    for (int32_t i = 0; i < show.GetVisemeCount(); ++i) {
        CheckText(show.GetViseme(i)->name);
    }
    for (int32_t i = 0; i < show.GetExpressionCount(); ++i) {
        CheckText(show.GetExpression(i)->name);
    }
    for (int32_t i = 0; i < show.GetActionCount(); ++i) {
        const ActionCue* cue = show.GetActionCue(i);
        // The type decides which payload member is read: two texts for ACTION_VALUE_TEXTS, a
        // single one for every other type.
        if (cue->type == ACTION_VALUE_TEXTS) {
            CheckText(cue->payload.valueTexts.textA);
            CheckText(cue->payload.valueTexts.textB);
        } else {
            CheckText(cue->payload.text);
        }
    }
    for (int32_t i = 0; i < show.GetBackgroundCueCount(); ++i) {
        if (show.FindBackgroundCue(i) == nullptr) {
            FuzzFinding("a counted background cue cannot be found");
        }
    }
    for (int32_t i = 0; i < show.GetSoundClipCount(); ++i) {
        CheckText(show.GetSoundClip(i)->name);
    }
}

// Samples of the 16 kHz speech to scheduler milliseconds.
inline uint32_t CueMs(int32_t samples) {
    // 16 samples make one millisecond, and the remainder is dropped: 16000 gives 1000, 15 gives 0.
    // The cast comes before the division, so a negative count turns into a large time: -16 gives
    // 268435455.
    return static_cast<uint32_t>(samples) / 16;
}

inline void ScheduleCues(const ShowData& show) {
    // The cap applies to each of the three lists separately, so at most 192 cues are scheduled
    // however many the track holds.
    constexpr int32_t kMaxCues = 64;
    FapScheduler scheduler(kBuiltInFapTables);
    for (int32_t i = 0; i < show.GetVisemeCount() && i < kMaxCues; ++i) {
        const VisemeCue* cue = show.GetViseme(i);
        scheduler.AddViseme(cue->viseme, cue->value, CueMs(cue->start), CueMs(cue->duration));
    }
    for (int32_t i = 0; i < show.GetExpressionCount() && i < kMaxCues; ++i) {
        const ExpressionCue* cue = show.GetExpression(i);
        scheduler.AddExpression(cue->expression, cue->intensity, CueMs(cue->start),
                                CueMs(cue->duration));
    }
    for (int32_t i = 0; i < show.GetHeadMotionCount() && i < kMaxCues; ++i) {
        const HeadMotionCue* cue = show.GetHeadMotion(i);
        scheduler.AddHeadMotion(cue->pitch, cue->yaw, cue->roll, CueMs(cue->start),
                                CueMs(cue->duration));
    }
    FapFrame frame;
    // Evaluates at most 8 frames, 40 ms apart, and stops early once Evaluate returns 0.
    for (int step = 0; step < 8 && scheduler.Evaluate(frame) != 0; ++step) {
        scheduler.AdvanceClock(40);
    }
}

inline void FuzzTrack(const uint8_t* data, size_t size, TrackReader reader) {
    std::string path = FuzzInputFile(data, size, "input.trk");
    ShowData show;
    // Texts are checked before scheduling, and a track the reader does not accept with 1 is left
    // alone.
    if (reader(path.c_str(), show) == 1) {
        CheckCueTexts(show);
        ScheduleCues(show);
    }
}
