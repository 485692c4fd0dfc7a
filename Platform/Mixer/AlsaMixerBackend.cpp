/*
 * Maps the mixer interface onto ALSA simple mixer elements. OpenDevice turns an index into a card
 * number, opens and loads that card's mixer and gives the handle to an AlsaMixerDevice, which
 * looks up its two elements once and closes the handle when destroyed. Lines are plain numbers:
 * FindDestination and GetSource fill them in, and Element turns them back into an ALSA element for
 * reading or setting a control.
 */
#include "AlsaMixerBackend.h"

#include <alsa/asoundlib.h>

#include <cstdio>

namespace {

constexpr uint32_t kVolumeTop = 65535;

// The card number of the index-th card, or -1.
int CardNumber(uint32_t index) {
    // Starting from -1 gives the first card, and ALSA sets card back to -1 after the last. Card
    // numbers may have gaps: with cards 0 and 2, index 1 gives 2.
    int card = -1;
    for (uint32_t i = 0;; ++i) {
        if (snd_card_next(&card) < 0 || card < 0) return -1;
        if (i == index) return card;
    }
}

snd_mixer_elem_t* FindElement(snd_mixer_t* mixer, const char* name) {
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name);
    return snd_mixer_find_selem(mixer, id);
}

// Owns the mixer handle. The element pointers belong to that handle and end with it; either is
// null when the card lacks the element.
class AlsaMixerDevice : public MixerDevice {
public:
    explicit AlsaMixerDevice(snd_mixer_t* mixer)
        : mixer_(mixer), master_(FindElement(mixer, "Master")), pcm_(FindElement(mixer, "PCM")) {}
    ~AlsaMixerDevice() override { snd_mixer_close(mixer_); }

    uint32_t DestinationCount() override { return (master_ ? 1u : 0u) + (pcm_ ? 1u : 0u); }

    uint32_t FindDestination(uint32_t componentType, MixerLine* line) override {
        if (componentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS || !master_)
            return MIXERR_INVALLINE;
        *line = MixerLine{0, -1, componentType, pcm_ ? 1u : 0u};
        return MMSYSERR_NOERROR;
    }

    uint32_t GetSource(const MixerLine& destination, uint32_t index, MixerLine* line) override {
        // Only the destination has a source; a source line has none of its own.
        if (destination.connection >= 0 || index != 0 || !pcm_ || !master_) return MIXERR_INVALLINE;
        *line = MixerLine{0, 0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0};
        return MMSYSERR_NOERROR;
    }

    uint32_t GetControlValue(const MixerLine& line, uint32_t type, uint32_t* value) override {
        snd_mixer_elem_t* elem = Element(line);
        if (!elem) return MIXERR_INVALLINE;
        if (type == MIXERCONTROL_CONTROLTYPE_VOLUME) {
            long min = 0, max = 0, current = 0;
            // An empty range is refused here because the scaling below divides by max - min.
            if (!snd_mixer_selem_has_playback_volume(elem) ||
                snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0 || max <= min)
                return MIXERR_INVALCONTROL;
            if (snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &current) < 0)
                return MMSYSERR_ERROR;
            // Adding half the divisor rounds to the nearest step: in a range of 0 to 87, a raw 44
            // gives (44 * 65535 + 43) / 87 = 33144.
            const long long scaled = ((current - min) * static_cast<long long>(kVolumeTop) +
                                      (max - min) / 2) / (max - min);
            *value = static_cast<uint32_t>(scaled < 0 ? 0 : scaled > kVolumeTop ? kVolumeTop : scaled);
            return MMSYSERR_NOERROR;
        }
        if (type == MIXERCONTROL_CONTROLTYPE_MUTE) {
            int on = 1;
            if (!snd_mixer_selem_has_playback_switch(elem)) return MIXERR_INVALCONTROL;
            // The switch is on while sound plays, so mute is its inverse.
            if (snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
                return MMSYSERR_ERROR;
            *value = on ? 0 : 1;
            return MMSYSERR_NOERROR;
        }
        return MIXERR_INVALCONTROL;
    }

    uint32_t SetControlValue(const MixerLine& line, uint32_t type, uint32_t value) override {
        snd_mixer_elem_t* elem = Element(line);
        if (!elem) return MIXERR_INVALLINE;
        if (type == MIXERCONTROL_CONTROLTYPE_VOLUME) {
            long min = 0, max = 0;
            // A range of a single value is accepted, as the divisor below is kVolumeTop; every
            // volume then sets min.
            if (!snd_mixer_selem_has_playback_volume(elem) ||
                snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0 || max < min)
                return MIXERR_INVALCONTROL;
            const long long v = value > kVolumeTop ? kVolumeTop : value;
            // Rounds the same way back: 33144 in a range of 0 to 87 gives 44 again.
            const long raw = min + static_cast<long>((v * (max - min) + kVolumeTop / 2) / kVolumeTop);
            return snd_mixer_selem_set_playback_volume_all(elem, raw) < 0 ? MMSYSERR_ERROR
                                                                           : MMSYSERR_NOERROR;
        }
        if (type == MIXERCONTROL_CONTROLTYPE_MUTE) {
            if (!snd_mixer_selem_has_playback_switch(elem)) return MIXERR_INVALCONTROL;
            return snd_mixer_selem_set_playback_switch_all(elem, value ? 0 : 1) < 0
                       ? MMSYSERR_ERROR
                       : MMSYSERR_NOERROR;
        }
        return MIXERR_INVALCONTROL;
    }

private:
    snd_mixer_elem_t* Element(const MixerLine& line) const {
        // FindDestination and GetSource hand out destination 0 alone.
        if (line.destination != 0) return nullptr;
        return line.connection < 0 ? master_ : line.connection == 0 ? pcm_ : nullptr;
    }

    snd_mixer_t* mixer_;
    snd_mixer_elem_t* master_;
    snd_mixer_elem_t* pcm_;
};

}  // namespace

uint32_t AlsaMixerBackend::DeviceCount() {
    uint32_t count = 0;
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0) ++count;
    return count;
}

uint32_t AlsaMixerBackend::OpenDevice(uint32_t index, std::unique_ptr<MixerDevice>* device) {
    device->reset();
    const int card = CardNumber(index);
    if (card < 0) return MMSYSERR_BADDEVICEID;
    char name[32];
    std::snprintf(name, sizeof name, "hw:%d", card);
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0) return MMSYSERR_NODRIVER;
    // Elements can be found only after attach, register and load have run in this order, so the
    // device is built last.
    if (snd_mixer_attach(mixer, name) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return MMSYSERR_NODRIVER;
    }
    *device = std::make_unique<AlsaMixerDevice>(mixer);
    return MMSYSERR_NOERROR;
}

MixerBackend& SystemMixerBackend() {
    static AlsaMixerBackend backend;
    return backend;
}
