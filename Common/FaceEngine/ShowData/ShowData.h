// The loaded show of a head animation pack in the form playback needs: the
// speech, copied to a temporary wave file that is opened while it is read,
// and five arrays of cues read from the pack's track files (TrackReaders.h).
//
// Results are 1 for success and 0 for failure. No lock inside: its owner
// guards it; only the play position and the repaint target are shared with
// the player thread, and they are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "CueArray.h"
#include "ProgramFolder.h"
#include "RepaintTarget.h"
#include "Riff.h"
#include "ShowCues.h"
#include "WaveFile.h"

// The only speech format playback takes: 16,000 samples a second, mono, 16 bits.
inline constexpr uint32_t kSpeechSampleRate = 16000;
inline constexpr uint16_t kSpeechChannels = 1;
inline constexpr uint16_t kSpeechBitsPerSample = 16;

class ShowData {
public:
    ShowData() = default;
    ~ShowData();  // Release

    ShowData(const ShowData&) = delete;
    ShowData& operator=(const ShowData&) = delete;

    // Closes the wave, frees the five arrays and deletes the temporary wave.
    void Release();

    // Empties every track, clears the play range and the sample count, deletes
    // the previous temporary wave and copies `path` to a new one (prefix
    // "wav"). An open wave stays open. On failure no copy is left and the
    // show has no wave path.
    int32_t CopyWaveFile(const char* path);

    // Closes any open wave and opens the temporary copy; accepts only PCM of
    // the speech format whose byte rate and block follow from it (32,000 and
    // 2), then keeps its format and data chunk and sets the sample count to
    // the data bytes / 2. Otherwise the wave is closed.
    int32_t OpenWave();
    void CloseWave();

    int32_t GetSampleCount() const { return sampleCount_; }
    const WaveFormat& GetWaveFormat() const { return format_; }

    // A new zero-filled block of up to `bytes` bytes of sample data from the
    // current position, never more than the data left (an odd count rounded
    // up to a whole sample); `read` is how many were read. Empty without an
    // open wave or when the read fails.
    std::unique_ptr<int16_t[]> ReadSamples(uint32_t bytes, uint32_t& read);

    // With origin 0 (from the start of the sample data) moves to byte
    // `position`; the bytes left to read become the data bytes - position.
    // 0 without an open wave, for another origin, for a position outside the
    // data or when the seek fails.
    int32_t SeekSamples(int64_t position, int32_t origin);

    // The played range in sample positions, set by the show's window; both 0
    // after CopyWaveFile.
    void SetPlayRange(int32_t from, int32_t to);
    int32_t GetPlayRangeFrom() const { return playFrom_; }
    int32_t GetPlayRangeTo() const { return playTo_; }

    // Where playback is, in ms; written by the player thread.
    void SetPlayPosition(int32_t ms) { playPosition_.store(ms); }
    int32_t GetPlayPosition() const { return playPosition_.load(); }

    // The window to repaint while playing, or nullptr; it must outlive its use.
    void SetRepaintTarget(RepaintTarget* target) { repaintTarget_.store(target); }
    RepaintTarget* GetRepaintTarget() const { return repaintTarget_.load(); }

    int32_t GetVisemeCount() const { return visemes_.Count(); }
    int32_t GetExpressionCount() const { return expressions_.Count(); }
    int32_t GetHeadMotionCount() const { return headMotions_.Count(); }
    int32_t GetActionCount() const { return actions_.Count(); }
    int32_t GetBackgroundCueCount() const { return actionTypeCounts_[ACTION_BACKGROUND]; }
    int32_t GetSoundClipCount() const { return soundClips_.Count(); }

    // The cue at index, or nullptr outside 0 to count - 1.
    const VisemeCue* GetViseme(int32_t index) const { return visemes_.At(index); }
    const ExpressionCue* GetExpression(int32_t index) const { return expressions_.At(index); }
    const HeadMotionCue* GetHeadMotion(int32_t index) const { return headMotions_.At(index); }
    const ActionCue* GetActionCue(int32_t index) const { return actions_.At(index); }
    const SoundClipCue* GetSoundClip(int32_t index) const { return soundClips_.At(index); }
    VisemeCue* GetViseme(int32_t index) { return visemes_.At(index); }
    ExpressionCue* GetExpression(int32_t index) { return expressions_.At(index); }
    HeadMotionCue* GetHeadMotion(int32_t index) { return headMotions_.At(index); }
    ActionCue* GetActionCue(int32_t index) { return actions_.At(index); }
    SoundClipCue* GetSoundClip(int32_t index) { return soundClips_.At(index); }

    // The n-th action cue of type 1 in array order, or nullptr.
    const ActionCue* FindBackgroundCue(int32_t n) const;

    // Grow the array as needed and set the count; 0 (the count stays) for a
    // negative count or when growing fails. A type count also sets the count
    // of all action cues to the sum of the three.
    int32_t SetVisemeCount(int32_t n) { return visemes_.SetCount(n) ? 1 : 0; }
    int32_t SetExpressionCount(int32_t n) { return expressions_.SetCount(n) ? 1 : 0; }
    int32_t SetHeadMotionCount(int32_t n) { return headMotions_.SetCount(n) ? 1 : 0; }
    int32_t SetActionCount(int32_t n) { return actions_.SetCount(n) ? 1 : 0; }
    int32_t SetActionType0Count(int32_t n) { return SetActionTypeCount(ACTION_VALUE_TEXTS, n); }
    int32_t SetActionType1Count(int32_t n) { return SetActionTypeCount(ACTION_BACKGROUND, n); }
    int32_t SetActionType2Count(int32_t n) { return SetActionTypeCount(ACTION_TEXT, n); }
    int32_t SetSoundClipCount(int32_t n) { return soundClips_.SetCount(n) ? 1 : 0; }

private:
    int32_t SetActionTypeCount(int32_t type, int32_t n);
    void DeleteWaveCopy();

    int32_t playFrom_ = 0;
    int32_t playTo_ = 0;
    int32_t sampleCount_ = 0;
    WaveFormat format_{};
    char wavePath_[kMaxPath] = "";
    std::unique_ptr<RiffFile> wave_;
    RiffChunk dataChunk_{};      // its size counts down as data is read
    uint32_t dataOffset_ = 0;    // file offset of the sample data
    uint32_t dataBytes_ = 0;     // all of the sample data
    std::atomic<int32_t> playPosition_{0};
    std::atomic<RepaintTarget*> repaintTarget_{nullptr};

    CueArray<VisemeCue> visemes_;
    CueArray<ExpressionCue> expressions_;
    CueArray<HeadMotionCue> headMotions_;
    CueArray<ActionCue> actions_;
    int32_t actionTypeCounts_[3] = {};
    CueArray<SoundClipCue> soundClips_;
};
