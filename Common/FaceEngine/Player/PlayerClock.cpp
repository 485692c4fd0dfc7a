/*
 * Answers a player's time queries from timeGetTime, wrapping into negative ints.
 */
#include "PlayerClock.h"

#include "SteadyTime.h"

int DefaultClock(int command, void*) {
    return command == CLOCK_GET_TIME ? static_cast<int>(timeGetTime()) : 0;
}
