// A sound clip of a show played through the media queue: due, read in 40 ms
// steps past its end (so it loops), entered late once, and a picture cue.
#include <memory>

#include "FuzzSupport.h"
#include "MediaQueue.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "clip.wav");
    MediaQueue queue;
    queue.AddSoundClip(path.c_str(), 80, 0, 400);
    queue.AddSoundClip(path.c_str(), 50, 420, 200);
    queue.AddImage(path.c_str(), 10);
    for (int step = 0; step < 20; ++step) {
        std::unique_ptr<int16_t[]> buffer;
        uint32_t bytes = 0;
        int32_t volume = 0;
        if (queue.ReadDueSound(40, buffer, bytes, volume) != 1) {
            break;
        }
        MediaQueue::FreeSoundBuffer(buffer);
        char picture[kMaxPath];
        queue.PopDueImage(picture);
        queue.AdvanceClock(step == 10 ? 90 : 40);
    }
}
