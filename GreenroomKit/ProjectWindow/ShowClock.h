// The clock of a playing show: the elapsed time of the sound stream plus the
// start of the played range, so mouth, face and sound stay together.
//
// Runs on the player thread. It reaches the show's window only through its
// repaint target, which posts the paint; it never calls into a widget.
#pragma once
#include <atomic>
#include <cstdint>

#include "ShowData.h"
#include "SoundDevice.h"
#include "SoundStream.h"

struct ShowClockData {
    std::atomic<SoundStream*> stream{nullptr};
    SoundDevice* device = nullptr;  // released when playback ends
    std::atomic<int32_t> startOffset{0};
    std::atomic<ShowData*> show{nullptr};
};

// CLOCK_GET_TIME: the show time in ms, also stored as the show's play
// position (0 without a stream). CLOCK_STOP: the stream stops and closes, the
// device is released and the play position goes back to the start.
int ShowClock(int command, void* data);
