// The timed media of a show besides the face animation: background pictures
// that replace the background at given times, and sound clips that play over
// a span of time. The queue keeps its own clock in milliseconds, which its one
// current user advances.
//
// The UI thread adds and clears entries while the player thread pops
// pictures; one lock guards both queues and the open clip. Queues are not
// sorted: callers add entries in time order.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "ClipConverter.h"
#include "ProgramFolder.h"
#include "Riff.h"
#include "WaveFile.h"

struct QueuedImage {
    int32_t time;          // ms
    char path[kMaxPath];   // a JPEG picture
};

struct QueuedSoundClip {
    int32_t start;         // ms
    int32_t end;           // ms
    char path[kMaxPath];   // a RIFF WAVE file
    int32_t volume;        // handed back to the caller, who mixes with it
};

class MediaQueue {
public:
    // Longest piece of sound one call reads.
    static constexpr int32_t kMaxPieceMs = 10000;

    MediaQueue();
    virtual ~MediaQueue();

    MediaQueue(const MediaQueue&) = delete;
    MediaQueue& operator=(const MediaQueue&) = delete;

    // Empties the queues, sets the clock to 0, closes the open clip and
    // forgets the last picture handed out.
    void Reset();

    // Append an entry; 0 for a null path or one longer than 259 characters.
    int32_t AddImage(const char* path, int32_t time);
    // The clip plays from start to start + length ms (held at the largest
    // time rather than wrapping).
    int32_t AddSoundClip(const char* path, int32_t volume, int32_t start, int32_t length);

    // Empties both queues and closes the open clip.
    void ClearQueues();

    int32_t GetClock() const { return clock_.load(); }
    // The step may be negative: users set the clock by adding the difference.
    void AdvanceClock(int32_t step) { clock_.fetch_add(step); }

    // Takes the head picture when it is due. 1, with its path copied to
    // `path`, when it differs (ignoring ASCII case) from the path last handed
    // out; 0 otherwise, also when the head is not due or the queue is empty.
    // At most one picture a call.
    int32_t PopDueImage(char (&path)[kMaxPath]);

    // The next ms milliseconds (at most kMaxPieceMs) of the first due clip,
    // no further than its end, in the speech's format (16 kHz, one channel,
    // 16 bits) whatever the clip's own PCM format. A clip shorter than its
    // span loops; one first read after its start is entered at the phase its
    // start time gives. Clips whose end is not after the clock are dropped
    // unheard first. Returns 1, with `buffer` empty when no clip is due or
    // the head clip is unusable (it cannot be opened, has no data or a
    // format ClipConverter does not take: it is removed, so the clips behind
    // it still play). Returns 0, the head clip kept, when a seek, read or
    // allocation fails.
    int32_t ReadDueSound(int32_t ms, std::unique_ptr<int16_t[]>& buffer, uint32_t& size,
                         int32_t& volume);

    // Frees a buffer that ReadDueSound handed out; an empty one is ignored.
    static void FreeSoundBuffer(std::unique_ptr<int16_t[]>& buffer) { buffer.reset(); }

private:
    void CloseClip();
    // Removes the head clips whose span has passed.
    void DropEndedClips(int32_t clock);
    enum class OpenResult { kOpen, kUnplayable, kFailed };
    // Opens the clip's wave at the start of its data. kUnplayable when it
    // cannot be played: not openable, no data chunk, no whole frame of data
    // or a format the converter does not take; kFailed when memory for its
    // conversion is short.
    OpenResult OpenClip(const QueuedSoundClip& clip);
    // Moves the open clip to the phase the clock gives; false when the seek
    // fails or its converter cannot start.
    bool EnterClip(int32_t clock);
    // Moves `bytes` on from the start of the open clip's data; false when
    // the seek fails.
    bool SkipClipData(uint32_t bytes);
    // The converter's source: the open clip's next whole frames.
    int64_t ReadClipFrames(uint8_t* data, uint32_t frames);

    std::atomic<int32_t> clock_{0};
    QueuedImage currentImage_{};
    QueuedSoundClip currentClip_{};
    char lastImagePath_[kMaxPath] = "";

    std::mutex lock_;
    std::deque<QueuedImage> images_;
    std::deque<QueuedSoundClip> clips_;
    std::unique_ptr<RiffFile> clipFile_;
    std::unique_ptr<ClipConverter> clipConverter_;  // set while a clip is open
    // The last closed clip's, for the next clip of its format: a looping
    // clip reopens with every loop.
    std::unique_ptr<ClipConverter> spareConverter_;
    RiffChunk clipData_{};
    uint32_t clipBlock_ = 1;      // bytes of one frame of the open clip
    uint32_t clipRate_ = 1;       // its frames a second
    uint32_t clipRemaining_ = 0;  // data bytes still to read
};
