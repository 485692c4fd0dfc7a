/*
 * Holds a show's cue arrays and reads its speech from a temporary copy of the wave file.
 * CopyWaveFile empties the cues and makes the copy, OpenWave checks its format and finds the
 * samples, and ReadSamples and SeekSamples then move through them. Both work on dataChunk_, whose
 * size is the bytes still left, while dataOffset_ and dataBytes_ keep the full extent. CloseWave
 * leaves the copy in place for another OpenWave; Release gives up the copy and the arrays.
 */
#include "ShowData.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

#include "PackFile.h"
#include "TempFileName.h"

namespace {

// Copies the whole file `from` over the file `to`; false when any step fails.
bool CopyFileOver(const char* from, const char* to) {
    PackFile source;
    PackFile target;
    if (!source.OpenRead(from) || !target.CreateWrite(to)) {
        return false;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kPackCopyBufferSize]);
    FileErrorCause cause;
    bool copied = buffer && target.CopyFrom(source, source.Remaining(), buffer.get(), cause);
    // Close stands first so that it runs even after a failed copy, and its own failure fails the
    // whole copy.
    return target.Close() && copied;
}

}  // namespace

ShowData::~ShowData() {
    Release();
}

void ShowData::Release() {
    CloseWave();
    visemes_.Free();
    expressions_.Free();
    headMotions_.Free();
    actions_.Free();
    for (int32_t& count : actionTypeCounts_) {
        count = 0;
    }
    soundClips_.Free();
    DeleteWaveCopy();
}

void ShowData::DeleteWaveCopy() {
    if (wavePath_[0] != '\0') {
        unlink(wavePath_);
    }
    wavePath_[0] = '\0';
}

int32_t ShowData::CopyWaveFile(const char* path) {
    // Setting the counts to 0 keeps the blocks for the next load, where Release frees them. This
    // happens before the path is checked, so a failed call leaves no cues and no copy.
    visemes_.SetCount(0);
    expressions_.SetCount(0);
    headMotions_.SetCount(0);
    actions_.SetCount(0);
    for (int32_t& count : actionTypeCounts_) {
        count = 0;
    }
    soundClips_.SetCount(0);
    playFrom_ = 0;
    playTo_ = 0;
    sampleCount_ = 0;
    DeleteWaveCopy();
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    char copy[kMaxPath];
    if (MakeTempFileName("wav", 0, copy) == 0) {
        return 0;
    }
    if (!CopyFileOver(path, copy)) {
        // wavePath_ is still empty here, so DeleteWaveCopy would never find this partial file.
        unlink(copy);
        return 0;
    }
    CopyBounded(wavePath_, sizeof wavePath_, copy);
    return 1;
}

int32_t ShowData::OpenWave() {
    CloseWave();
    if (wavePath_[0] == '\0') {
        return 0;
    }
    // Opened into locals; the members change only after the last check has passed.
    std::unique_ptr<RiffFile> file;
    std::unique_ptr<WaveFormat> format;
    RiffChunk riffChunk;
    if (WaveOpenForRead(wavePath_, file, format, riffChunk) != 0) {
        return 0;
    }
    // The byte rate and block must follow from the rest: readers size their
    // reads by them.
    constexpr uint16_t kBlock = kSpeechChannels * kSpeechBitsPerSample / 8;
    if (format->samplesPerSec != kSpeechSampleRate || format->channels != kSpeechChannels ||
        format->bitsPerSample != kSpeechBitsPerSample || format->blockAlign != kBlock ||
        format->avgBytesPerSec != kSpeechSampleRate * kBlock) {
        return 0;
    }
    RiffChunk dataChunk;
    if (WaveSeekToData(*file, dataChunk, riffChunk) != 0) {
        return 0;
    }
    wave_ = std::move(file);
    format_ = *format;
    dataChunk_ = dataChunk;
    dataOffset_ = dataChunk.dataOffset;
    dataBytes_ = dataChunk.size;
    // Two bytes a sample: 32000 bytes give 16000 samples, one second. Halving also makes any
    // 32-bit size fit an int32.
    sampleCount_ = static_cast<int32_t>(dataBytes_ / 2);
    return 1;
}

void ShowData::CloseWave() {
    wave_.reset();
}

std::unique_ptr<int16_t[]> ShowData::ReadSamples(uint32_t bytes, uint32_t& read) {
    read = 0;
    if (!wave_) {
        return nullptr;
    }
    // No larger than the data left, whatever is asked; sized in samples,
    // rounded up, so the caller may read it as 16-bit data.
    bytes = std::min(bytes, dataChunk_.size);
    // 5 bytes take (5 + 1) / 2 = 3 samples. The block starts zeroed, so bytes that are not read
    // stay 0.
    std::unique_ptr<int16_t[]> block(
        new (std::nothrow) int16_t[(static_cast<uint64_t>(bytes) + 1) / 2]());
    if (!block) {
        return nullptr;
    }
    uint32_t got = 0;
    if (WaveReadData(*wave_, bytes, reinterpret_cast<uint8_t*>(block.get()), dataChunk_, got) !=
        0) {
        return nullptr;
    }
    read = got;
    return block;
}

// Despite the name, position counts bytes from the first sample, and origin must be 0. A position
// equal to dataBytes_ is accepted and leaves nothing to read.
int32_t ShowData::SeekSamples(int64_t position, int32_t origin) {
    if (!wave_ || origin != 0 || position < 0 || position > static_cast<int64_t>(dataBytes_)) {
        return 0;
    }
    if (wave_->Seek(static_cast<int64_t>(dataOffset_) + position, SEEK_SET) < 0) {
        return 0;
    }
    // Seeking to byte 100 of 1000 leaves 900, the limit ReadSamples then applies.
    dataChunk_.size = dataBytes_ - static_cast<uint32_t>(position);
    return 1;
}

void ShowData::SetPlayRange(int32_t from, int32_t to) {
    playFrom_ = from;
    playTo_ = to;
}

const ActionCue* ShowData::FindBackgroundCue(int32_t n) const {
    if (n < 0) {
        return nullptr;
    }
    for (int32_t i = 0; i < actions_.Count(); ++i) {
        const ActionCue* cue = actions_.At(i);
        // n drops only on background cues: with types 1, 2, 1 and n = 1, the third cue is
        // returned.
        if (cue->type == ACTION_BACKGROUND && n-- == 0) {
            return cue;
        }
    }
    return nullptr;
}

int32_t ShowData::SetActionTypeCount(int32_t type, int32_t n) {
    if (n < 0) {
        return 0;
    }
    // The types share one array, so its count is the sum: with counts 2, 3, 1, setting type 1 to 5
    // gives 8. Summing in 64 bits keeps the limit test below exact.
    int64_t sum = n;
    for (int32_t t = 0; t < 3; ++t) {
        if (t != type) {
            sum += actionTypeCounts_[t];
        }
    }
    if (sum > std::numeric_limits<int32_t>::max() ||
        !actions_.SetCount(static_cast<int32_t>(sum))) {
        return 0;
    }
    // Stored only once the array has its new count, so a failure changes neither.
    actionTypeCounts_[type] = n;
    return 1;
}
