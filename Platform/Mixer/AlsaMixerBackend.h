// The mixer over ALSA's simple mixer. Each sound card is a device. A card has
// one destination, the speakers, when it has a "Master" playback element, and
// one more (its wave-output source, the "PCM" element, counted as a second
// destination as a recording line would be elsewhere) when it also has "PCM";
// so a card with both answers two destinations. Volumes 0..65535 are scaled to
// the element's own range; mute is the playback switch turned off.
#pragma once

#include "MixerBackend.h"

class AlsaMixerBackend : public MixerBackend {
public:
    uint32_t DeviceCount() override;
    uint32_t OpenDevice(uint32_t index, std::unique_ptr<MixerDevice>* device) override;
};
