// Turning the tracks of a show into the timed events of a head player:
// expressions, visemes and head motions for its scheduler, random eye
// blinks, background pictures and sound clips for its media queue. Track
// times are sample positions of the 16 kHz speech; events are in ms
// (samples / 16).
#pragma once
#include <cstdint>

#include "FapScheduler.h"
#include "MediaQueue.h"
#include "ShowData.h"
#include "ShowPackage.h"

// Where the events of a show go; the player's scheduler and queue in use.
class ShowEventSink {
public:
    virtual ~ShowEventSink() = default;
    virtual void AddExpression(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) = 0;
    virtual void AddViseme(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) = 0;
    virtual void AddBlink(int32_t state, int32_t intensity, uint32_t start, uint32_t duration) = 0;
    virtual void AddHeadMotion(int32_t pitch, int32_t yaw, int32_t roll, uint32_t start,
                               uint32_t duration) = 0;
    virtual void AddImage(const char* path, int32_t time) = 0;
    virtual void AddSoundClip(const char* path, int32_t volume, int32_t start, int32_t length) = 0;
};

class PlayerEventSink : public ShowEventSink {
public:
    PlayerEventSink(FapScheduler& scheduler, MediaQueue& media) : m_scheduler(scheduler), m_media(media) {}
    void AddExpression(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) override;
    void AddViseme(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) override;
    void AddBlink(int32_t state, int32_t intensity, uint32_t start, uint32_t duration) override;
    void AddHeadMotion(int32_t pitch, int32_t yaw, int32_t roll, uint32_t start,
                       uint32_t duration) override;
    void AddImage(const char* path, int32_t time) override;
    void AddSoundClip(const char* path, int32_t volume, int32_t start, int32_t length) override;

private:
    FapScheduler& m_scheduler;
    MediaQueue& m_media;
};

struct PlayRange {
    uint32_t startMs;
    uint32_t endMs;
    // A range that ends where it starts (or before) has nothing to play.
    bool IsEmpty() const { return endMs <= startMs; }
};

// A selection exists when its start + 1 < its end.
bool HasSelection(const ShowData& show);
// The selection, or the whole speech, in ms.
PlayRange ShowPlayRange(const ShowData& show);

// The show's events for `range`: the cues that overlap it, blinks within it
// from the C library's generator (never seeded), background pictures that
// start within it, and every sound clip the package holds, whatever its time.
void QueueShowEvents(const ShowData& show, const ShowPackage& package, PlayRange range,
                     ShowEventSink& sink);

// The built-in sequences of the three test buttons.
enum class TestSequence { Speech, Blink, HeadMotion };
void QueueTestSequence(TestSequence test, ShowEventSink& sink);
