// Whether a recognition takes a wave: one it can open and read, with data,
// in the configuration's channels (mono), rate and sample width. The format
// tag is not examined. A wave refused is reported in one line that names it
// and says why.
#pragma once

bool WaveIsAccepted(const char* path, unsigned sampleRate, unsigned bitsPerSample);
