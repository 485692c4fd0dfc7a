// The time base of a head player: a function the player thread calls with a
// command and the data it was installed with.
#pragma once

#include <cstdint>

// Returns the time in milliseconds (CLOCK_GET_TIME), or hears that playback
// ended or was stopped (CLOCK_STOP; the result is ignored). A clock answers
// any other command with 0. Called on the player thread with no lock held;
// it must not wait for the thread that drives the player.
using PlayerClockFn = int (*)(int command, void* data);

constexpr int CLOCK_GET_TIME = 0;
constexpr int CLOCK_STOP = 1;

// The data the player hands DefaultClock; the clock itself keeps nothing.
struct DefaultClockState {};

// CLOCK_GET_TIME gives timeGetTime milliseconds (the player uses only
// differences, so the base does not matter); anything else gives 0.
int DefaultClock(int command, void* data);
