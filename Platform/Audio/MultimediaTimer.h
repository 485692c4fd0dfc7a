// Multimedia timer events: a callback on a thread of its own, once or every
// period milliseconds. Late ticks are not caught up: a tick that runs long
// is followed by the next one a period after it ends.
#pragma once

#include "WinTypes.h"

using LPTIMECALLBACK = void (*)(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);

inline constexpr UINT TIME_ONESHOT = 0;
inline constexpr UINT TIME_PERIODIC = 1;
inline constexpr UINT TIMERR_NOERROR = 0;
inline constexpr UINT MMSYSERR_INVALPARAM = 11;

// Starts a timer whose first tick comes `delay` ms from now (the resolution
// is accepted and not needed). The timer's id, or 0 for a delay of 0, no
// callback, another event kind, or when no thread can be started.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                  UINT event);

// Ends the timer: no tick starts after it returns. Called on another thread
// it also waits until a running tick has ended; called inside the timer's own
// tick it returns at once, and the timer thread ends after that tick.
// MMSYSERR_INVALPARAM for an id that is not (or no longer) a running timer.
UINT timeKillEvent(UINT id);
