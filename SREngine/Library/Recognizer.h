// The library's one recognizer: what initialisation builds, in its order, a
// recognition run from the wave to the stored results, and the results that
// outlive the recognizer.
#pragma once

#include <cstdint>

#include "Phonalyze.h"

namespace recognizer {

int Init(const char* configPath);
void Destroy();
int Abort();
int Phonalyze(const char* wavePath);
int PhonalyzeSample(const int16_t* samples, int count);
int NumResults();
int CopyResults(SyllableResult* buffer, int max);
int NumSyllables();
int Syllable(unsigned id, char* text);

}  // namespace recognizer
