#include "TrackReaders.h"

#include <algorithm>

#include "ByteOrder.h"
#include "DisplayNames.h"
#include "PackFile.h"
#include "ShowData.h"

namespace {

constexpr int32_t kCueTrackTag = 14;  // viseme, expression and motion tracks
constexpr int32_t kListTrackTag = 0;  // action and sound-clip tracks

// Bytes of each track's cues (of the smallest one where they vary).
constexpr size_t kFixedCueBytes = 14;  // viseme, expression and motion cues
constexpr size_t kActionCueFixedBytes = 10;  // a type without payload
constexpr size_t kSoundClipCueTimesBytes = 12;  // start, end, value
constexpr size_t kSmallestSoundClipCue = kSoundClipCueTimesBytes + 2 + 4;  // empty name, volume

int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(LoadU32(p));
}

// end - start in 32-bit wrap-around arithmetic, as the times are also read
// as unsigned sample counts; never a signed overflow.
int32_t Duration(int32_t start, int32_t end) {
    return static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start));
}

enum class TrackOpen { NoTrack, Failed, Open };

struct TrackHead {
    int32_t count;
    int32_t tag;
};

TrackOpen OpenTrack(const char* path, PackFile& file, TrackHead& head) {
    if (path == nullptr || path[0] == '\0') {
        return TrackOpen::NoTrack;
    }
    uint8_t bytes[8];
    if (!file.OpenRead(path) || file.Read(bytes, sizeof bytes) != PackRead::Ok) {
        return TrackOpen::Failed;
    }
    head.count = LoadI32(bytes);
    head.tag = LoadI32(bytes + 4);
    return TrackOpen::Open;
}

// Reads a text (uint16 length, NUL included, then its bytes) into a field of
// `size` bytes: at most size - 1 characters and a NUL, the rest skipped.
// false when the file ends inside it.
bool ReadText(PackFile& file, char* field, size_t size) {
    uint16_t length = 0;
    if (file.ReadU16(length) != PackRead::Ok) {
        return false;
    }
    size_t kept = std::min<size_t>(length, size - 1);
    if (file.Read(field, kept) != PackRead::Ok) {
        return false;
    }
    field[kept] = '\0';
    return file.Skip(length - kept);
}

// How a cue reader fared with one cue.
enum class CueRead { CutOff, Stored, Skipped };

// The array of one cue kind in the show data.
template <typename Cue>
struct CueAccess {
    int32_t (ShowData::*setCount)(int32_t);
    int32_t (ShowData::*getCount)() const;
    Cue* (ShowData::*at)(int32_t);
};

// Opens the track, calls prepare(), sizes the array for the cues the file
// can hold, checks the tag and reads the cues in order with readCue(file,
// cue), which fills everything but the duration. The count ends at the cues
// stored.
template <typename Cue, typename ReadCue, typename Prepare>
int32_t ReadTrack(const char* path, ShowData& show, int32_t tag, size_t smallestCue,
                  const CueAccess<Cue>& access, ReadCue readCue, Prepare prepare) {
    PackFile file;
    TrackHead head;
    switch (OpenTrack(path, file, head)) {
        case TrackOpen::NoTrack:
            return 1;
        case TrackOpen::Failed:
            return 0;
        case TrackOpen::Open:
            break;
    }
    prepare();
    int64_t fits = static_cast<int64_t>(file.Remaining() / smallestCue);
    int32_t count = static_cast<int32_t>(std::clamp<int64_t>(head.count, 0, fits));
    if ((show.*access.setCount)(count) == 0) {
        count = (show.*access.getCount)();  // no more than the array already holds
    }
    if (head.tag != tag) {
        (show.*access.setCount)(0);
        return 0;
    }
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        Cue cue{};
        CueRead result = readCue(file, cue);
        if (result == CueRead::CutOff) {
            break;
        }
        if (result == CueRead::Stored) {
            cue.duration = Duration(cue.start, cue.end);
            *(show.*access.at)(stored++) = cue;
        }
    }
    (show.*access.setCount)(stored);
    return 1;
}

// The viseme, expression and motion tracks: tag 14 and cues of 14 bytes,
// each decoded by decode(bytes, cue).
template <typename Cue, typename Decode>
int32_t ReadFixedCueTrack(const char* path, ShowData& show, const CueAccess<Cue>& access,
                          Decode decode) {
    return ReadTrack(path, show, kCueTrackTag, kFixedCueBytes, access,
                     [&decode](PackFile& file, Cue& cue) {
                         uint8_t bytes[kFixedCueBytes];
                         if (file.Read(bytes, sizeof bytes) != PackRead::Ok) {
                             return CueRead::CutOff;
                         }
                         decode(bytes, cue);
                         return CueRead::Stored;
                     },
                     [] {});
}

// The viseme and expression tracks share one cue layout: uint16 id (read
// unsigned), int32 start, int32 end, int32 value; the cue is named by its id.
template <typename Cue, typename Id>
int32_t ReadIdCueTrack(const char* path, ShowData& show, const CueAccess<Cue>& access,
                       Id Cue::*id, int32_t Cue::*value,
                       int32_t (*name)(int32_t, size_t, char*)) {
    return ReadFixedCueTrack(path, show, access, [=](const uint8_t* b, Cue& cue) {
        cue.*id = LoadU16(b);
        cue.start = LoadI32(b + 2);
        cue.end = LoadI32(b + 6);
        cue.*value = LoadI32(b + 10);
        name(cue.*id, kCueNameSize - 1, cue.name);
    });
}

}  // namespace

int32_t ReadVisemeTrack(const char* path, ShowData& show) {
    const CueAccess<VisemeCue> access{&ShowData::SetVisemeCount, &ShowData::GetVisemeCount,
                                      &ShowData::GetViseme};
    return ReadIdCueTrack(path, show, access, &VisemeCue::viseme, &VisemeCue::value,
                          VisemeShortName);
}

int32_t ReadExpressionTrack(const char* path, ShowData& show) {
    const CueAccess<ExpressionCue> access{&ShowData::SetExpressionCount,
                                          &ShowData::GetExpressionCount, &ShowData::GetExpression};
    return ReadIdCueTrack(path, show, access, &ExpressionCue::expression,
                          &ExpressionCue::intensity, ExpressionDisplayName);
}

int32_t ReadHeadMotionTrack(const char* path, ShowData& show) {
    const CueAccess<HeadMotionCue> access{&ShowData::SetHeadMotionCount,
                                          &ShowData::GetHeadMotionCount, &ShowData::GetHeadMotion};
    return ReadFixedCueTrack(path, show, access, [](const uint8_t* b, HeadMotionCue& cue) {
        cue.pitch = static_cast<int16_t>(LoadU16(b));
        cue.yaw = static_cast<int16_t>(LoadU16(b + 2));
        cue.roll = static_cast<int16_t>(LoadU16(b + 4));
        cue.start = LoadI32(b + 6);
        cue.end = LoadI32(b + 10);
    });
}

int32_t ReadActionTrack(const char* path, ShowData& show) {
    bool opened = false;
    auto prepare = [&show, &opened] {
        opened = true;
        show.SetActionType0Count(0);
        show.SetActionType1Count(0);
        show.SetActionType2Count(0);
    };
    int32_t typeCounts[3] = {};
    const CueAccess<ActionCue> access{&ShowData::SetActionCount, &ShowData::GetActionCount,
                                      &ShowData::GetActionCue};
    auto readCue = [&typeCounts](PackFile& file, ActionCue& cue) {
        uint8_t b[kActionCueFixedBytes];
        if (file.Read(b, sizeof b) != PackRead::Ok) {
            return CueRead::CutOff;
        }
        cue.start = LoadI32(b);
        cue.end = LoadI32(b + 4);
        cue.type = LoadU16(b + 8);
        switch (cue.type) {
            case ACTION_VALUE_TEXTS: {
                ActionValueTexts& texts = cue.payload.valueTexts;
                uint16_t value = 0;
                if (file.ReadU16(value) != PackRead::Ok ||
                    !ReadText(file, texts.textA, sizeof texts.textA) ||
                    !ReadText(file, texts.textB, sizeof texts.textB)) {
                    return CueRead::CutOff;
                }
                texts.value = value;
                break;
            }
            case ACTION_BACKGROUND:
            case ACTION_TEXT:
                if (!ReadText(file, cue.payload.text, sizeof cue.payload.text)) {
                    return CueRead::CutOff;
                }
                break;
            default:
                return CueRead::Skipped;  // no payload, nothing acts on it
        }
        ++typeCounts[cue.type];
        return CueRead::Stored;
    };
    if (ReadTrack(path, show, kListTrackTag, kActionCueFixedBytes, access, readCue, prepare) ==
        0) {
        return 0;
    }
    if (!opened) {
        return 1;  // no track
    }
    show.SetActionType0Count(typeCounts[ACTION_VALUE_TEXTS]);
    show.SetActionType2Count(typeCounts[ACTION_TEXT]);
    show.SetActionType1Count(typeCounts[ACTION_BACKGROUND]);
    return 1;
}

int32_t ReadSoundClipTrack(const char* path, ShowData& show) {
    const CueAccess<SoundClipCue> access{&ShowData::SetSoundClipCount,
                                         &ShowData::GetSoundClipCount, &ShowData::GetSoundClip};
    return ReadTrack(path, show, kListTrackTag, kSmallestSoundClipCue, access,
                     [](PackFile& file, SoundClipCue& cue) {
                         uint8_t b[kSoundClipCueTimesBytes];
                         uint32_t volume = 0;
                         if (file.Read(b, sizeof b) != PackRead::Ok ||
                             !ReadText(file, cue.name, sizeof cue.name) ||
                             file.ReadU32(volume) != PackRead::Ok) {
                             return CueRead::CutOff;
                         }
                         cue.start = LoadI32(b);
                         cue.end = LoadI32(b + 4);
                         cue.value = LoadI32(b + 8);
                         cue.volume = static_cast<int32_t>(volume);
                         return CueRead::Stored;
                     },
                     [] {});
}
