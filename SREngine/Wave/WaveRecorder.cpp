/*
 * Records from a capture device into a temporary wave, or fills that wave from a file, and lets
 * callers read it meanwhile. The device posts finished buffers to a capture thread, which queues
 * fresh ones, while a writer thread appends the finished ones to the wave. One recursive lock
 * guards the device, the ring and the wave; it is recursive because locked methods call each
 * other, as when a failed append stops the recording. Init comes before Start, and both threads
 * must be joined without holding the lock.
 */
#include "WaveRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "ErrorCodes.h"
#include "MessageBox.h"
#include "Report.h"
#include "StopRequest.h"
#include "ThreadPriority.h"

namespace {

constexpr int kOpenAttempts = 3;
constexpr int kOpenPauseMs = 500;
constexpr int kCloseAttempts = 10;
constexpr int kClosePauseMs = 100;
constexpr int kStopPauseMs = 200;
constexpr int kWriterPauseMs = 10;
constexpr int kReadPauseMs = 200;
constexpr int kWriterEndPasses = 3;
constexpr uint32_t kCopyBytes = 10240;
constexpr int kMaxTempNumber = 99;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

WaveRecorder::WaveRecorder(uint32_t sizeLimit) : sizeLimit_(sizeLimit) {
    // Temporary waves go into the directory that is current at construction; changing it later has
    // no effect unless the lookup failed and "." is used.
    if (getcwd(folder_, sizeof folder_) == nullptr) {
        snprintf(folder_, sizeof folder_, ".");
    }
}

WaveRecorder::~WaveRecorder() {
    Stop();
    Release();
}

void WaveRecorder::Release() {
    // The threads are told to end and joined, never cut off; neither is
    // waited for with the lock held, since both take it. The device goes
    // first, so that the capture thread sees the buffers it hands back.
    recording_ = false;  // the writer's loop ends with it
    JoinWriter();
    {
        std::lock_guard<std::recursive_mutex> lock(lock_);
        // From here on Start and Stop refuse, until Init succeeds again.
        ready_ = false;
        recording_ = false;
        if (device_.IsOpen()) {
            device_.Reset();
            device_.Close();
        }
    }
    if (captureThread_.joinable()) {
        messages_.Post({WM_QUIT, nullptr});
        captureThread_.join();
    }
    // Both threads have ended, so nothing still writes to the wave or uses a ring buffer.
    std::lock_guard<std::recursive_mutex> lock(lock_);
    CloseAndRemoveTemp();
    ring_.Clear();
}

void WaveRecorder::JoinWriter() {
    // A thread cannot join itself, so a call from the writer does nothing.
    if (writerThread_.joinable() && std::this_thread::get_id() != writerThread_.get_id()) {
        writerThread_.join();
        // Thread ids may be reused after a join; a stale one could make Stop take another thread
        // for the writer.
        writerId_ = std::thread::id();
    }
}

int WaveRecorder::Init(int sampleRate, int bitsPerSample) {
    recording_ = false;
    // Makes a repeated Init start from ended threads and a removed wave. It runs before the lock
    // is taken because it joins.
    Release();
    std::lock_guard<std::recursive_mutex> lock(lock_);
    constexpr const char* kTag = "WaveRecorder::Init";
    if (sampleRate <= 0 || sampleRate > 384000 || bitsPerSample <= 0 || bitsPerSample > 32) {
        // No ring can be made for it.
        return ReportError(kTag, RECORDER_ERR_NO_MEMORY, "No capture at [%d] Hz, [%d] bits.",
                           sampleRate, bitsPerSample);
    }
    sampleRate_ = sampleRate;
    format_ = MakePcmFormat(1, static_cast<uint16_t>(bitsPerSample), static_cast<uint32_t>(sampleRate));
    const int created = CreateTemp();
    if (created != 0) {
        return created;
    }
    // Fewer than 8 bits give a block align of 0, which would leave the ring without buffer space.
    const int blockSize = format_.blockAlign > 0 ? format_.blockAlign : 1;
    // Each buffer holds a tenth of a second: 1600 samples at 16000 Hz. A rate below 10 gives 0
    // samples, and the ring refuses it.
    if (!ring_.Init(kRingSlots, sampleRate / 10, blockSize, kPreserved)) {
        CloseAndRemoveTemp();
        return ReportError(kTag, RECORDER_ERR_NO_MEMORY, "No memory for the capture buffers.");
    }
    try {
        captureThread_ = std::thread(&WaveRecorder::CaptureThreadProc, this);
    } catch (const std::system_error&) {
        CloseAndRemoveTemp();
        return ReportError(kTag, RECORDER_ERR_THREAD, "The capture thread does not start.");
    }
    // Set last, so that after a failed Init the recorder keeps refusing to start.
    ready_ = true;
    return 0;
}

// Takes the first number whose file can be had: a new one, or a temporary
// wave that a recognizer of this user left behind when it was killed (a live
// one holds a lock on its own). Anybody else's file is left where it is.
int WaveRecorder::CreateTemp() {
    int reason = 0;
    for (int number = 0; number <= kMaxTempNumber; ++number) {
        char name[sizeof tempName_];
        if (snprintf(name, sizeof name, "%s/$HHHER%02d.WAV", folder_, number) >=
            static_cast<int>(sizeof name)) {
            // All numbers print as two digits, so if one name is too long the others are too.
            reason = ENAMETOOLONG;
            break;
        }
        errno = 0;
        const bool made = temp_.Create(name, format_) == 0;
        // Saved before Reclaim can overwrite errno, since the final report gives the reason the
        // creation failed.
        reason = errno;
        if (made || temp_.Reclaim(name, format_) == 0) {
            snprintf(tempName_, sizeof tempName_, "%s", name);
            struct stat info {};
            // Device and inode identify the file itself, so that CloseAndRemoveTemp can tell
            // whether the name still leads to it.
            fstat(temp_.Descriptor(), &info);
            tempDevice_ = info.st_dev;
            tempInode_ = info.st_ino;
            return 0;
        }
    }
    return ReportError("WaveRecorder::CreateTemp", WAVEFILE_ERR_CREATE,
                       "No temporary wave can be made in [%s]: none of $HHHER00.WAV .. "
                       "$HHHER99.WAV can be had (%s).",
                       folder_, strerror(reason));
}

int WaveRecorder::RecreateTemp() {
    // An open wave is emptied in place and keeps its name and lock; after DeleteTemp a new one is
    // made.
    return temp_.IsOpen() ? temp_.Recreate(format_) : CreateTemp();
}

void WaveRecorder::CloseAndRemoveTemp() {
    if (!temp_.IsOpen()) {
        return;
    }
    // Only while the name still stands for the file made here, and before the
    // close gives up its lock: an unlocked wave of ours is free to reclaim.
    struct stat info {};
    if (lstat(tempName_, &info) == 0 && info.st_dev == tempDevice_ && info.st_ino == tempInode_) {
        unlink(tempName_);
    }
    temp_.Close();
}

int WaveRecorder::DeleteTemp() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    CloseAndRemoveTemp();
    return 0;
}

uint32_t WaveRecorder::TempDataSize() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    uint32_t size = 0;
    // Counts the bytes appended so far, also during a recording, when the sizes in the file are
    // still 0. Without an open wave it is 0.
    return temp_.GetDataSize(&size) == 0 ? size : 0;
}

void WaveRecorder::SetSizeLimitCallback(SizeLimitCallback callback, void* argument) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    callback_ = callback;
    callbackArgument_ = argument;
}

int WaveRecorder::Start() {
    if (!ready_) {
        return RECORDER_ERR_NOT_READY;
    }
    if (recording_) {
        return RECORDER_ERR_BUSY;
    }
    JoinWriter();  // the last recording's writer, ending its final passes
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // Checked again, because another thread may have started a recording while this one was
    // joining without the lock.
    if (recording_) {
        return RECORDER_ERR_BUSY;
    }
    ring_.Clear();
    writerIdle_ = true;
    const int created = RecreateTemp();
    if (created != 0) {
        return created;
    }
    WaveInFormat format;
    format.channels = format_.channels;
    format.samplesPerSec = format_.samplesPerSec;
    format.bitsPerSample = format_.bitsPerSample;
    bool opened = false;
    // Up to three tries with two pauses of 500 ms, so a busy device delays the caller by at least
    // a second, with the lock held.
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
        if (attempt > 0) {
            SleepMs(kOpenPauseMs);
        }
        opened = device_.Open(format, &messages_) == MMSYSERR_NOERROR;
    }
    if (!opened) {
        return RECORDER_ERR_BUSY;
    }
    // Set before the first buffer is queued: QueueBuffer calls Stop on failure, and Stop does
    // nothing unless recording_ is true. The writer's loop depends on it as well.
    recording_ = true;
    for (int i = 0; i < kQueuedAtStart; ++i) {
        const int queued = QueueBuffer();
        if (queued != 0) {
            // Needs no cleanup here, as QueueBuffer has already stopped the recording.
            return queued;
        }
    }
    try {
        writerThread_ = std::thread(&WaveRecorder::WriterThreadProc, this);
        // Stored while the lock is held. The writer needs that lock to append, so it cannot reach
        // Stop before its id is known.
        writerId_ = writerThread_.get_id();
    } catch (const std::system_error&) {
        recording_ = false;
        device_.Reset();
        CloseDevice();
        return RECORDER_ERR_THREAD;
    }
    if (device_.Start() != MMSYSERR_NOERROR) {
        // Ends the writer's loop; the thread itself is joined by the next Start or by Release.
        recording_ = false;
        device_.Reset();
        CloseDevice();
        return RECORDER_ERR_START;
    }
    return 0;
}

int WaveRecorder::QueueBuffer() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    WaveInHeader* header = ring_.Take();
    if (header == nullptr) {
        // No free slot counts as success: nothing is queued this time and the recording goes on.
        return 0;
    }
    header->bytesRecorded = 0;
    header->flags.store(0);
    // Wipes what the slot held from its last use.
    std::fill(header->data, header->data + header->bufferLength, uint8_t{0});
    if (device_.Prepare(header) != MMSYSERR_NOERROR ||
        device_.AddBuffer(header) != MMSYSERR_NOERROR) {
        Stop();
        return RECORDER_ERR_ADD_BUFFER;
    }
    return 0;
}

int WaveRecorder::Stop() {
    if (!ready_) {
        return RECORDER_ERR_NOT_READY;
    }
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (!recording_) {
        return 0;
    }
    // Cleared before the device is reset, so that the capture thread does not queue the returned
    // buffers again.
    recording_ = false;
    device_.Stop();
    device_.Reset();  // every queued buffer comes back
    // Inside a write pass (the writer reached its size limit) the writer is
    // this thread: its own pass goes on writing once this returns.
    if (std::this_thread::get_id() != writerId_) {
        for (int wait = 0; !writerIdle_ && wait < 50; ++wait) {
            SleepMs(kStopPauseMs);
        }
        // Takes in what is finished before the sizes are written. No limit check is wanted, as the
        // recording is already ending.
        AppendDoneBuffers(false);
    }
    // The wave stays open for reading. If the writer appends more after this, the sizes are
    // written again when the file is closed.
    temp_.PatchSizes();
    SleepMs(kStopPauseMs);
    return CloseDevice();
}

int WaveRecorder::CloseDevice() {
    for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
        const uint32_t result = device_.Close();
        // An invalid handle means there is nothing open, which is as good as closed. Other results
        // are retried for about a second.
        if (result == MMSYSERR_NOERROR || result == MMSYSERR_INVALHANDLE) {
            return 0;
        }
        SleepMs(kClosePauseMs);
    }
    return RECORDER_ERR_CLOSE;
}

// Appends every finished buffer in ring order; lock held.
int WaveRecorder::AppendDoneBuffers(bool fromWriter) {
    while (WaveInHeader* header = ring_.Done()) {
        const int written = temp_.Write(header->data, header->bytesRecorded);
        // Released even after a failed write, so that the ring moves on.
        ring_.Release();
        if (written != 0) {
            // When Stop itself is the caller, recording_ is already false and this returns at
            // once, so the two do not recurse further.
            Stop();
            return RECORDER_ERR_TEMP_WRITE;
        }
        // Tested after the append, so the wave ends up beyond the limit. With a limit of 100000
        // and buffers of 3200 bytes, the 32nd buffer brings it to 102400 and triggers.
        if (fromWriter && TempDataSize() > sizeLimit_) {
            if (callback_) {
                // Runs on the writer thread with the lock held, and again for each further buffer
                // above the limit. With a callback set, nothing here stops the recording.
                callback_(callbackArgument_, 0);
            } else {
                Stop();
            }
        }
    }
    return 0;
}

int WaveRecorder::WriteDoneBuffers() {
    // Looked up without the recorder's lock, so an idle writer does not block others while it
    // sleeps. The answer is only a hint, and the append asks the ring again under the lock.
    if (ring_.Done() == nullptr) {
        SleepMs(kWriterPauseMs);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(lock_);
    writerIdle_ = false;
    const int result = AppendDoneBuffers(true);
    writerIdle_ = true;
    return result;
}

void WaveRecorder::WriterThreadProc() {
    RaiseThreadPriority();
    while (recording_) {
        if (WriteDoneBuffers() != 0) {
            SleepMs(kWriterPauseMs);
        }
    }
    // Buffers can still come back while the recording ends. Each pass writes what is finished or
    // sleeps 10 ms.
    for (int pass = 0; pass < kWriterEndPasses; ++pass) {
        WriteDoneBuffers();
    }
}

void WaveRecorder::CaptureThreadProc() {
    RaiseThreadPriority();
    for (;;) {
        const WaveInMessage message = messages_.Wait();
        if (message.type == WM_QUIT) {
            return;
        }
        if (message.type != WIM_DATA) {
            continue;
        }
        bool failed = false;
        {
            std::lock_guard<std::recursive_mutex> lock(lock_);
            device_.Unprepare(message.header);
            // Read under the lock, so a Stop on another thread comes entirely before or after this
            // decision.
            failed = recording_ && QueueBuffer() != 0;  // a failed queue stops the recording
        }
        // Reported after the lock is released, since a message box could otherwise hold up the
        // writer and every caller.
        if (failed) {
            ReportError("WaveRecorder::WaveInThreadProc", RECORDER_ERR_ADD_BUFFER,
                        "WaveInPrepare buffer failed.");
            ShowMessageBox("WaveInPrepare buffer failed.", "Fatal Error", true);
        }
    }
}

int WaveRecorder::LoadWaveFile(const char* path) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (recording_) {
        return RECORDER_ERR_BUSY;
    }
    WaveFile source;
    // The source is opened, measured and given a copy buffer before the temporary wave is emptied,
    // so a failure up to there leaves the old contents intact.
    const int opened = source.Open(path);
    if (opened != 0) {
        return opened;
    }
    uint32_t size = 0;
    source.GetDataSize(&size);
    if (size == 0) {
        return RECORDER_ERR_EMPTY_SOURCE;  // the temporary wave keeps what it had
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBytes]);
    if (!buffer) {
        return RECORDER_ERR_NO_MEMORY;
    }
    const int created = RecreateTemp();
    if (created != 0) {
        return created;
    }
    for (uint32_t offset = 0;;) {
        // Asked once per block; a stop leaves the blocks copied so far in the wave.
        if (StopRequested(stopRequest_)) {
            return RECORDER_ERR_STOPPED;
        }
        uint32_t got = 0;
        const int read = source.Read(buffer.get(), offset, kCopyBytes, &got);
        if (read != 0) {
            return read;
        }
        // The end of the source: 25000 bytes arrive as 10240, 10240 and 4520, then 0.
        if (got == 0) {
            return 0;
        }
        const int written = temp_.Write(buffer.get(), got);
        if (written != 0) {
            return written;
        }
        offset += got;
    }
}

int WaveRecorder::ReadData(void* buffer, uint32_t offset, uint32_t bytes, uint32_t* bytesRead) {
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(lock_);
            // During a recording the whole range must exist first: offset 32000 with 1024 bytes
            // waits for 33024. Otherwise the read goes ahead and may deliver less. The sum is
            // formed in 64 bits so that it cannot wrap.
            if (!recording_ || static_cast<uint64_t>(offset) + bytes <= TempDataSize()) {
                return temp_.Read(buffer, offset, bytes, bytesRead);
            }
        }
        // Sleeps with this call's lock released, so that the writer can append the awaited data.
        SleepMs(kReadPauseMs);
    }
}

int WaveRecorder::ResetTemp() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return RecreateTemp();
}
