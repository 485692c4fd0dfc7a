// Speaker volume and mute of the system mixer, for the Project Window's volume
// slider and mute command. Every operation opens the mixer, works and closes
// it again, so nothing is held between operations. Failures are quiet: 0.
#pragma once

#include <cstdint>
#include <memory>

#include "MixerBackend.h"

class MixerVolume {
public:
    // Works on `backend` (the system mixer when none is given), which must
    // outlive this object.
    explicit MixerVolume(MixerBackend* backend = nullptr);
    ~MixerVolume();

    MixerVolume(const MixerVolume&) = delete;
    MixerVolume& operator=(const MixerVolume&) = delete;

    // Opens the first device with at least two destinations: 0, else the
    // device's open error, else MMSYSERR_NODRIVER (6).
    uint32_t Open();
    void Close();

    // 0..65535. Set: the speakers first, and only when that worked their
    // wave-output source. Get: the larger of the two, both must be read.
    int32_t SetSpeakerVolume(uint32_t value);
    int32_t GetSpeakerVolume(uint32_t* value);

    int32_t GetSpeakerMute(int32_t* muted);
    int32_t SetSpeakerMute(int32_t muted);

private:
    // The speakers line, or with `source` its wave-output source line, of the
    // open device; false when there is none.
    bool FindLine(bool source, MixerLine* line);
    // Open, find the line, read or write its control, close.
    int32_t ReadControl(bool source, uint32_t type, uint32_t* value);
    int32_t WriteControl(bool source, uint32_t type, uint32_t value);

    MixerBackend& backend_;
    std::unique_ptr<MixerDevice> device_;
};
