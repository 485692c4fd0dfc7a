// The sound of a playing show: the speech of the played range mixed, 40 ms
// at a time, with the sound clip the media queue has due, written as a wave.
#pragma once
#include <cstdint>

#include "MediaQueue.h"
#include "ShowData.h"
#include "WaveFormatEx.h"

// 1 when `path` holds the mix of [startMs, endMs) in `format`, 0 when the
// speech or a clip cannot be read or the file cannot be written. The clips
// are read from `media`, so the clips mixed in have run their course there.
int32_t MakeTemporaryWave(ShowData& show, MediaQueue& media, const WAVEFORMATEX& format, uint32_t startMs,
                          uint32_t endMs, const char* path);
