/*
 * Drives a playing show's time from its sound and shuts that sound down when the player stops.
 */
#include "ShowClock.h"

#include "PlayerClock.h"

namespace {

void MoveTo(ShowData* show, int32_t ms) {
    if (!show) return;
    show->SetPlayPosition(ms);
    if (RepaintTarget* target = show->GetRepaintTarget()) target->RequestRepaint();
}

}  // namespace

int ShowClock(int command, void* data) {
    auto* clock = static_cast<ShowClockData*>(data);
    if (!clock) return 0;
    SoundStream* stream = clock->stream.load();
    if (command == CLOCK_GET_TIME) {
        if (!stream) return 0;
        // The stream counts from zero: 1,500 ms elapsed in a range starting at 3,000 ms gives show
        // time 4,500.
        const int32_t t = static_cast<int32_t>(stream->GetElapsedMs()) + clock->startOffset.load();
        MoveTo(clock->show.load(), t);
        return t;
    }
    if (command == CLOCK_STOP) {
        if (stream) {
            stream->Stop();
            stream->Close();
        }
        // Released after the stream, which was opened on this device.
        if (clock->device) clock->device->Release();
        MoveTo(clock->show.load(), clock->startOffset.load());
    }
    return 0;
}
