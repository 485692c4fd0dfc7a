// Reads a RIFF WAVE file for streaming: its format (any tag, with its extra
// bytes) and its data, straight from the file's I/O buffer.
//
// Open and Read report failures through GetLastError with the codes of
// multimedia file I/O: 258 no memory, 259 cannot open, 261 cannot read (a
// short format or data read), 263 cannot seek, 272 not a RIFF WAVE file or a
// format of byte rate 0; other codes come from the chunk calls (Riff.h).
#pragma once

#include <cstdint>
#include <memory>

#include "Riff.h"
#include "WaveFormatEx.h"

inline constexpr int32_t WAVE_READER_ERR_INVALID_FILE = 272;

class WaveFileReader {
public:
    WaveFileReader() = default;
    ~WaveFileReader();  // Close

    WaveFileReader(const WaveFileReader&) = delete;
    WaveFileReader& operator=(const WaveFileReader&) = delete;

    // Opens the file, reads its format and finds its data. A file without a
    // data chunk opens with a data size of 0. 1, or 0 with the file closed.
    int32_t Open(const char* path);
    // Back to the first byte of the data; bytes read := 0. 1 or 0.
    int32_t RewindToData();
    // Reads min(n, unread data) bytes; the number read, 0 on any error.
    uint32_t Read(uint8_t* buffer, uint32_t n);
    // 0x80 for 8-bit samples, else 0.
    uint8_t GetSilenceByte() const;
    void Close();

    int32_t GetLastError() const { return m_lastError; }
    // The format with its extra bytes behind it, or nullptr before Open.
    const WAVEFORMATEX* GetFormat() const;
    uint32_t GetDuration() const { return m_duration; }  // ms
    uint32_t GetBlockAlign() const { return m_blockAlign; }
    uint32_t GetAvgBytesPerSec() const { return m_avgBytesPerSec; }
    uint32_t GetDataSize() const { return m_dataSize; }
    uint32_t GetBytesRead() const { return m_bytesRead; }

private:
    int32_t ReadFormat();
    int32_t Fail(int32_t error);

    std::unique_ptr<uint8_t[]> m_format;  // 18 bytes and the extra bytes
    std::unique_ptr<RiffFile> m_file;
    int32_t m_lastError = 0;
    RiffChunk m_riff{};
    RiffChunk m_fmt{};
    RiffChunk m_data{};  // its size counts the bytes still unread
    uint32_t m_duration = 0;
    uint32_t m_blockAlign = 0;
    uint32_t m_avgBytesPerSec = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_bytesRead = 0;
};
