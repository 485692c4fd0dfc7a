// Reading and writing RIFF WAVE files through a buffered RIFF file.
//
// Results: 0 success, a WAVE_ERR_* code, or a RIFF_ERR_* code passed through
// from the file layer. Callers treat any non-zero result as failure.
#pragma once

#include <cstdint>
#include <memory>

#include "Riff.h"

inline constexpr int32_t WAVE_ERR_NO_MEMORY = 0xE000;
inline constexpr int32_t WAVE_ERR_OPEN = 0xE100;
inline constexpr int32_t WAVE_ERR_FORMAT = 0xE101;
inline constexpr int32_t WAVE_ERR_READ = 0xE102;
inline constexpr int32_t WAVE_ERR_CORRUPT = 0xE103;
inline constexpr int32_t WAVE_ERR_WRITE = 0xE104;
inline constexpr int32_t WAVE_ERR_NOT_PCM = 0xE105;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint32_t FOURCC_WAVE = MakeFourCC('W', 'A', 'V', 'E');
inline constexpr uint32_t FOURCC_FMT = MakeFourCC('f', 'm', 't', ' ');
inline constexpr uint32_t FOURCC_FACT = MakeFourCC('f', 'a', 'c', 't');
inline constexpr uint32_t FOURCC_DATA = MakeFourCC('d', 'a', 't', 'a');

// A wave format; stored as 16 bytes for PCM, else 18 followed by extraSize bytes.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// Opens a PCM wave for reading, or an extensible one whose samples are PCM
// (reported as PCM): `file` is left just after the "fmt " chunk, `format`
// holds its format (extraSize 0) and `riffChunk` the RIFF chunk. On
// failure the file is closed and both out pointers are empty.
int32_t WaveOpenForRead(const char* path, std::unique_ptr<RiffFile>& file,
                        std::unique_ptr<WaveFormat>& format, RiffChunk& riffChunk);

// Finds the "data" chunk of the RIFF chunk; its size is the bytes left to read.
int32_t WaveSeekToData(RiffFile& file, RiffChunk& dataChunk, const RiffChunk& riffChunk);

// Reads at most `bytes`, never more than the data chunk has left (its size
// counts down as data is read), through the file's I/O buffer. `read` is the
// number of bytes copied. A refill that brings nothing more is
// WAVE_ERR_CORRUPT; failing to get the buffer state is 1 with nothing read.
int32_t WaveReadData(RiffFile& file, uint32_t bytes, uint8_t* buffer, RiffChunk& dataChunk,
                     uint32_t& read);

// Creates `path` as a wave: the RIFF chunk, the "fmt " chunk (for a format
// other than PCM followed by format.extraSize bytes of `extra`) and a "fact"
// chunk whose sample count WaveCloseWrite fills in. On failure the file is
// closed and `file` empty.
int32_t WaveCreateForWrite(const char* path, std::unique_ptr<RiffFile>& file,
                           const WaveFormat& format, const uint8_t* extra, RiffChunk& formatChunk,
                           RiffChunk& riffChunk);

// Starts the "data" chunk and takes the file's buffer state for WaveWriteData.
int32_t WaveStartDataWrite(RiffFile& file, RiffChunk& dataChunk, RiffBufferState& state);

// Copies `bytes` into the I/O buffer, writing it out whenever it is full.
// Stops at the first write error, which it returns; `written` is the number of
// bytes taken.
int32_t WaveWriteData(RiffFile& file, uint32_t bytes, const uint8_t* data, uint32_t& written,
                      RiffBufferState& state);

// Hands the buffer back, closes the data and RIFF chunks, writes sampleCount
// into the "fact" chunk and closes the file. The first error; 0 with no file.
int32_t WaveCloseWrite(std::unique_ptr<RiffFile>& file, RiffChunk& dataChunk, RiffChunk& riffChunk,
                       RiffBufferState& state, uint32_t sampleCount);
