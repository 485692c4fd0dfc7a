/*
 * Serves the recorder's temporary wave as 16-bit values, whatever the stored sample width, and
 * keeps the mean level of the last complete noise recording or loaded file. Both ways of filling
 * the wave end in the same block-by-block averaging, which reads through ReadSamples like any
 * other user. Construction does not throw on a recorder failure, so InitResult has to be checked
 * before use.
 */
#include "WaveAudio.h"

#include <chrono>
#include <thread>

#include "ErrorCodes.h"
#include "MessageBox.h"
#include "Report.h"

namespace {

constexpr int kDcBlock = 512;

}  // namespace

WaveAudio::WaveAudio(int sampleRate, int bitsPerSample, uint32_t sizeLimit)
    : recorder_(sizeLimit) {
    initResult_ = recorder_.Init(sampleRate, bitsPerSample);
}

int WaveAudio::RecordNoise() {
    const int started = recorder_.Start();
    if (started != 0) {
        return started;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kNoiseMs));
    // Stopped before averaging: while recording runs, a read past the end waits for more data
    // instead of coming back short.
    const int stopped = recorder_.Stop();
    if (stopped != 0) {
        return stopped;
    }
    dcOffset_ = ComputeDcOffset();
    return 0;
}

int WaveAudio::LoadWaveFile(const char* path) {
    const int loaded = recorder_.LoadWaveFile(path);
    if (loaded != 0) {
        return loaded;
    }
    // Held in a local, so that a mean cut short by a stop request never replaces dcOffset_.
    const int16_t offset = ComputeDcOffset();
    if (StopRequested()) {
        return RECORDER_ERR_STOPPED;  // the offset of part of the data
    }
    dcOffset_ = offset;
    return 0;
}

int WaveAudio::ReadSamples(int position, int count, int16_t* out) {
    if (position < 0 || count <= 0) {
        return 0;
    }
    uint32_t got = 0;
    switch (recorder_.BlockSize()) {
        case 1: {
            // Read as bytes into the front of out, then widened from the back.
            auto* bytes = reinterpret_cast<uint8_t*>(out);
            if (recorder_.ReadData(bytes, static_cast<uint32_t>(position),
                                   static_cast<uint32_t>(count), &got) != 0) {
                return 0;
            }
            // Widened sample i covers bytes 2i and 2i + 1, so going backwards overwrites no byte
            // that is still to be read.
            for (int i = static_cast<int>(got) - 1; i >= 0; --i) {
                out[i] = bytes[i];
            }
            return static_cast<int>(got);
        }
        case 2: {
            // Doubled in 64 bits: position 2147483647 becomes 4294967294, and adding any count
            // then exceeds the 32-bit offsets and yields 0 samples.
            const uint64_t offset = 2 * static_cast<uint64_t>(position);
            const uint64_t bytes = 2 * static_cast<uint64_t>(count);
            if (offset + bytes > UINT32_MAX ||
                recorder_.ReadData(out, static_cast<uint32_t>(offset),
                                   static_cast<uint32_t>(bytes), &got) != 0) {
                return 0;
            }
            // An odd last byte is dropped: 5 bytes give 2 samples.
            return static_cast<int>(got / 2);
        }
        default:
            ReportError("WaveAudio::ReadSamples", -1,
                        "Unknown sample block alignment (!= 1 byte or 2 bytes)");
            ShowMessageBox("Unknown sample block alignment (!= 1 byte or 2 bytes)", "Error", true);
            return 0;
    }
}

int16_t WaveAudio::ComputeDcOffset() {
    int16_t block[kDcBlock];
    int64_t sum = 0;  // a long recording overflows 32 bits
    int64_t samples = 0;
    for (int position = 0; !StopRequested(); position += kDcBlock) {
        const int got = ReadSamples(position, kDcBlock, block);
        for (int i = 0; i < got; ++i) {
            sum += block[i];
        }
        samples += got;
        // A short block means the end of the data or a failed read. A wave of exactly 1024 samples
        // takes a third read, which delivers 0.
        if (got < kDcBlock) {
            break;
        }
    }
    return samples > 0 ? static_cast<int16_t>(sum / samples) : 0;
}

int WaveAudio::GetCapacity() const {
    const int block = recorder_.BlockSize();
    return block > 0 ? static_cast<int>(recorder_.SizeLimit() / static_cast<uint32_t>(block)) : 0;
}
