// A streaming sound buffer: a ring of sample bytes that the output device
// plays from its play cursor, looping, while the program writes ahead of it.
// The writer locks a region (in one part, or two when it wraps), fills it
// without holding any lock, and unlocks it; the device never reads a locked
// region: it plays silence there and waits. Stop keeps the contents and the
// play position.
//
// Every operation may be called from any thread; the buffer locks inside.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "WaveFormatEx.h"

class AudioMixer;

class StreamBuffer {
public:
    // Made by AudioDevice::CreateStreamBuffer; detaches itself from the
    // device, so the device never plays a released buffer.
    ~StreamBuffer();

    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Starts looping play from the play cursor. 1.
    int32_t Play();
    void Stop();
    bool IsPlaying() const;

    // The play cursor, and the write cursor: the first byte it is safe to
    // write, which here is the play cursor itself (the device copies out
    // what it plays). 0 when both pointers are null.
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // 0 for a position outside the buffer or one inside a locked region.
    int32_t SetCurrentPosition(uint32_t position);

    // Locks `bytes` from `offset`: part 1 up to the buffer's end, part 2 from
    // its start when the region wraps (else null and 0). 0, nothing locked,
    // for an offset outside the buffer, 0 bytes, more than the buffer, or
    // while another region is locked.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                 uint32_t* bytes2);
    // Hands back the region Lock gave (the counts may be smaller: only the
    // pointers must match). 0 when no such region is locked.
    int32_t Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

    uint32_t GetSize() const { return m_size; }
    const WAVEFORMATEX& GetFormat() const { return m_format; }

    // The device's side: adds the next `bytes` from the play cursor into
    // `out` (a block of the device's silence) and moves the cursor on. Plays
    // nothing while stopped; stops short of a locked region.
    void MixInto(uint8_t* out, uint32_t bytes);

private:
    friend class AudioDevice;
    StreamBuffer(std::shared_ptr<AudioMixer> mixer, const WAVEFORMATEX& format, uint32_t bytes);

    // Bytes from the play cursor that may be played; under m_lock.
    uint32_t PlayableBytes() const;

    const std::shared_ptr<AudioMixer> m_mixer;
    const WAVEFORMATEX m_format;
    const uint32_t m_size;
    std::unique_ptr<uint8_t[]> m_data;

    mutable std::mutex m_lock;
    bool m_playing = false;
    uint32_t m_play = 0;
    bool m_locked = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockBytes = 0;
};
