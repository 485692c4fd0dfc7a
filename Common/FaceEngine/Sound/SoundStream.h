// Plays a wave file through the sound device by streaming it into a looping
// buffer of two seconds (or the whole wave when shorter, but never under
// half a second) that a 50 ms timer refills, and keeps the elapsed playing
// time that clocks show playback.
//
// Threads: the caller's (Open, Play, Stop, Close) and the timer's (the
// refill tick, which stops the stream itself once the duration has passed
// and the device has played the data).
// Stop may come from either; the timer is killed and deleted once. A Stop
// from the caller's thread waits until a running tick has ended, holding
// nothing the tick needs; Close and Play also wait for a tick that stopped
// the stream itself, so nothing a tick uses is freed or reset under it.
// GetElapsedMs may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "PeriodicTimer.h"
#include "SoundDevice.h"
#include "StreamBuffer.h"
#include "WaveFileReader.h"

class SoundStream {
public:
    static constexpr uint32_t kBufferLengthMs = 2000;
    static constexpr uint32_t kTimerPeriodMs = 50;
    // The shortest buffer: ten refills, far more than a device callback and
    // than a tick that comes late.
    static constexpr uint32_t kMinBufferMs = 500;
    // A show's player ends one millisecond before the duration; the clock
    // waits short of that for the device.
    static constexpr uint32_t kEndHoldMs = 2;
    // A device that has taken nothing for this long is given up.
    static constexpr uint32_t kDeviceStallMs = 3000;

    SoundStream() = default;
    ~SoundStream();  // Close

    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Closes an open stream first, keeps the device and, with a path and an
    // open device, opens the wave and makes its buffer, filled from the start
    // of the data. 0 when the wave cannot be read, has no data or its buffer
    // cannot be made on the device.
    int32_t Open(const char* path, SoundDevice* device);
    // Stops, releases the buffer and the reader; every field as at the start.
    void Close();
    // From the start of the data (a playing stream is stopped first). Nothing
    // without a buffer, or when the buffer or the timer cannot start.
    void Play();
    // The buffer keeps its contents and position.
    void Stop();

    // Wall time since Play at the last tick, in 50 ms steps; it stays at the
    // first tick at or after the duration that finds every byte of the data
    // played by the device. Until then it stays kEndHoldMs short of the
    // duration (a device that has taken nothing for kDeviceStallMs is given
    // up).
    uint32_t GetElapsedMs() const { return m_elapsed.load(); }
    bool IsPlaying() const;
    uint32_t GetDuration() const { return m_duration; }
    uint32_t GetBufferBytes() const { return m_bufferBytes; }

    static int SoundStreamTimerCallback(void* stream);

private:
    int OnTimer();
    // The tick's fill: data while there is some, then silence.
    int32_t Refill();
    // Adds the play cursor's advance since the last count, noting when the
    // device last took any.
    void CountPlayedBytes(uint32_t now);
    uint32_t HeldEndMs() const;
    void Prime();
    int32_t FillFromFile(uint32_t n);
    int32_t FillSilence(uint32_t n);
    uint32_t GetFreeBytes() const;
    // A locked region of the buffer: one part, or two when it wraps.
    struct Region {
        void* part1 = nullptr;
        uint32_t bytes1 = 0;
        void* part2 = nullptr;
        uint32_t bytes2 = 0;
    };
    // Locks n bytes at the write position; false when the buffer refuses.
    bool LockAtWritePosition(uint32_t n, Region& region);
    // Fills the region from byte `from` on with the silence byte.
    void Silence(const Region& region, uint32_t from) const;
    // Returns once no tick is running.
    void WaitForTick();

    SoundDevice* m_device = nullptr;
    std::unique_ptr<StreamBuffer> m_buffer;
    std::unique_ptr<WaveFileReader> m_reader;
    std::unique_ptr<PeriodicTimer> m_timer;
    int32_t m_playing = 0;
    int32_t m_primed = 0;
    DSBUFFERDESC m_bufferDesc{};
    std::atomic<uint32_t> m_busy{0};
    uint32_t m_writePosition = 0;
    uint32_t m_bufferLength = kBufferLengthMs;
    uint32_t m_bufferBytes = 0;
    uint32_t m_timerPeriod = kTimerPeriodMs;
    uint32_t m_duration = 0;
    uint32_t m_startTime = 0;
    std::atomic<uint32_t> m_elapsed{0};

    bool m_dataEnded = false;  // a read came up short: only silence follows
    uint32_t m_lastPlay = 0;     // the play cursor at the last count
    uint64_t m_playedBytes = 0;  // played by the device since the start of the data
    uint32_t m_lastTakeTime = 0;  // when the play cursor last moved, or Play
    mutable std::mutex m_stateLock;  // playing and the timer
    std::mutex m_tickLock;           // held by a running tick
};
