// Readers of the five show track files of a head animation pack. All are
// little-endian: a head of int32 count and int32 tag (14 for the viseme,
// expression and motion tracks, 0 for the action and sound-clip tracks),
// then the cues:
//   viseme      uint16 id, int32 start, int32 end, int32 value
//   expression  uint16 id, int32 start, int32 end, int32 intensity
//   motion      int16 pitch, int16 yaw, int16 roll, int32 start, int32 end
//   action      int32 start, int32 end, uint16 type, then by type
//                 0: uint16 value, text A, text B; 1 and 2: one text; else nothing
//   sound clip  int32 start, int32 end, int32 value, clip name, int32 volume
// A text is a uint16 length that counts its terminating NUL, then its bytes.
//
// The count is believed only as far as the file goes: the array is sized for
// no more cues than the rest of the file could hold at the smallest cue, a
// negative count is 0, and a cue cut off by the end of the file is dropped
// with everything after it. A text longer than its field keeps field - 1
// characters and a NUL; its other bytes are skipped. Action cues of a type
// other than 0-2 are read past and not stored.
//
// Each reads one track into the show data's array and returns 1; an empty
// path (the pack has no such track) is success and changes nothing. 0 when
// the file cannot be opened or has no whole head (nothing changes), or when
// the tag is wrong (the array is left empty).
#pragma once

#include <cstdint>

class ShowData;

int32_t ReadVisemeTrack(const char* path, ShowData& show);
int32_t ReadExpressionTrack(const char* path, ShowData& show);
int32_t ReadHeadMotionTrack(const char* path, ShowData& show);
int32_t ReadActionTrack(const char* path, ShowData& show);
int32_t ReadSoundClipTrack(const char* path, ShowData& show);
