/*
 * Holds one output device through a two-state cycle: Open either completes every step or falls
 * back through Release to the empty state.
 */
#include "SoundDevice.h"

SoundDevice::~SoundDevice() {
    Release();
}

int32_t SoundDevice::Open(const void* window, const WAVEFORMATEX* format) {
    // The arguments are ignored here; another window or format needs Release first.
    if (m_device && m_primaryOpen) {
        return 1;
    }
    Release();  // a half-made device from an earlier failure
    if (window == nullptr || format == nullptr) {
        return 0;
    }
    m_device = AudioDevice::Create();
    if (!m_device || m_device->SetCooperativeLevel(window) != 1 ||
        m_device->OpenOutput(*format) != 1) {
        Release();
        return 0;
    }
    m_window = window;
    m_primaryOpen = true;
    return 1;
}

void SoundDevice::Release() {
    if (m_device) {
        m_device->CloseOutput();
        m_device.reset();
    }
    m_primaryOpen = false;
    m_window = nullptr;
}
