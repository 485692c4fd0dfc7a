/*
 * Writes the speech of a show, mixed with its due sound clips, to a wave file. The entry function
 * opens the speech, moves to the selection if there is one, creates the file and closes both
 * again. In between, WriteMix advances the media queue's clock and the speech together in equal
 * steps, so that a clip lands at its own time.
 */
#include "TemporaryWave.h"

#include <algorithm>
#include <memory>

#include "PcmMix.h"
#include "ShowSchedule.h"
#include "WaveFile.h"

namespace {

constexpr uint32_t kStepMs = 40;

WaveFormat ToWaveFormat(const WAVEFORMATEX& f) {
    WaveFormat w;
    w.formatTag = f.wFormatTag;
    w.channels = f.nChannels;
    w.samplesPerSec = f.nSamplesPerSec;
    w.avgBytesPerSec = f.nAvgBytesPerSec;
    w.blockAlign = f.nBlockAlign;
    w.bitsPerSample = f.wBitsPerSample;
    w.extraSize = 0;
    return w;
}

// Mixes and writes the range; false on the first failure.
bool WriteMix(ShowData& show, MediaQueue& media, uint32_t stepBytes, uint32_t total, uint32_t startMs,
              uint32_t endMs, RiffFile& file, RiffBufferState& state) {
    uint32_t written = 0;
    for (uint32_t time = startMs; written < total;) {
        // Moves the queue's clock by the difference, so it lands on this step's show time: a clock
        // at 0 jumps 3,000 ms for a range starting there, then 40 ms a step.
        media.AdvanceClock(static_cast<int32_t>(time) - media.GetClock());
        std::unique_ptr<int16_t[]> clip;
        uint32_t clipBytes = 0;
        int32_t volume = 0;
        if (!media.ReadDueSound(kStepMs, clip, clipBytes, volume)) return false;
        uint32_t read = 0;
        // Reads follow on from the last position, so one seek before the loop is enough.
        std::unique_ptr<int16_t[]> speech = show.ReadSamples(stepBytes, read);
        if (!speech || read == 0) return false;
        std::unique_ptr<int16_t[]> mixed;
        size_t mixedBytes = 0;
        if (!MixPcm16(speech.get(), read, clip.get(), clip ? clipBytes : 0, kStepMs, mixed, mixedBytes, volume))
            return false;
        // Cuts the last block to the bytes still owed: a 30 ms selection takes 960 of a 1,280-byte
        // step.
        const uint32_t bytes = static_cast<uint32_t>(std::min<size_t>(mixedBytes, total - written));
        uint32_t taken = 0;
        if (WaveWriteData(file, bytes, reinterpret_cast<const uint8_t*>(mixed.get()), taken, state) != 0)
            return false;
        written += taken;
        time += kStepMs;
        if (time >= endMs) break;
    }
    return true;
}

}  // namespace

int32_t MakeTemporaryWave(ShowData& show, MediaQueue& media, const WAVEFORMATEX& format, uint32_t startMs,
                          uint32_t endMs, const char* path) {
    if (!show.OpenWave()) return 0;
    uint32_t samples = static_cast<uint32_t>(show.GetSampleCount());
    if (HasSelection(show)) {
        // The seek is in bytes, two to a sample: sample 48,000 is at byte 96,000. Widening before
        // the doubling keeps it from overflowing.
        if (!show.SeekSamples(static_cast<int64_t>(show.GetPlayRangeFrom()) * 2, 0)) {
            show.CloseWave();
            return 0;
        }
        samples = static_cast<uint32_t>(show.GetPlayRangeTo() - show.GetPlayRangeFrom());
    }
    // At 32,000 bytes a second, 40 ms is 1,280 bytes.
    const uint32_t stepBytes = format.nAvgBytesPerSec * kStepMs / 1000;
    const uint32_t total = samples * format.wBitsPerSample / 8;

    std::unique_ptr<RiffFile> file;
    RiffChunk formatChunk{}, riffChunk{}, dataChunk{};
    RiffBufferState state{};
    if (WaveCreateForWrite(path, file, ToWaveFormat(format), nullptr, formatChunk, riffChunk) != 0 || !file) {
        show.CloseWave();
        return 0;
    }
    if (WaveStartDataWrite(*file, dataChunk, state) != 0) {
        show.CloseWave();
        file.reset();
        return 0;
    }
    int32_t result = 1;
    if (startMs < endMs && !WriteMix(show, media, stepBytes, total, startMs, endMs, *file, state)) result = 0;
    show.CloseWave();
    // Runs after a failed mix too, so the file is closed either way; a failure here also makes the
    // result 0.
    if (WaveCloseWrite(file, dataChunk, riffChunk, state, samples) != 0) result = 0;
    return result;
}
