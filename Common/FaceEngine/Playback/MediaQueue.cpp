/*
 * Keeps timed pictures and sound clips in two queues and hands out what is due at the queue's
 * clock. ReadDueSound drops clips that have passed, opens the head clip if none is open, enters it
 * at the phase the clock gives and lets the converter pull frames through ReadClipFrames. A clip
 * whose data runs out is closed but stays at the head, so the next call reopens it and it loops
 * until its span is over. The private clip helpers take no lock: their callers hold lock_, which
 * is not recursive. The clock is atomic, so it can move without the lock.
 */
#include "MediaQueue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Copies a path into a record field; false for null or one that does not fit.
bool CopyPath(char (&field)[kMaxPath], const char* path) {
    if (path == nullptr) {
        return false;
    }
    // The scan stops at kMaxPath, so a longer path is refused rather than cut; the longest that
    // fits leaves one byte for the terminator.
    size_t length = strnlen(path, kMaxPath);
    if (length >= kMaxPath) {
        return false;
    }
    memcpy(field, path, length + 1);
    return true;
}

// Equal paths ignoring the case of ASCII letters only, whatever the locale.
bool SamePathIgnoringCase(const char* a, const char* b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    // At least one string has ended here. They are equal only if both have, so "a.jpg" does not
    // match "a.jpgx".
    return *a == *b;
}

// When memory runs out, push_back leaves the queue as it was and the caller gets 0.
template <typename Entry>
int32_t Append(std::mutex& lock, std::deque<Entry>& queue, const Entry& entry) {
    std::lock_guard<std::mutex> guard(lock);
    try {
        queue.push_back(entry);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

constexpr uint32_t kOutputSamplesPerMs = ClipConverter::kOutputRate / 1000;

}  // namespace

MediaQueue::MediaQueue() {
    Reset();
}

MediaQueue::~MediaQueue() = default;

void MediaQueue::Reset() {
    // ClearQueues takes lock_ itself, so it has to return before the guard below is taken; calling
    // it under that guard would deadlock.
    ClearQueues();
    clock_.store(0);
    std::lock_guard<std::mutex> guard(lock_);
    lastImagePath_[0] = '\0';
}

int32_t MediaQueue::AddImage(const char* path, int32_t time) {
    QueuedImage image{};
    image.time = time;
    if (!CopyPath(image.path, path)) {
        return 0;
    }
    return Append(lock_, images_, image);
}

int32_t MediaQueue::AddSoundClip(const char* path, int32_t volume, int32_t start,
                                 int32_t length) {
    QueuedSoundClip clip{};
    clip.start = start;
    // The sum is made in 64 bits: a start of 2,147,483,000 with a length of 1,000 is held at
    // 2,147,483,647. A length of 0 or less gives an end not after the start, and DropEndedClips
    // removes such a clip before it can play.
    clip.end = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(start) + length,
                            std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()));
    clip.volume = volume;
    if (!CopyPath(clip.path, path)) {
        return 0;
    }
    return Append(lock_, clips_, clip);
}

void MediaQueue::ClearQueues() {
    std::lock_guard<std::mutex> guard(lock_);
    images_.clear();
    clips_.clear();
    // The open clip belongs to the head entry just removed; left open, it would be read on in
    // place of the next clip added.
    CloseClip();
}

int32_t MediaQueue::PopDueImage(char (&path)[kMaxPath]) {
    std::lock_guard<std::mutex> guard(lock_);
    if (images_.empty() || clock_.load() < images_.front().time) {
        return 0;
    }
    currentImage_ = images_.front();
    // Removed before the comparison, so a repeated picture is used up without being handed out. An
    // empty path counts as a repeat until some picture has been handed out, since the last path
    // starts empty.
    images_.pop_front();
    if (SamePathIgnoringCase(currentImage_.path, lastImagePath_)) {
        return 0;
    }
    memcpy(lastImagePath_, currentImage_.path, sizeof lastImagePath_);
    memcpy(path, currentImage_.path, sizeof path);
    return 1;
}

void MediaQueue::CloseClip() {
    clipFile_.reset();
    // With no clip open there is nothing to keep, and moving a null pointer would throw away the
    // spare.
    if (clipConverter_) {
        spareConverter_ = std::move(clipConverter_);
    }
    clipData_ = RiffChunk{};
    clipRemaining_ = 0;
}

void MediaQueue::DropEndedClips(int32_t clock) {
    // The end is exclusive: a clip ending at 1,000 is dropped when the clock reads 1,000. The head
    // left afterwards ends after the clock, which ReadDueSound needs for a positive span.
    while (!clips_.empty() && clips_.front().end <= clock) {
        CloseClip();  // an open clip is always the head
        clips_.pop_front();
    }
}

MediaQueue::OpenResult MediaQueue::OpenClip(const QueuedSoundClip& clip) {
    std::unique_ptr<RiffFile> file;
    std::unique_ptr<WaveFormat> format;
    RiffChunk riffChunk;
    RiffChunk dataChunk;
    // The order matters: `format` and `file` are only used once the open has succeeded. Everything
    // stays in locals until the last check has passed, so a failure leaves no half-open clip in
    // the members.
    if (WaveOpenForRead(clip.path, file, format, riffChunk) != 0 ||
        WaveSeekToData(*file, dataChunk, riffChunk) != 0 || !ClipConverter::Accepts(*format) ||
        dataChunk.size < ClipConverter::FrameBytes(*format)) {
        return OpenResult::kUnplayable;
    }
    // The frame follows from the channels and sample width, whatever the
    // header's block alignment says.
    const uint32_t block = ClipConverter::FrameBytes(*format);
    std::unique_ptr<ClipConverter> converter;
    if (spareConverter_ && spareConverter_->IsReady() && spareConverter_->Converts(*format)) {
        converter = std::move(spareConverter_);
    } else {
        spareConverter_.reset();
        converter.reset(new (std::nothrow) ClipConverter(*format));
        if (!converter || !converter->IsReady()) {
            return OpenResult::kFailed;
        }
    }
    clipFile_ = std::move(file);
    clipConverter_ = std::move(converter);
    clipData_ = dataChunk;
    clipBlock_ = block;
    clipRate_ = format->samplesPerSec;
    // Whole frames only: 1,003 bytes of 4-byte frames leave 1,000 to read.
    clipRemaining_ = dataChunk.size - dataChunk.size % clipBlock_;
    return OpenResult::kOpen;
}

bool MediaQueue::EnterClip(int32_t clock) {
    // The phase its start gives, so a short clip loops through its span. A
    // clip under 1 ms starts at 0.
    const uint64_t lengthMs = uint64_t{clipRemaining_ / clipBlock_} * 1000 / clipRate_;
    uint64_t offsetMs = 0;
    if (lengthMs > 0) {
        // A 1,000 ms clip that starts at 2,000 and is entered at 4,300 begins 300 ms in, at output
        // sample 4,800. The caller has checked that the clock is not before the start, so the
        // difference is not negative.
        offsetMs = static_cast<uint64_t>(static_cast<int64_t>(clock) - currentClip_.start) % lengthMs;
    }
    // offsetMs < lengthMs, so the skip stays within the data.
    const uint64_t skip =
        clipConverter_->Start(clipRemaining_ / clipBlock_, offsetMs * kOutputSamplesPerMs);
    // Start returns frame 0 when it fails, so IsReady is asked before the skip is trusted.
    return clipConverter_->IsReady() && SkipClipData(static_cast<uint32_t>(skip * clipBlock_));
}

int64_t MediaQueue::ReadClipFrames(uint8_t* data, uint32_t frames) {
    // Once the data is used up this comes to 0 bytes, and the 0 frames returned tell the converter
    // that the clip has ended.
    const uint32_t bytes = std::min(frames, clipRemaining_ / clipBlock_) * clipBlock_;
    uint32_t read = 0;
    if (WaveReadData(*clipFile_, bytes, data, clipData_, read) != 0) {
        return -1;
    }
    clipRemaining_ -= read;
    return read / clipBlock_;
}

bool MediaQueue::SkipClipData(uint32_t bytes) {
    if (bytes == 0) {
        return true;
    }
    // The offset counts from the start of the data, so this holds only before any frame has been
    // read. Both byte counts below shrink by the same amount to match the new file position.
    if (clipFile_->Seek(static_cast<int64_t>(clipData_.dataOffset) + bytes, SEEK_SET) < 0) {
        return false;
    }
    clipData_.size -= bytes;
    clipRemaining_ -= bytes;
    return true;
}

int32_t MediaQueue::ReadDueSound(int32_t ms, std::unique_ptr<int16_t[]>& buffer, uint32_t& size,
                                 int32_t& volume) {
    buffer.reset();
    size = 0;
    volume = 0;
    std::lock_guard<std::mutex> guard(lock_);
    // Read once, so that dropping, entering and the span all use the same time even if the clock
    // moves meanwhile.
    const int32_t clock = clock_.load();
    DropEndedClips(clock);
    if (clips_.empty() || clock < clips_.front().start) {
        return 1;
    }
    // A clip already open is read on from where the last call stopped; the clock sets the phase
    // only when a clip is opened.
    if (!clipConverter_) {
        currentClip_ = clips_.front();
        const OpenResult opened = OpenClip(currentClip_);
        if (opened == OpenResult::kUnplayable) {
            // Dropped, so the show plays on with the clips behind it.
            clips_.pop_front();
            return 1;
        }
        if (opened == OpenResult::kFailed || !EnterClip(clock)) {
            CloseClip();
            return 0;
        }
    }

    // No further than the clip's end, which lies after the clock.
    const int64_t spanMs = std::min<int64_t>(std::clamp(ms, 0, kMaxPieceMs),
                                             int64_t{currentClip_.end} - clock);
    // With the clock at 4,950 and an end of 5,000, a request for 100 ms gives 50 ms, or 800
    // samples. A negative request gives 0.
    const auto samples = static_cast<uint32_t>(spanMs * kOutputSamplesPerMs);
    std::unique_ptr<int16_t[]> piece(new (std::nothrow) int16_t[samples + 1ull]());
    const int64_t converted =
        piece ? clipConverter_->Convert(samples, piece.get(),
                                        [this](uint8_t* data, uint32_t frames) {
                                            return ReadClipFrames(data, frames);
                                        })
              : -1;
    if (converted < 0) {
        CloseClip();
        return 0;
    }
    buffer = std::move(piece);
    // In bytes, two for each sample; it may cover less than the time asked for when the clip's
    // data ends first.
    size = static_cast<uint32_t>(converted) * 2;
    volume = currentClip_.volume;
    if (clipConverter_->Ended()) {
        CloseClip();  // reopened by the next call, at the phase its clock gives
    }
    return 1;
}
