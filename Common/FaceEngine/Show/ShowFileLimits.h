// The most a reader of show files extracts. The formats bound nothing: a
// chunk's length is 32 bits, and a sparse file claims any length in a few
// blocks of disk, each of which a reader would copy to the temporary folder.
// Every kind of element therefore has a cap far above what a show holds, and
// so has each pack's total and a project's chunks; a reader checks them all
// before it extracts anything, and refuses a file that breaks one. What the
// caps let through must still fit in the temporary folder's free room,
// which the reader checks next (ShowFileBreach.h).
#pragma once

#include <cstdint>

inline constexpr uint64_t kMebibyte = 1024 * 1024;

// The face picture and mask (256 x 256), the teeth (64 x 16) and the
// backgrounds, each a baseline JPEG: a 256 x 256 picture at the highest
// quality takes about 200 KB.
inline constexpr uint64_t kMaxPictureElementBytes = 16 * kMebibyte;
// The binary face model: 12 bytes a vertex and 40 a triangle, so this holds
// over a million triangles; a head has a few thousand.
inline constexpr uint64_t kMaxMeshElementBytes = 64 * kMebibyte;
// A viseme, expression, motion, action or sound-clip track: 14 to 548 bytes
// a cue, so hundreds of thousands of cues.
inline constexpr uint64_t kMaxTrackElementBytes = 16 * kMebibyte;
// The speech, 16,000 samples a second of 16-bit mono: 32,000 bytes a
// second, so 3 hours 29 minutes.
inline constexpr uint64_t kMaxSpeechElementBytes = 384 * kMebibyte;
// A sound clip, a wave of any format: 17 minutes of 48 kHz 16-bit stereo.
inline constexpr uint64_t kMaxAudioClipElementBytes = 192 * kMebibyte;

// All the elements one pack read extracts, together: the longest speech and
// eight of the longest clips, and still what a project's chunk can hold.
inline constexpr uint64_t kMaxPackElementBytes = 2048 * kMebibyte;

// A project's info chunk: its two records take 1,076 bytes.
inline constexpr uint64_t kMaxProjectInfoChunkBytes = kMebibyte;
// A project's head definition or head animation chunk: a whole pack, its
// elements with the info records and names around them.
inline constexpr uint64_t kMaxProjectPackChunkBytes = kMaxPackElementBytes + 16 * kMebibyte;
static_assert(kMaxProjectPackChunkBytes <= 0xFFFFFFFFu, "a chunk's length is 32 bits");
// All the chunks one project read copies, a repeated chunk each time.
inline constexpr uint64_t kMaxProjectChunkBytes =
    2 * kMaxProjectPackChunkBytes + kMaxProjectInfoChunkBytes;
