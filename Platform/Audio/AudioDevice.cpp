/*
 * Opens one SDL output and feeds it the mixed sound of the stream buffers created for it. The
 * output must be opened first, since its format decides which buffers are accepted. The mixer
 * holds that format, the buffer list and the lock shared with the audio callback. SDL calls back
 * on its own thread, where silence is laid down and each listed buffer is mixed over it.
 */
#include "AudioDevice.h"

#include <SDL.h>

#include <cstring>
#include <new>

namespace {

// About 20 ms of samples a callback, as a power of two.
uint16_t CallbackSamples(uint32_t rate) {
    uint32_t samples = 64;
    // Doubles until a fiftieth of a second is covered: 44100 Hz asks for 882 and gets 1024, about
    // 23 ms. The cap of 8192 keeps the result within 16 bits.
    while (samples < rate / 50 && samples < 8192) {
        samples *= 2;
    }
    return static_cast<uint16_t>(samples);
}

// The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block of 4
// bytes and 176400 bytes a second. A format that passes has a block size above zero, so it can
// serve as a divisor.
bool FormatIsPlayable(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM_TAG &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nChannels >= 1 && format.nChannels <= 8 && format.nSamplesPerSec > 0 &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

}  // namespace

// Compares field by field and leaves out cbSize, which OpenOutput sets to zero in its own copy.
bool SameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels &&
           a.nSamplesPerSec == b.nSamplesPerSec && a.nAvgBytesPerSec == b.nAvgBytesPerSec &&
           a.nBlockAlign == b.nBlockAlign && a.wBitsPerSample == b.wBitsPerSample;
}

// 8-bit PCM is unsigned with its middle at 0x80, while 16-bit samples are signed and rest at zero.
uint8_t SilenceByteOf(const WAVEFORMATEX& format) {
    return format.wBitsPerSample == 8 ? 0x80 : 0;
}

std::unique_ptr<AudioDevice> AudioDevice::Create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new (std::nothrow) AudioDevice());
}

AudioDevice::~AudioDevice() {
    // The device goes before the subsystem, and before the mixer its callback points to.
    CloseOutput();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int32_t AudioDevice::SetCooperativeLevel(const void* window) {
    if (window == nullptr) {
        return 0;
    }
    m_window = window;
    return 1;
}

int32_t AudioDevice::OpenOutput(const WAVEFORMATEX& format) {
    if (IsOutputOpen() || !FormatIsPlayable(format)) {
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<uint8_t>(format.nChannels);
    want.samples = CallbackSamples(format.nSamplesPerSec);
    want.callback = &AudioDevice::Callback;
    want.userdata = m_mixer.get();
    {
        // Set before the device opens, because the callback reads the format from its first run.
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        m_mixer->format = format;
        m_mixer->format.cbSize = 0;
    }
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert for the hardware, so the callback keeps the requested
    // format.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        return 0;
    }
    m_deviceId = id;
    // SDL opens a device paused, and this starts the callbacks.
    SDL_PauseAudioDevice(id, 0);
    return 1;
}

// Must not be called with the mixer's lock held: a running callback may be waiting for that lock
// while the close waits for the callback.
void AudioDevice::CloseOutput() {
    if (m_deviceId != 0) {
        SDL_CloseAudioDevice(m_deviceId);  // waits for a running callback
        m_deviceId = 0;
    }
}

// The caller owns the result and the mixer lists only a plain pointer to it. The size must be
// whole blocks: with 4-byte blocks 4096 passes and 4098 is refused.
std::unique_ptr<StreamBuffer> AudioDevice::CreateStreamBuffer(const DSBUFFERDESC& desc) {
    if (!IsOutputOpen() || desc.dwSize != kBufferDescSize || desc.lpwfxFormat == nullptr ||
        desc.dwBufferBytes == 0) {
        return nullptr;
    }
    // Only OpenOutput, on this thread, writes the format.
    const WAVEFORMATEX format = m_mixer->format;
    if (!SameWaveFormat(*desc.lpwfxFormat, format) || desc.dwBufferBytes % format.nBlockAlign != 0) {
        return nullptr;
    }
    std::unique_ptr<StreamBuffer> buffer;
    try {
        buffer.reset(new StreamBuffer(m_mixer, format, desc.dwBufferBytes));
        // Keeps the callback from walking the list while it grows. The guard ends with the try
        // block, so it is released before a failed buffer is destroyed.
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        m_mixer->buffers.push_back(buffer.get());
    } catch (const std::bad_alloc&) {
        return nullptr;  // the buffer, if made, takes itself off the list
    }
    return buffer;
}

void AudioDevice::Callback(void* data, uint8_t* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(data);
    std::lock_guard<std::mutex> guard(mixer->lock);
    // Needed even with no buffers, since SDL leaves the stream's initial content undefined.
    std::memset(stream, SilenceByteOf(mixer->format), static_cast<size_t>(length));
    for (StreamBuffer* buffer : mixer->buffers) {
        buffer->MixInto(stream, static_cast<uint32_t>(length));
    }
}
