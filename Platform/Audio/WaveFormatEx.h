// The wave format and streaming-buffer description records of the Windows
// sound interfaces, with their field order; the format keeps its 18 packed
// bytes, which wave files store as they are.
#pragma once

#include "WinTypes.h"

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;  // extra bytes that follow the record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

inline constexpr WORD WAVE_FORMAT_PCM_TAG = 1;

// What a streaming buffer is made with. dwSize is 20 as on 32-bit Windows,
// whatever this build's pointer size; the format is read, never kept.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    const WAVEFORMATEX* lpwfxFormat;
};

inline constexpr DWORD kBufferDescSize = 20;
