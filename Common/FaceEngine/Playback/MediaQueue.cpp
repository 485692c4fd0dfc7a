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
    return *a == *b;
}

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

// Clips are read and skipped in whole sample blocks.
uint32_t BlockBytes(const WaveFormat& format) {
    return std::max<uint32_t>(format.blockAlign, 1);
}

uint64_t WholeBlocks(uint64_t bytes, uint32_t block) {
    return bytes - bytes % block;
}

}  // namespace

MediaQueue::MediaQueue() {
    Reset();
}

MediaQueue::~MediaQueue() = default;

void MediaQueue::Reset() {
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
    CloseClip();
}

int32_t MediaQueue::PopDueImage(char (&path)[kMaxPath]) {
    std::lock_guard<std::mutex> guard(lock_);
    if (images_.empty() || clock_.load() < images_.front().time) {
        return 0;
    }
    currentImage_ = images_.front();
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
    clipFormat_.reset();
    clipData_ = RiffChunk{};
    clipRemaining_ = 0;
}

bool MediaQueue::OpenClip(const QueuedSoundClip& clip) {
    std::unique_ptr<RiffFile> file;
    std::unique_ptr<WaveFormat> format;
    RiffChunk riffChunk;
    RiffChunk dataChunk;
    if (WaveOpenForRead(clip.path, file, format, riffChunk) != 0 ||
        WaveSeekToData(*file, dataChunk, riffChunk) != 0 || format->avgBytesPerSec == 0) {
        return false;
    }
    uint32_t block = BlockBytes(*format);
    uint32_t usable = static_cast<uint32_t>(WholeBlocks(dataChunk.size, block));
    if (usable == 0) {
        return false;
    }
    clipFile_ = std::move(file);
    clipFormat_ = std::move(format);
    clipData_ = dataChunk;
    clipRemaining_ = usable;
    return true;
}

bool MediaQueue::SkipClipData(uint32_t bytes) {
    if (bytes == 0) {
        return true;
    }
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
    const int32_t clock = clock_.load();
    if (clips_.empty() || clock < clips_.front().start) {
        return 1;
    }
    if (clipRemaining_ == 0) {
        currentClip_ = clips_.front();
        if (!OpenClip(currentClip_)) {
            // Unplayable: drop it, so the show plays on with the clips behind it.
            CloseClip();
            clips_.pop_front();
            return 1;
        }
        if (clock < currentClip_.end) {
            // Entered part way: the phase its start gives, so a short clip
            // loops through its span. A clip under 1 ms starts at 0.
            uint64_t rate = clipFormat_->avgBytesPerSec;
            uint64_t lengthMs = static_cast<uint64_t>(clipData_.size) * 1000 / rate;
            if (lengthMs > 0) {
                uint64_t offsetMs =
                    static_cast<uint64_t>(static_cast<int64_t>(clock) - currentClip_.start) %
                    lengthMs;
                // offsetMs < lengthMs, so the skip stays below the data size.
                uint64_t skip = WholeBlocks(offsetMs * rate / 1000, BlockBytes(*clipFormat_));
                if (!SkipClipData(static_cast<uint32_t>(skip))) {
                    CloseClip();
                    return 0;
                }
            }
        }
    }

    uint64_t wanted = static_cast<uint64_t>(std::max(ms, 0)) * clipFormat_->avgBytesPerSec / 1000;
    uint32_t bytes = static_cast<uint32_t>(
        std::min<uint64_t>(WholeBlocks(wanted, BlockBytes(*clipFormat_)), clipRemaining_));
    std::unique_ptr<int16_t[]> piece(new (std::nothrow) int16_t[(bytes + 1ull) / 2]());
    uint32_t read = 0;
    if (!piece ||
        WaveReadData(*clipFile_, bytes, reinterpret_cast<uint8_t*>(piece.get()), clipData_,
                     read) != 0) {
        CloseClip();
        return 0;
    }
    clipRemaining_ -= std::min(read, clipRemaining_);
    buffer = std::move(piece);
    size = read;
    volume = currentClip_.volume;

    bool ended = currentClip_.end < clock;
    if (clipRemaining_ == 0 || ended) {
        CloseClip();
        if (ended) {
            clips_.pop_front();
        }
    }
    return 1;
}
