// The system mixer as the speaker-volume code sees it: numbered devices, each
// with destination lines found by component type, source lines connected to a
// destination, and volume and mute controls on a line. Results are the
// multimedia system's codes, so callers can hand them on unchanged.
#pragma once

#include <cstdint>
#include <memory>

inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_ERROR = 1;
inline constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr uint32_t MMSYSERR_NODRIVER = 6;
inline constexpr uint32_t MIXERR_INVALLINE = 1024;
inline constexpr uint32_t MIXERR_INVALCONTROL = 1025;

inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
inline constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
inline constexpr uint32_t MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;

// A line of an open device: a destination (connection -1) or the source at
// `connection` of destination `destination`.
struct MixerLine {
    uint32_t destination = 0;
    int32_t connection = -1;
    uint32_t componentType = 0;
    uint32_t connections = 0;  // sources of a destination
};

// One open mixer device; closed when destroyed.
class MixerDevice {
public:
    virtual ~MixerDevice() = default;

    virtual uint32_t DestinationCount() = 0;
    // The first destination of that component type.
    virtual uint32_t FindDestination(uint32_t componentType, MixerLine* line) = 0;
    // Source `index` (0 .. connections - 1) of a destination.
    virtual uint32_t GetSource(const MixerLine& destination, uint32_t index, MixerLine* line) = 0;
    // The one control of that type on the line: its current value (volume
    // 0..65535, mute 0 or 1), or a new value for it.
    virtual uint32_t GetControlValue(const MixerLine& line, uint32_t controlType,
                                     uint32_t* value) = 0;
    virtual uint32_t SetControlValue(const MixerLine& line, uint32_t controlType,
                                     uint32_t value) = 0;
};

class MixerBackend {
public:
    virtual ~MixerBackend() = default;

    virtual uint32_t DeviceCount() = 0;
    // Opens device `index`; on failure `device` stays empty and the code says why.
    virtual uint32_t OpenDevice(uint32_t index, std::unique_ptr<MixerDevice>* device) = 0;
};

// The system's mixer: the ALSA simple mixer.
MixerBackend& SystemMixerBackend();
