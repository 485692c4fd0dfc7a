// The multimedia time and the sleep of the Windows API, on the steady clock.
#pragma once

#include <cstdint>

// Milliseconds on a steady clock of unspecified base, in 32 bits: the value
// wraps about every 49.7 days, so callers compare differences (unsigned
// subtraction), never raw values.
uint32_t timeGetTime();

// Blocks the calling thread for at least ms milliseconds.
void Sleep(uint32_t ms);
