/*
 * Reads and writes the volume and mute of a mixer device's speakers. ReadControl and WriteControl
 * each run a whole cycle: Open puts a device into device_, FindLine picks the speakers line or its
 * wave-output source, one control is read or written, and Close drops the device. The public
 * volume and mute calls are built on these two, so one volume call can open the mixer twice.
 */
#include "MixerVolume.h"

#include <algorithm>

MixerVolume::MixerVolume(MixerBackend* backend)
    : backend_(backend ? *backend : SystemMixerBackend()) {}

MixerVolume::~MixerVolume() = default;

uint32_t MixerVolume::Open() {
    Close();
    const uint32_t count = backend_.DeviceCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<MixerDevice> device;
        const uint32_t error = backend_.OpenDevice(i, &device);
        // An open error ends the search at once, even when a later device would have fitted. A
        // device that opens but has too few destinations is closed as the unique_ptr leaves the
        // loop body.
        if (error != MMSYSERR_NOERROR) return error;
        if (device->DestinationCount() >= 2) {
            device_ = std::move(device);
            return MMSYSERR_NOERROR;
        }
    }
    return MMSYSERR_NODRIVER;
}

void MixerVolume::Close() {
    device_.reset();
}

bool MixerVolume::FindLine(bool source, MixerLine* line) {
    MixerLine speakers;
    if (!device_ ||
        device_->FindDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, &speakers) != MMSYSERR_NOERROR)
        return false;
    if (!source) {
        *line = speakers;
        return true;
    }
    for (uint32_t i = 0; i < speakers.connections; ++i) {
        MixerLine candidate;
        // A source that cannot be read ends the search, even when the wave output comes after it.
        if (device_->GetSource(speakers, i, &candidate) != MMSYSERR_NOERROR) return false;
        if (candidate.componentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) {
            *line = candidate;
            return true;
        }
    }
    return false;
}

int32_t MixerVolume::ReadControl(bool source, uint32_t type, uint32_t* value) {
    int32_t ok = 0;
    MixerLine line;
    if (Open() == MMSYSERR_NOERROR && FindLine(source, &line))
        ok = device_->GetControlValue(line, type, value) == MMSYSERR_NOERROR;
    Close();
    return ok;
}

int32_t MixerVolume::WriteControl(bool source, uint32_t type, uint32_t value) {
    int32_t ok = 0;
    MixerLine line;
    if (Open() == MMSYSERR_NOERROR && FindLine(source, &line)) {
        // The current details are read first, as the mixer expects a filled record.
        uint32_t current = 0;
        ok = device_->GetControlValue(line, type, &current) == MMSYSERR_NOERROR &&
             device_->SetControlValue(line, type, value) == MMSYSERR_NOERROR;
    }
    Close();
    return ok;
}

int32_t MixerVolume::SetSpeakerVolume(uint32_t value) {
    if (!WriteControl(false, MIXERCONTROL_CONTROLTYPE_VOLUME, value)) return 0;
    // The result is dropped: once the speakers are set the answer is 1, even without a wave-output
    // source.
    WriteControl(true, MIXERCONTROL_CONTROLTYPE_VOLUME, value);
    return 1;
}

int32_t MixerVolume::GetSpeakerVolume(uint32_t* value) {
    uint32_t speakers = 0, wave = 0;
    // When either read fails, the caller's value stays as it was.
    if (!ReadControl(false, MIXERCONTROL_CONTROLTYPE_VOLUME, &speakers) ||
        !ReadControl(true, MIXERCONTROL_CONTROLTYPE_VOLUME, &wave))
        return 0;
    *value = std::max(speakers, wave);
    return 1;
}

int32_t MixerVolume::GetSpeakerMute(int32_t* muted) {
    uint32_t value = 0;
    if (!ReadControl(false, MIXERCONTROL_CONTROLTYPE_MUTE, &value)) return 0;
    *muted = value ? 1 : 0;
    return 1;
}

int32_t MixerVolume::SetSpeakerMute(int32_t muted) {
    return WriteControl(false, MIXERCONTROL_CONTROLTYPE_MUTE, muted ? 1 : 0);
}
