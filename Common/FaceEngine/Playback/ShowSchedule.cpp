#include "ShowSchedule.h"

#include <algorithm>
#include <cstdlib>

#include "ProgramFolder.h"

void PlayerEventSink::AddExpression(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) {
    m_scheduler.AddExpression(id, intensity, start, duration);
}
void PlayerEventSink::AddViseme(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) {
    m_scheduler.AddViseme(id, intensity, start, duration);
}
void PlayerEventSink::AddBlink(int32_t state, int32_t intensity, uint32_t start, uint32_t duration) {
    m_scheduler.AddBlink(state, intensity, start, duration);
}
void PlayerEventSink::AddHeadMotion(int32_t pitch, int32_t yaw, int32_t roll, uint32_t start,
                                    uint32_t duration) {
    m_scheduler.AddHeadMotion(pitch, yaw, roll, start, duration);
}
void PlayerEventSink::AddImage(const char* path, int32_t time) { m_media.AddImage(path, time); }
void PlayerEventSink::AddSoundClip(const char* path, int32_t volume, int32_t start, int32_t length) {
    m_media.AddSoundClip(path, volume, start, length);
}

namespace {

uint32_t Ms(int32_t samples) { return static_cast<uint32_t>(samples) >> 4; }

// A percentage's share of the scheduler's full intensity, 63. Worked out in
// 64 bits: a track's value may be any 32-bit number.
int64_t ShareOf63(int32_t percent) { return static_cast<int64_t>(percent) * 63 / 100; }

// The scheduler takes intensities of 0 to 63.
int32_t Intensity(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 63)); }

template <class Cue>
bool Overlaps(const Cue& cue, PlayRange range) {
    return Ms(cue.end) >= range.startMs && Ms(cue.start) <= range.endMs;
}

constexpr uint32_t kBlinkMs = 180;

}  // namespace

bool HasSelection(const ShowData& show) { return show.GetPlayRangeFrom() + 1 < show.GetPlayRangeTo(); }

PlayRange ShowPlayRange(const ShowData& show) {
    if (HasSelection(show)) {
        return {static_cast<uint32_t>(show.GetPlayRangeFrom()) / 16,
                static_cast<uint32_t>(show.GetPlayRangeTo()) / 16};
    }
    return {0, static_cast<uint32_t>(show.GetSampleCount()) / 16};
}

void QueueShowEvents(const ShowData& show, const ShowPackage& package, PlayRange range,
                     ShowEventSink& sink) {
    for (int32_t i = 0; i < show.GetExpressionCount(); ++i) {
        const ExpressionCue& cue = *show.GetExpression(i);
        if (!Overlaps(cue, range)) continue;
        sink.AddExpression(cue.expression, Intensity(ShareOf63(cue.intensity)), Ms(cue.start),
                           Ms(cue.duration));
    }
    // A viseme of 100 ms (1,600 samples) gets its value's share of 63; a
    // longer one more, up to 63, a shorter one less. A negative value gives
    // none; the length is read unsigned, so an end before the start counts
    // as very long.
    for (int32_t i = 0; i < show.GetVisemeCount(); ++i) {
        const VisemeCue& cue = *show.GetViseme(i);
        if (!Overlaps(cue, range)) continue;
        const int64_t scaled = ShareOf63(cue.value) * static_cast<uint32_t>(cue.duration) / 1600;
        sink.AddViseme(cue.viseme, Intensity(scaled), Ms(cue.start), Ms(cue.duration));
    }
    for (int32_t i = 0; i < show.GetHeadMotionCount(); ++i) {
        const HeadMotionCue& cue = *show.GetHeadMotion(i);
        if (!Overlaps(cue, range)) continue;
        sink.AddHeadMotion(cue.pitch, cue.yaw, cue.roll, Ms(cue.start), Ms(cue.duration));
    }
    // Blinks every 400 to 2,500 ms, each a close and an open of 180 ms that
    // end before the range does.
    uint32_t t = range.startMs;
    for (;;) {
        t += 400 + static_cast<uint32_t>((std::rand() & 63) * 2100) / 63;
        if (t + 2 * kBlinkMs >= range.endMs) break;
        sink.AddBlink(1, 63, t, kBlinkMs);
        sink.AddBlink(0, 63, t + kBlinkMs, kBlinkMs);
    }
    // A background whose picture is missing is queued with an empty path:
    // the player then clears the background.
    for (int32_t n = 0;; ++n) {
        const ActionCue* cue = show.FindBackgroundCue(n);
        if (!cue) break;
        const uint32_t start = Ms(cue->start);
        if (start < range.startMs || start > range.endMs) continue;
        char path[kMaxPath] = "";
        package.FindBackgroundPath(path, sizeof path, cue->payload.text);
        sink.AddImage(path, static_cast<int32_t>(start));
    }
    for (int32_t i = 0; i < show.GetSoundClipCount(); ++i) {
        const SoundClipCue& cue = *show.GetSoundClip(i);
        char path[kMaxPath] = "";
        if (!package.FindAudioClipPath(path, sizeof path, cue.name)) continue;
        sink.AddSoundClip(path, cue.volume, static_cast<int32_t>(Ms(cue.start)),
                          static_cast<int32_t>(Ms(cue.duration)));
    }
}

void QueueTestSequence(TestSequence test, ShowEventSink& sink) {
    switch (test) {
        case TestSequence::Speech:
            sink.AddViseme(10, 31, 100, 500);
            sink.AddViseme(0, 31, 600, 500);
            return;
        case TestSequence::Blink:
            sink.AddBlink(1, 63, 100, 500);
            sink.AddBlink(0, 63, 600, 500);
            return;
        case TestSequence::HeadMotion: {
            // Nod up, down, back; turn one way, the other, back.
            const int32_t motions[][4] = {{40, 0, 0, 100},  {-40, 0, 0, 600},  {0, 0, 0, 1100},
                                          {0, 40, 0, 1600}, {0, -40, 0, 2100}, {0, 0, 0, 2600}};
            for (const auto& m : motions) sink.AddHeadMotion(m[0], m[1], m[2], static_cast<uint32_t>(m[3]), 500);
            return;
        }
    }
}
