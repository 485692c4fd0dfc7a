// RIFF WAVE files through a plain file handle: the caller's input waves
// (opened for reading) and the recognizer's temporary waves (created,
// appended to, sizes written at close). Results: 0 or a WAVEFILE_ERR_* code.
#pragma once

#include <cstdint>
#include <string>

// The format record as the "fmt " chunk stores it.
struct WaveFileFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// PCM with block align bits / 8: the recognizer records and keeps mono only.
WaveFileFormat MakePcmFormat(uint16_t channels, uint16_t bits, uint32_t sampleRate);

inline constexpr uint32_t kWaveHeaderBytes = 44;

// What opening a wave found, so that a refused one can be told apart.
struct WaveHeaderFacts {
    enum class Format { kMissing, kCutShort, kRead };

    std::string openError;          // why it could not be opened
    bool bigEndian = false;         // "RIFX" ... "WAVE"
    bool dataBeforeFormat = false;  // a "data" chunk stood before "fmt "
    Format formatChunk = Format::kMissing;
    uint32_t formatBytes = 0;       // the size "fmt " gives itself
    WaveFileFormat format;          // its first 16 bytes, once read
};

class WaveFile {
public:
    WaveFile() = default;
    virtual ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Opens an existing wave for reading and reads its header; anything but
    // a regular file cannot be opened. Facts, when given, says what was found.
    int Open(const char* path, WaveHeaderFacts* facts = nullptr);
    // Reads up to count bytes of the data from byte offset; never past the
    // end of the data (none at or beyond it, still 0).
    int Read(void* buffer, uint32_t offset, uint32_t count, uint32_t* bytesRead);
    int GetDataSize(uint32_t* out) const;
    int GetFormat(WaveFileFormat* out) const;

    // Creates a new file (never an existing one or through a link, mode 0600)
    // for reading and writing and writes the header with sizes 0. The file
    // is held under an advisory lock until it is closed.
    int Create(const char* path, const WaveFileFormat& format);
    // Takes over a created wave that its maker left behind (it ended without
    // removing it): an existing regular file of this user with one link, a
    // RIFF WAVE header and no lock on it. It is emptied, given a fresh
    // header and held as Create holds it. WAVEFILE_ERR_CREATE for any other
    // file, which is left as it is.
    int Reclaim(const char* path, const WaveFileFormat& format);
    // Empties the created file through its handle and writes a fresh header.
    int Recreate(const WaveFileFormat& format);
    // Appends to the data.
    int Write(const void* buffer, uint32_t count);
    // Writes the final RIFF and data sizes of a written file.
    int PatchSizes();
    // PatchSizes, then releases the handle.
    int Close();

    bool IsOpen() const { return fd_ >= 0; }
    // The open descriptor (-1 when closed), for identity checks by the owner.
    int Descriptor() const { return fd_; }

private:
    int ReadHeader(WaveHeaderFacts* facts);
    int WriteHeader(const WaveFileFormat& format);
    // From the current position; the chunk's size, position at its contents.
    // passedData, when given, is set when a "data" chunk was passed over.
    bool FindChunk(uint32_t id, uint32_t* size, bool* passedData = nullptr);

    int fd_ = -1;
    WaveFileFormat format_;
    uint32_t dataSize_ = 0;
    uint32_t dataStart_ = 0;
    bool written_ = false;
};
