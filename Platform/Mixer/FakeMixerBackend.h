// A mixer in memory for tests: devices made of destinations with their sources
// and controls, and a record of every control value set.
#pragma once

#include <map>
#include <vector>

#include "MixerBackend.h"

struct FakeMixerLineSpec {
    uint32_t componentType = 0;
    std::map<uint32_t, uint32_t> controls;  // control type -> value
};

struct FakeMixerDestinationSpec {
    FakeMixerLineSpec line;
    std::vector<FakeMixerLineSpec> sources;
};

struct FakeMixerDeviceSpec {
    std::vector<FakeMixerDestinationSpec> destinations;
    uint32_t openError = MMSYSERR_NOERROR;  // what opening it answers
};

class FakeMixerBackend : public MixerBackend {
public:
    std::vector<FakeMixerDeviceSpec> devices;
    int openCount = 0;   // devices opened so far
    int openNow = 0;     // devices open at this moment

    uint32_t DeviceCount() override;
    uint32_t OpenDevice(uint32_t index, std::unique_ptr<MixerDevice>* device) override;

    // The control of a destination (source -1) or one of its sources.
    uint32_t* Control(uint32_t device, uint32_t destination, int32_t source, uint32_t type);
};
