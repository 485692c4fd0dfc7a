/*
 * Copies captured sound from SDL's audio thread into buffers lent by the owner and returns each
 * through a message. The owner's thread prepares and queues headers; SDL's callback fills the
 * front one and completes it when full, while Stop and Reset complete buffers early. mutex_ guards
 * the buffer queue between the two threads, and the message queue has its own lock. A header and
 * its data must stay alive from AddBuffer until its WIM_DATA arrives.
 */
#include "WaveIn.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

void WaveInMessageQueue::Post(const WaveInMessage& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(message);
    }
    // Notifying after the lock is released lets the woken thread take the mutex at once.
    ready_.notify_one();
}

WaveInMessage WaveInMessageQueue::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wakeups and messages posted before the wait began, which would
    // otherwise be missed.
    ready_.wait(lock, [this] { return !messages_.empty(); });
    const WaveInMessage message = messages_.front();
    messages_.pop_front();
    return message;
}

WaveInDevice::~WaveInDevice() {
    if (device_ != 0) {
        // Close refuses while buffers are queued, so Reset must empty the queue first. Both post
        // messages, so the target queue has to outlive an open device.
        Reset();
        Close();
    }
}

uint32_t WaveInDevice::Open(const WaveInFormat& format, WaveInMessageQueue* target) {
    if (device_ != 0) {
        return MMSYSERR_ALLOCATED;
    }
    SDL_AudioSpec want{};
    switch (format.bitsPerSample) {
        case 8: want.format = AUDIO_U8; break;
        case 16: want.format = AUDIO_S16LSB; break;
        default: return WAVERR_BADFORMAT;
    }
    if (format.channels < 1 || format.channels > 8 || format.samplesPerSec == 0 ||
        format.samplesPerSec > 384000) {
        return WAVERR_BADFORMAT;
    }
    want.freq = static_cast<int>(format.samplesPerSec);
    want.channels = static_cast<Uint8>(format.channels);
    // 256 sample frames per callback: at 16000 Hz the device delivers sound every 16 ms, in 16-bit
    // mono as 512 bytes.
    want.samples = 256;
    want.callback = &WaveInDevice::Callback;
    want.userdata = this;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return MMSYSERR_NODRIVER;
    }
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts whatever the hardware gives to this format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (id == 0) {
        // Balances the SDL_InitSubSystem above, since SDL counts these calls; Close does the same
        // for a successful open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return MMSYSERR_ALLOCATED;
    }
    // The device opens paused, so no callback can run before target_ is set.
    target_ = target;
    device_ = id;
    if (target_) {
        target_->Post({WIM_OPEN, nullptr});
    }
    return MMSYSERR_NOERROR;
}

uint32_t WaveInDevice::Prepare(WaveInHeader* header) {
    if (header == nullptr || header->data == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    header->flags.fetch_or(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

uint32_t WaveInDevice::Unprepare(WaveInHeader* header) {
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (header->flags.load() & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    header->flags.fetch_and(~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

uint32_t WaveInDevice::AddBuffer(WaveInHeader* header) {
    if (device_ == 0) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || header->data == nullptr || header->bufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    const uint32_t flags = header->flags.load();
    if (!(flags & WHDR_PREPARED)) {
        return WAVERR_UNPREPARED;
    }
    if (flags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    header->bytesRecorded = 0;
    // Clears the mark of the previous round while keeping WHDR_PREPARED: a reused header goes from
    // 0x03 to 0x12. The store happens under the lock, before Fill can see the header.
    header->flags.store((flags & ~WHDR_DONE) | WHDR_INQUEUE);
    queue_.push_back(header);
    return MMSYSERR_NOERROR;
}

uint32_t WaveInDevice::Start() {
    if (device_ == 0) {
        return MMSYSERR_INVALHANDLE;
    }
    SDL_PauseAudioDevice(device_, 0);
    return MMSYSERR_NOERROR;
}

void WaveInDevice::Pause() {
    // Takes SDL's device lock, so no callback runs once it returns.
    SDL_PauseAudioDevice(device_, 1);
}

uint32_t WaveInDevice::Stop() { return PauseAndHandBack(false); }

uint32_t WaveInDevice::Reset() { return PauseAndHandBack(true); }

// Stop hands back the partly filled current buffer (empty ones stay queued),
// Reset every queued buffer.
uint32_t WaveInDevice::PauseAndHandBack(bool all) {
    if (device_ == 0) {
        return MMSYSERR_INVALHANDLE;
    }
    // Must come before mutex_ is taken. SDL runs the callback with its device lock held and Fill
    // then wants mutex_, so the opposite order here could deadlock.
    Pause();
    std::lock_guard<std::mutex> lock(mutex_);
    while (!queue_.empty() && (all || queue_.front()->bytesRecorded > 0)) {
        WaveInHeader* header = queue_.front();
        queue_.pop_front();
        CompleteLocked(header);
        // Just the front buffer can be partly filled, so Stop returns at most one.
        if (!all) {
            break;
        }
    }
    return MMSYSERR_NOERROR;
}

uint32_t WaveInDevice::Close() {
    if (device_ == 0) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        // The lock covers the check alone: SDL_CloseAudioDevice waits for the audio thread, which
        // may itself be waiting for mutex_ in Fill.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!queue_.empty()) {
            return WAVERR_STILLPLAYING;
        }
    }
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    if (target_) {
        target_->Post({WIM_CLOSE, nullptr});
    }
    target_ = nullptr;
    return MMSYSERR_NOERROR;
}

void WaveInDevice::Callback(void* self, uint8_t* stream, int length) {
    static_cast<WaveInDevice*>(self)->Fill(stream, length);
}

void WaveInDevice::Fill(const uint8_t* stream, int length) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sound that arrives while no buffer is queued is lost, as with the device.
    while (length > 0 && !queue_.empty()) {
        WaveInHeader* header = queue_.front();
        const uint32_t room = header->bufferLength - header->bytesRecorded;
        // One block may span buffers: with 3000 of 3200 bytes recorded, a 512-byte block puts 200
        // here and the other 312 at the start of the next.
        const uint32_t n = std::min(room, static_cast<uint32_t>(length));
        memcpy(header->data + header->bytesRecorded, stream, n);
        header->bytesRecorded += n;
        stream += n;
        length -= static_cast<int>(n);
        if (header->bytesRecorded == header->bufferLength) {
            queue_.pop_front();
            CompleteLocked(header);
        }
    }
}

// The caller holds mutex_ and has already taken the header off the queue. The flags change before
// the message is posted, so an owner that receives WIM_DATA can unprepare or requeue the buffer
// immediately.
void WaveInDevice::CompleteLocked(WaveInHeader* header) {
    header->flags.store((header->flags.load() & ~WHDR_INQUEUE) | WHDR_DONE,
                        std::memory_order_release);
    if (target_) {
        target_->Post({WIM_DATA, header});
    }
}
