// A head animation pack played as the Project Window plays it: its speech
// and tracks loaded as the program loads them, its cues turned into the
// player's events for the whole show and for a selection, and the scheduler
// and the media queue run through the show frame by frame as the player and
// the sound mix run them. Every frame's packed viseme and expression weights
// must stay within 0 to 63.
#include <cstdlib>
#include <memory>

#include "FapScheduler.h"
#include "FuzzSupport.h"
#include "MediaQueue.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "ShowOfPackage.h"
#include "ShowSchedule.h"

namespace {

// Frames evaluated a playback, spread over its range.
constexpr uint32_t kFrames = 64;

void CheckWeights(int32_t packed) {
    const auto weight1 = static_cast<uint32_t>(packed) >> 8 & 0xFF;
    const auto weight2 = static_cast<uint32_t>(packed) & 0xFF;
    if (weight1 > 63 || weight2 > 63) {
        FuzzFinding("a frame's packed weight is beyond 63");
    }
}

void Play(const ShowData& show, const ShowPackage& package) {
    const PlayRange range = ShowPlayRange(show);
    if (range.IsEmpty()) {
        return;
    }
    FapScheduler scheduler(kBuiltInFapTables);
    MediaQueue media;
    PlayerEventSink sink(scheduler, media);
    std::srand(1);  // the blinks of a program's first play
    QueueShowEvents(show, package, range, sink);
    const uint32_t length = range.endMs - range.startMs;
    for (uint32_t k = 0; k <= kFrames; ++k) {
        const uint32_t time = range.startMs + static_cast<uint32_t>(uint64_t{length} * k / kFrames);
        scheduler.AdvanceClock(static_cast<int32_t>(time - scheduler.GetClock()));
        FapFrame frame;
        scheduler.Evaluate(frame);
        CheckWeights(frame[0]);
        CheckWeights(frame[1]);
        media.AdvanceClock(static_cast<int32_t>(time - static_cast<uint32_t>(media.GetClock())));
        char picture[kMaxPath];
        media.PopDueImage(picture);
        std::unique_ptr<int16_t[]> sound;
        uint32_t bytes = 0;
        int32_t volume = 0;
        media.ReadDueSound(40, sound, bytes, volume);
    }
}

}  // namespace

PV_FUZZ_TARGET(data, size) {
    const std::string path = FuzzInputFile(data, size, "input.hap");
    ShowPackage package;
    if (package.ReadPack(path.c_str(), 0) != 1) {
        return;
    }
    ShowData show;
    LoadShowOfPackage(package, show);
    Play(show, package);
    // A selection of the middle half.
    const int32_t samples = show.GetSampleCount();
    show.SetPlayRange(samples / 4, samples / 4 * 3);
    Play(show, package);
}
