// A recording's room, band limit, noise and clipping (Conditions.h), applied
// to its samples at the recognizer's rate: sox reverberates and filters it
// (in a scratch folder), the noise goes in at its ratio to the speech's
// power during the syllables, and the clipping gain last.
#pragma once

#include <string>
#include <vector>

#include "Conditions.h"

struct PhoneSpan;

// The room and the band with sox, the loudest sample back at peakDbfs, then
// the noise and the clipping gain (the caller clips at full scale). False
// with a message in error when sox failed.
bool ApplyAcoustics(const Acoustics& acoustics, double peakDbfs, const std::vector<PhoneSpan>& phones, uint32_t seed,
                    const std::string& scratch, std::vector<float>& samples, std::string& error);
