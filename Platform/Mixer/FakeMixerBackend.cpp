/*
 * Answers the mixer interface from the specs in devices, which a test fills in and can inspect or
 * change through Control. OpenDevice hands out a FakeMixerDevice that works directly on its spec,
 * so values set through it stay after it closes. The backend counts successful opens in openCount
 * and live devices in openNow.
 */
#include "FakeMixerBackend.h"

namespace {

// Holds references to the backend and to one element of its devices vector. Both must outlive the
// device, so devices must not be resized in a way that moves its elements while one is open.
class FakeMixerDevice : public MixerDevice {
public:
    FakeMixerDevice(FakeMixerBackend& owner, FakeMixerDeviceSpec& spec) : owner_(owner), spec_(spec) {
        ++owner_.openNow;
    }
    ~FakeMixerDevice() override { --owner_.openNow; }

    uint32_t DestinationCount() override { return static_cast<uint32_t>(spec_.destinations.size()); }

    uint32_t FindDestination(uint32_t componentType, MixerLine* line) override {
        // With two destinations of the same type the lower index wins.
        for (size_t i = 0; i < spec_.destinations.size(); ++i) {
            if (spec_.destinations[i].line.componentType == componentType) {
                *line = Describe(static_cast<uint32_t>(i), -1);
                return MMSYSERR_NOERROR;
            }
        }
        return MIXERR_INVALLINE;
    }

    uint32_t GetSource(const MixerLine& destination, uint32_t index, MixerLine* line) override {
        if (destination.destination >= spec_.destinations.size() ||
            index >= spec_.destinations[destination.destination].sources.size())
            return MIXERR_INVALLINE;
        *line = Describe(destination.destination, static_cast<int32_t>(index));
        return MMSYSERR_NOERROR;
    }

    uint32_t GetControlValue(const MixerLine& line, uint32_t type, uint32_t* value) override {
        const FakeMixerLineSpec* spec = Line(line);
        if (!spec) return MIXERR_INVALLINE;
        // Unlike operator[], find does not add a missing control, so the line keeps the set of
        // controls the test gave it.
        auto it = spec->controls.find(type);
        if (it == spec->controls.end()) return MIXERR_INVALCONTROL;
        *value = it->second;
        return MMSYSERR_NOERROR;
    }

    uint32_t SetControlValue(const MixerLine& line, uint32_t type, uint32_t value) override {
        FakeMixerLineSpec* spec = Line(line);
        if (!spec) return MIXERR_INVALLINE;
        auto it = spec->controls.find(type);
        if (it == spec->controls.end()) return MIXERR_INVALCONTROL;
        it->second = value;
        return MMSYSERR_NOERROR;
    }

private:
    // The callers have checked both indexes. A source of -1 describes the destination itself; a
    // source reports 0 connections.
    MixerLine Describe(uint32_t destination, int32_t source) {
        const FakeMixerDestinationSpec& dest = spec_.destinations[destination];
        MixerLine line;
        line.destination = destination;
        line.connection = source;
        line.componentType = source < 0 ? dest.line.componentType
                                        : dest.sources[static_cast<size_t>(source)].componentType;
        line.connections = source < 0 ? static_cast<uint32_t>(dest.sources.size()) : 0;
        return line;
    }

    // Resolves a line to its spec, or null when either number is out of range.
    FakeMixerLineSpec* Line(const MixerLine& line) {
        if (line.destination >= spec_.destinations.size()) return nullptr;
        FakeMixerDestinationSpec& dest = spec_.destinations[line.destination];
        if (line.connection < 0) return &dest.line;
        if (static_cast<size_t>(line.connection) >= dest.sources.size()) return nullptr;
        return &dest.sources[static_cast<size_t>(line.connection)];
    }

    FakeMixerBackend& owner_;
    FakeMixerDeviceSpec& spec_;
};

}  // namespace

uint32_t FakeMixerBackend::DeviceCount() {
    return static_cast<uint32_t>(devices.size());
}

uint32_t FakeMixerBackend::OpenDevice(uint32_t index, std::unique_ptr<MixerDevice>* device) {
    device->reset();
    if (index >= devices.size()) return MMSYSERR_BADDEVICEID;
    // A simulated failure returns before openCount changes and leaves device empty.
    if (devices[index].openError != MMSYSERR_NOERROR) return devices[index].openError;
    ++openCount;
    *device = std::make_unique<FakeMixerDevice>(*this, devices[index]);
    return MMSYSERR_NOERROR;
}

// Points at the stored value, so a test can read or overwrite it in place. Null means an unknown
// device, destination, source or control type.
uint32_t* FakeMixerBackend::Control(uint32_t device, uint32_t destination, int32_t source,
                                    uint32_t type) {
    if (device >= devices.size() || destination >= devices[device].destinations.size())
        return nullptr;
    FakeMixerDestinationSpec& dest = devices[device].destinations[destination];
    FakeMixerLineSpec* line = &dest.line;
    if (source >= 0) {
        if (static_cast<size_t>(source) >= dest.sources.size()) return nullptr;
        line = &dest.sources[static_cast<size_t>(source)];
    }
    auto it = line->controls.find(type);
    return it == line->controls.end() ? nullptr : &it->second;
}
