// The sound output the streams play through, opened in one format for the
// window that owns the sound.
#pragma once

#include <cstdint>
#include <memory>

#include "AudioDevice.h"
#include "WaveFormatEx.h"

class SoundDevice {
public:
    SoundDevice() = default;
    ~SoundDevice();  // Release

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // 1 at once when the device is open. Otherwise makes the device, records
    // the window and opens the default output in `format`; 1 only when all
    // of it succeeded. A failure releases what was made, so the next Open
    // starts afresh. 0 for a null window or format.
    int32_t Open(const void* window, const WAVEFORMATEX* format);
    // Stops and closes the output and frees the device. Streams release
    // their buffers first (SoundStream::Close).
    void Release();

    // The open device, or nullptr.
    AudioDevice* GetDevice() const { return m_primaryOpen ? m_device.get() : nullptr; }

private:
    const void* m_window = nullptr;
    std::unique_ptr<AudioDevice> m_device;
    bool m_primaryOpen = false;  // the output runs in the given format
};
