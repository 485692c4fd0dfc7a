// The ALSA mixer on this machine. Without a sound card (as on the build
// machines) every operation fails quietly; with one, a card without both
// "Master" and "PCM" is never opened as the speakers mixer.
#include <gtest/gtest.h>

#include "AlsaMixerBackend.h"

namespace {

TEST(AlsaMixer, DevicesOpenOrFailWithACode) {
    AlsaMixerBackend alsa;
    const uint32_t count = alsa.DeviceCount();
    std::unique_ptr<MixerDevice> device;
    EXPECT_EQ(alsa.OpenDevice(count, &device), MMSYSERR_BADDEVICEID);
    EXPECT_FALSE(device);
    for (uint32_t i = 0; i < count; ++i) {
        if (alsa.OpenDevice(i, &device) != MMSYSERR_NOERROR) continue;
        MixerLine speakers;
        if (device->FindDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, &speakers) == 0) {
            uint32_t volume = 0;
            const uint32_t read =
                device->GetControlValue(speakers, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume);
            if (read == MMSYSERR_NOERROR) EXPECT_LE(volume, 65535u);
        }
        EXPECT_EQ(device->FindDestination(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, &speakers),
                  MIXERR_INVALLINE);
    }
}

}  // namespace
