// The sound output: the system's default output device opened in one wave
// format, no changes allowed, playing the streaming buffers made on it mixed
// together (silence when none plays). The window that owns the sound is only
// recorded; there is no exclusive mode to ask for here.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "StreamBuffer.h"
#include "WaveFormatEx.h"

// What the device's callback and the buffers share: the buffers that play
// and the format they are in. Buffers hold it, so one that outlives its
// device stays safe to release.
class AudioMixer {
public:
    std::mutex lock;  // taken before any buffer's own lock
    std::vector<StreamBuffer*> buffers;
    WAVEFORMATEX format{};
};

class AudioDevice {
public:
    // Starts the audio subsystem; nullptr when it cannot.
    static std::unique_ptr<AudioDevice> Create();
    // Closes the output first.
    ~AudioDevice();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Records the owning window; 0 for a null one.
    int32_t SetCooperativeLevel(const void* window);
    const void* GetWindow() const { return m_window; }

    // Opens the default output in `format`: PCM of 8 or 16 bits, 1 to 8
    // channels, a rate and block alignment that agree. 0 when the format is
    // refused, the device cannot take it exactly, or it cannot be opened;
    // 0 also when the output is open already.
    int32_t OpenOutput(const WAVEFORMATEX& format);
    // Stops and closes the output: once it returns no callback runs.
    void CloseOutput();
    bool IsOutputOpen() const { return m_deviceId != 0; }

    // A stopped buffer of desc.dwBufferBytes with its play cursor at 0, or
    // nullptr: no open output, a desc whose size is not kBufferDescSize, no
    // format, a format other than the output's, 0 bytes or bytes that are
    // not whole sample blocks.
    std::unique_ptr<StreamBuffer> CreateStreamBuffer(const DSBUFFERDESC& desc);

private:
    AudioDevice() = default;
    static void Callback(void* mixer, uint8_t* stream, int length);

    const void* m_window = nullptr;
    uint32_t m_deviceId = 0;
    std::shared_ptr<AudioMixer> m_mixer = std::make_shared<AudioMixer>();
};

// Both formats name the same PCM layout.
bool SameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b);
// The byte of silence for the format: 0x80 for 8-bit samples, else 0.
uint8_t SilenceByteOf(const WAVEFORMATEX& format);
