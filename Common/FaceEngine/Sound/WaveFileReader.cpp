/*
 * Turns a wave file on disk into a validated format block and a sequential stream of sample bytes.
 * Open descends into the RIFF chunk, has ReadFormat copy the format, then uses RewindToData to
 * find the samples; Read takes them from there until the next rewind. The chunk records kept from
 * Open let a rewind search again without reopening the file. A failure inside Open goes through
 * Fail, which leaves the reader closed, while one in Read or RewindToData leaves the file open.
 */
#include "WaveFileReader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "WaveFile.h"

WaveFileReader::~WaveFileReader() {
    Close();
}

int32_t WaveFileReader::Fail(int32_t error) {
    Close();
    m_lastError = error;
    return 0;
}

int32_t WaveFileReader::Open(const char* path) {
    Close();
    m_lastError = 0;
    m_file.reset(new (std::nothrow) RiffFile);
    if (!m_file) {
        return Fail(RIFF_ERR_OUTOFMEMORY);
    }
    if (path == nullptr || m_file->Open(path, RIFF_OPEN_READ) != RIFF_OK) {
        return Fail(RIFF_ERR_CANNOTOPEN);
    }
    m_riff = RiffChunk{};
    if (m_file->Descend(&m_riff, nullptr, 0) != RIFF_OK || m_riff.id != FOURCC_RIFF ||
        m_riff.formType != FOURCC_WAVE) {
        return Fail(WAVE_READER_ERR_INVALID_FILE);
    }
    int32_t error = ReadFormat();
    if (error != 0) {
        return Fail(error);
    }
    // A failed search does not fail Open: the size stays 0 from Close, and GetLastError keeps the
    // search's code although 1 is returned.
    if (RewindToData()) {
        // Copied now because m_data.size shrinks as data is read.
        m_dataSize = m_data.size;
    }
    // Widened because a 32-bit product would wrap from 4294968 bytes on; 96000 bytes at 32000
    // bytes a second give 3000 ms. ReadFormat has already refused a rate of 0.
    m_duration = static_cast<uint32_t>(uint64_t{m_dataSize} * 1000 / m_avgBytesPerSec);
    return 1;
}

// Every read stays inside the "fmt " chunk: a chunk too short for what its
// tag asks for is a short read.
int32_t WaveFileReader::ReadFormat() {
    m_fmt = RiffChunk{};
    m_fmt.id = FOURCC_FMT;
    int32_t error = m_file->Descend(&m_fmt, &m_riff, RIFF_FIND_CHUNK);
    if (error != RIFF_OK) {
        return error;
    }
    constexpr uint32_t kPcmBytes = 16;
    constexpr uint32_t kHeadBytes = sizeof(WAVEFORMATEX);
    WAVEFORMATEX head{};
    if (m_fmt.size < kPcmBytes || m_file->Read(&head, kPcmBytes) != kPcmBytes) {
        return RIFF_ERR_CANNOTREAD;
    }
    if (head.wFormatTag != WAVE_FORMAT_PCM_TAG) {
        uint16_t extra = 0;
        // The size test comes first so that the subtraction cannot wrap; a 40-byte chunk allows at
        // most 22 extra bytes.
        if (m_fmt.size < kHeadBytes || m_file->Read(&extra, 2) != 2 ||
            extra > m_fmt.size - kHeadBytes) {
            return RIFF_ERR_CANNOTREAD;
        }
        head.cbSize = extra;
    }
    m_format.reset(new (std::nothrow) uint8_t[kHeadBytes + head.cbSize]);
    if (!m_format) {
        return RIFF_ERR_OUTOFMEMORY;
    }
    std::memcpy(m_format.get(), &head, kHeadBytes);
    if (head.cbSize != 0 && m_file->Read(m_format.get() + kHeadBytes, head.cbSize) != head.cbSize) {
        return RIFF_ERR_CANNOTREAD;
    }
    // A byte rate of 0 would make every duration a division by zero.
    if (head.nAvgBytesPerSec == 0) {
        return WAVE_READER_ERR_INVALID_FILE;
    }
    m_blockAlign = head.nBlockAlign;
    m_avgBytesPerSec = head.nAvgBytesPerSec;
    return m_file->Ascend(&m_fmt);
}

int32_t WaveFileReader::RewindToData() {
    if (!m_file) {
        return 0;
    }
    m_bytesRead = 0;
    m_data = RiffChunk{};
    // Skips the four-byte form type, so the search starts at the first chunk inside the RIFF,
    // however far reading had got.
    if (m_file->Seek(int64_t{m_riff.dataOffset} + 4, SEEK_SET) < 0) {
        m_lastError = RIFF_ERR_CANNOTSEEK;
        return 0;
    }
    m_data.id = FOURCC_DATA;
    int32_t error = m_file->Descend(&m_data, &m_riff, RIFF_FIND_CHUNK);
    if (error != RIFF_OK) {
        m_data = RiffChunk{};
        m_lastError = error;
        return 0;
    }
    return 1;
}

uint32_t WaveFileReader::Read(uint8_t* buffer, uint32_t n) {
    if (!m_file || buffer == nullptr) {
        return 0;
    }
    uint32_t read = 0;
    int32_t error = WaveReadData(*m_file, n, buffer, m_data, read);
    // Counted before the error check, so bytes delivered by a failed read still count although 0
    // is returned.
    m_bytesRead += read;
    if (error != 0) {
        m_lastError = error == WAVE_ERR_CORRUPT ? RIFF_ERR_CANNOTREAD : error;
        return 0;
    }
    return read;
}

uint8_t WaveFileReader::GetSilenceByte() const {
    const WAVEFORMATEX* format = GetFormat();
    return format != nullptr && format->wBitsPerSample == 8 ? 0x80 : 0;
}

const WAVEFORMATEX* WaveFileReader::GetFormat() const {
    return reinterpret_cast<const WAVEFORMATEX*>(m_format.get());
}

// Leaves m_lastError alone, so the last error can still be asked for after closing. Pointers from
// GetFormat end here.
void WaveFileReader::Close() {
    m_format.reset();
    m_file.reset();
    m_riff = m_fmt = m_data = RiffChunk{};
    m_duration = m_blockAlign = m_avgBytesPerSec = m_dataSize = m_bytesRead = 0;
}
