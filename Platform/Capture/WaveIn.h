// Wave-input capture in the manner of the multimedia waveIn calls, over the
// default SDL2 capture device: the owner prepares and queues buffers, the
// device fills the queued ones in order and posts WIM_DATA for each full one
// to the owner's message queue; Stop returns the partly filled current
// buffer, Reset every queued one. Results are MMSYSERR_* / WAVERR_* codes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_ERROR = 1;
inline constexpr uint32_t MMSYSERR_ALLOCATED = 4;
inline constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
inline constexpr uint32_t MMSYSERR_NODRIVER = 6;
inline constexpr uint32_t MMSYSERR_INVALPARAM = 11;
inline constexpr uint32_t WAVERR_BADFORMAT = 32;
inline constexpr uint32_t WAVERR_STILLPLAYING = 33;
inline constexpr uint32_t WAVERR_UNPREPARED = 34;

// Header flags.
inline constexpr uint32_t WHDR_DONE = 0x01;
inline constexpr uint32_t WHDR_PREPARED = 0x02;
inline constexpr uint32_t WHDR_INQUEUE = 0x10;

// Messages to the owner's queue.
inline constexpr uint32_t WIM_OPEN = 0x3BE;
inline constexpr uint32_t WIM_CLOSE = 0x3BF;
inline constexpr uint32_t WIM_DATA = 0x3C0;
inline constexpr uint32_t WM_QUIT = 0x0012;

struct WaveInHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    // Written by the device before it sets WHDR_DONE, so a reader that sees
    // the flag sees the count.
    uint32_t bytesRecorded = 0;
    std::atomic<uint32_t> flags{0};
    void* user = nullptr;
};

struct WaveInFormat {
    uint16_t channels = 1;
    uint32_t samplesPerSec = 16000;
    uint16_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed, little-endian)
};

struct WaveInMessage {
    uint32_t type = 0;
    WaveInHeader* header = nullptr;
};

// The thread message queue that a capture thread waits on.
class WaveInMessageQueue {
public:
    void Post(const WaveInMessage& message);
    WaveInMessage Wait();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<WaveInMessage> messages_;
};

class WaveInDevice {
public:
    WaveInDevice() = default;
    ~WaveInDevice();
    WaveInDevice(const WaveInDevice&) = delete;
    WaveInDevice& operator=(const WaveInDevice&) = delete;

    // The default capture device, paused until Start.
    uint32_t Open(const WaveInFormat& format, WaveInMessageQueue* target);
    uint32_t Prepare(WaveInHeader* header);
    uint32_t Unprepare(WaveInHeader* header);
    uint32_t AddBuffer(WaveInHeader* header);
    uint32_t Start();
    uint32_t Stop();
    uint32_t Reset();
    // WAVERR_STILLPLAYING while buffers are queued.
    uint32_t Close();
    bool IsOpen() const { return device_ != 0; }

private:
    static void Callback(void* self, uint8_t* stream, int length);
    void Fill(const uint8_t* stream, int length);
    void CompleteLocked(WaveInHeader* header);
    void Pause();
    uint32_t PauseAndHandBack(bool all);

    uint32_t device_ = 0;
    WaveInMessageQueue* target_ = nullptr;
    std::mutex mutex_;  // the queue of buffers; never held while calling SDL
    std::deque<WaveInHeader*> queue_;
};
