/*
 * Reads and writes RIFF waves through one descriptor, with the data located by a start offset and
 * a byte count held in memory. Opening walks the chunks to find those two values; creating writes
 * a header with zero sizes, appending moves the count, and closing puts the final sizes on disk. A
 * flag records whether the sizes on disk are behind, so files opened only for reading are never
 * modified. Data is transferred at explicit offsets; the file position matters only while walking
 * chunks.
 */
#include "WaveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "FileIo.h"
#include "RegularFile.h"
#include "Riff.h"

namespace {

constexpr uint32_t kRifx = MakeFourCC('R', 'I', 'F', 'X');  // the big-endian form
constexpr uint32_t kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = MakeFourCC('d', 'a', 't', 'a');
// The 16 fixed bytes plus the two-byte extraSize; StoreFormat fills all 18, so its buffer must be
// this long.
constexpr uint32_t kMaxFmtBytes = 18;
// Keeps the header plus the data within 32 bits, the width of the RIFF size field.
constexpr uint32_t kMaxDataBytes = UINT32_MAX - kWaveHeaderBytes;

void StoreFormat(uint8_t* p, const WaveFileFormat& f) {
    StoreU16(p, f.formatTag);
    StoreU16(p + 2, f.channels);
    StoreU32(p + 4, f.samplesPerSec);
    StoreU32(p + 8, f.avgBytesPerSec);
    StoreU16(p + 12, f.blockAlign);
    StoreU16(p + 14, f.bitsPerSample);
    StoreU16(p + 16, f.extraSize);
}

WaveFileFormat LoadFormat(const uint8_t* p) {
    WaveFileFormat f;
    f.formatTag = LoadU16(p);
    f.channels = LoadU16(p + 2);
    f.samplesPerSec = LoadU32(p + 4);
    f.avgBytesPerSec = LoadU32(p + 8);
    f.blockAlign = LoadU16(p + 12);
    f.bitsPerSample = LoadU16(p + 14);
    // Only the first 16 bytes are taken from the record, so a stored extra size is ignored.
    f.extraSize = 0;
    return f;
}

}  // namespace

WaveFileFormat MakePcmFormat(uint16_t channels, uint16_t bits, uint32_t sampleRate) {
    WaveFileFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = sampleRate;
    // 16 bits at 16000 Hz gives 32000 bytes per second and a block align of 2.
    f.avgBytesPerSec = sampleRate * (bits / 8);
    f.blockAlign = static_cast<uint16_t>(bits / 8);
    f.bitsPerSample = bits;
    f.extraSize = 0;
    return f;
}

WaveFile::~WaveFile() { Close(); }

int WaveFile::Open(const char* path, WaveHeaderFacts* facts) {
    // Finishes a file still open on this object, including its sizes, before the descriptor is
    // replaced.
    Close();
    WaveHeaderFacts ignored;
    if (facts == nullptr) {
        facts = &ignored;
    }
    *facts = WaveHeaderFacts{};
    fd_ = OpenRegularFile(path, &facts->openError);
    if (fd_ < 0) {
        return WAVEFILE_ERR_OPEN;
    }
    const int result = ReadHeader(facts);
    // The descriptor goes, but facts keeps what was learned before the refusal.
    if (result != 0) {
        close(fd_);
        fd_ = -1;
    }
    return result;
}

// Scans forward only, so a chunk that lies before the current position is not found. The search
// ends with false when fewer than 8 bytes are left for a chunk head.
bool WaveFile::FindChunk(uint32_t id, uint32_t* size, bool* passedData) {
    for (;;) {
        uint8_t head[8];
        if (ReadFully(fd_, head, sizeof head) != static_cast<ssize_t>(sizeof head)) {
            return false;
        }
        const uint32_t chunkSize = LoadU32(head + 4);
        if (LoadU32(head) == id) {
            *size = chunkSize;
            return true;
        }
        if (passedData != nullptr && LoadU32(head) == kData) {
            *passedData = true;
        }
        // Chunks are padded to even sizes; the pad byte is not counted.
        const off_t skip = static_cast<off_t>(chunkSize) + (chunkSize & 1);
        // A size of 5 skips 6 bytes. Seeking beyond the end of the file succeeds, so an overlong
        // chunk shows up as a short read of the next head.
        if (lseek(fd_, skip, SEEK_CUR) < 0) {
            return false;
        }
    }
}

int WaveFile::ReadHeader(WaveHeaderFacts* facts) {
    uint8_t head[12];
    if (ReadFully(fd_, head, sizeof head) != static_cast<ssize_t>(sizeof head) ||
        LoadU32(head + 8) != kWave) {
        return WAVEFILE_ERR_NOT_RIFF_WAVE;
    }
    if (LoadU32(head) != FOURCC_RIFF) {
        facts->bigEndian = LoadU32(head) == kRifx;
        return WAVEFILE_ERR_NOT_RIFF_WAVE;
    }
    uint32_t fmtSize = 0;
    if (!FindChunk(kFmt, &fmtSize, &facts->dataBeforeFormat)) {
        return WAVEFILE_ERR_NO_FMT;
    }
    // A larger chunk (the extensible format's, 40 bytes) is read as far as
    // the record goes, to be named, and refused.
    uint8_t record[kMaxFmtBytes] = {};
    const uint32_t kept = fmtSize < kMaxFmtBytes ? fmtSize : kMaxFmtBytes;
    facts->formatBytes = fmtSize;
    // Set before the read and raised afterwards, so a failed read leaves the right state in facts.
    facts->formatChunk = WaveHeaderFacts::Format::kCutShort;
    // A chunk shorter than the record is accepted and the rest stays zero: with 14 bytes,
    // bitsPerSample is 0.
    if (ReadFully(fd_, record, kept) != static_cast<ssize_t>(kept)) {
        return WAVEFILE_ERR_NO_FMT;
    }
    facts->formatChunk = WaveHeaderFacts::Format::kRead;
    facts->format = LoadFormat(record);
    if (fmtSize > kMaxFmtBytes) {
        return WAVEFILE_ERR_NO_FMT;
    }
    // Steps over the pad byte of an odd chunk, 17 bytes for example, so that the next search
    // starts on a chunk head.
    if ((fmtSize & 1) && lseek(fd_, 1, SEEK_CUR) < 0) {
        return WAVEFILE_ERR_SEEK;
    }
    format_ = facts->format;
    uint32_t dataSize = 0;
    if (!FindChunk(kData, &dataSize)) {
        return WAVEFILE_ERR_NO_DATA;
    }
    // FindChunk stops right behind the chunk head, so this position is the first data byte.
    const off_t start = lseek(fd_, 0, SEEK_CUR);
    if (start < 0 || start > static_cast<off_t>(UINT32_MAX)) {
        return WAVEFILE_ERR_SEEK;
    }
    // The size the chunk states; it is not compared with the length of the file.
    dataSize_ = dataSize;
    dataStart_ = static_cast<uint32_t>(start);
    written_ = false;
    return 0;
}

int WaveFile::Read(void* buffer, uint32_t offset, uint32_t count, uint32_t* bytesRead) {
    if (bytesRead) {
        *bytesRead = 0;
    }
    if (fd_ < 0) {
        return WAVEFILE_ERR_NOT_OPEN;
    }
    // Tested before subtracting, since the unsigned difference would wrap. With 1000 data bytes,
    // offset 900 and count 200 give 100 bytes.
    const uint32_t available = offset < dataSize_ ? dataSize_ - offset : 0;
    const uint32_t wanted = count < available ? count : available;
    if (wanted == 0) {
        return 0;
    }
    const ssize_t got =
        PreadFully(fd_, buffer, wanted, static_cast<uint64_t>(dataStart_) + offset);
    if (got < 0) {
        return WAVEFILE_ERR_READ;
    }
    if (bytesRead) {
        *bytesRead = static_cast<uint32_t>(got);
    }
    return 0;
}

int WaveFile::GetDataSize(uint32_t* out) const {
    if (fd_ < 0) {
        return WAVEFILE_ERR_NOT_OPEN;
    }
    *out = dataSize_;
    return 0;
}

int WaveFile::GetFormat(WaveFileFormat* out) const {
    if (fd_ < 0) {
        return WAVEFILE_ERR_NOT_OPEN;
    }
    *out = format_;
    return 0;
}

// Lays out 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk head, 44 in all. The
// members change only after the write succeeded.
int WaveFile::WriteHeader(const WaveFileFormat& format) {
    uint8_t header[kWaveHeaderBytes];
    memcpy(header, "RIFF", 4);
    StoreU32(header + 4, 0);
    memcpy(header + 8, "WAVEfmt ", 8);
    StoreU32(header + 16, 16);
    uint8_t record[kMaxFmtBytes];
    StoreFormat(record, format);
    // Leaves out the extra size, matching the chunk length of 16 stored above.
    memcpy(header + 20, record, 16);
    memcpy(header + 36, "data", 4);
    StoreU32(header + 40, 0);
    if (!PwriteFully(fd_, header, sizeof header, 0)) {
        return WAVEFILE_ERR_WRITE;
    }
    format_ = format;
    format_.extraSize = 0;
    dataSize_ = 0;
    dataStart_ = kWaveHeaderBytes;
    // Set even without data, so that closing an empty wave still stores its RIFF size of 36.
    written_ = true;
    return 0;
}

int WaveFile::Create(const char* path, const WaveFileFormat& format) {
    Close();
    fd_ = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        return WAVEFILE_ERR_CREATE;
    }
    // Locked before the header, so that no file with a header is ever
    // unlocked while its maker lives. A reclaimer that saw the empty file
    // first lets go at once; without locks on the file system none reclaims.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    const int result = WriteHeader(format);
    if (result != 0) {
        close(fd_);
        fd_ = -1;
        unlink(path);  // ours: made exclusively just now
        return WAVEFILE_ERR_CREATE;
    }
    return 0;
}

int WaveFile::Reclaim(const char* path, const WaveFileFormat& format) {
    Close();
    // O_NONBLOCK and O_NOCTTY matter because the path may name a pipe or terminal, which is
    // refused only after it has been opened.
    const int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return WAVEFILE_ERR_CREATE;
    }
    struct stat info {};
    struct stat named {};
    uint8_t head[12] = {};
    // The checks run in this order for a reason. The lock is tried without waiting, so a live
    // owner means refusal, and the path is looked up again once the lock is held, because the
    // owner may have unlinked or replaced the file between the open and the lock.
    const bool left = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      info.st_nlink == 1 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      PreadFully(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                      LoadU32(head) == FOURCC_RIFF && LoadU32(head + 8) == kWave &&
                      lstat(path, &named) == 0 && named.st_dev == info.st_dev &&
                      named.st_ino == info.st_ino;
    if (!left) {
        close(fd);
        return WAVEFILE_ERR_CREATE;
    }
    // Recreate works on fd_, so the descriptor is adopted first. Nothing in the file has been
    // changed up to here.
    fd_ = fd;
    if (Recreate(format) != 0) {
        close(fd_);
        fd_ = -1;
        return WAVEFILE_ERR_CREATE;
    }
    return 0;
}

int WaveFile::Recreate(const WaveFileFormat& format) {
    if (fd_ < 0) {
        return WAVEFILE_ERR_NOT_OPEN;
    }
    // Truncating through the descriptor keeps the same file and its lock while dropping all old
    // data.
    if (ftruncate(fd_, 0) != 0) {
        return WAVEFILE_ERR_CREATE;
    }
    return WriteHeader(format) == 0 ? 0 : WAVEFILE_ERR_CREATE;
}

int WaveFile::Write(const void* buffer, uint32_t count) {
    if (fd_ < 0) {
        return WAVEFILE_ERR_NOT_OPEN;
    }
    // Compared by subtraction, because dataSize_ + count could wrap around in 32 bits.
    if (count > kMaxDataBytes - dataSize_) {
        return WAVEFILE_ERR_WRITE;  // the RIFF sizes could not say it
    }
    // On failure dataSize_ stays put, so a partly written block is not counted and the next append
    // starts at the same place.
    if (!PwriteFully(fd_, buffer, count, static_cast<uint64_t>(dataStart_) + dataSize_)) {
        return WAVEFILE_ERR_WRITE;
    }
    dataSize_ += count;
    written_ = true;
    return 0;
}

int WaveFile::PatchSizes() {
    if (fd_ < 0 || !written_) {
        return 0;
    }
    uint8_t head[12];
    memcpy(head, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte head: 32000 data bytes give 44 + 32000 - 8 = 32036.
    StoreU32(head + 4, dataStart_ + dataSize_ - 8);
    memcpy(head + 8, "WAVE", 4);
    // The positional write does not move the file position, so it is set to 12, where the first
    // chunk head stands.
    if (!PwriteFully(fd_, head, sizeof head, 0) || lseek(fd_, sizeof head, SEEK_SET) < 0) {
        return WAVEFILE_ERR_SEEK;
    }
    uint32_t ignored = 0;
    if (!FindChunk(kData, &ignored)) {
        return WAVEFILE_ERR_PATCH;
    }
    const off_t contents = lseek(fd_, 0, SEEK_CUR);
    if (contents < 8) {
        return WAVEFILE_ERR_SEEK;
    }
    uint8_t chunk[8];
    memcpy(chunk, "data", 4);
    StoreU32(chunk + 4, dataSize_);
    // The head sits 8 bytes before the contents, at 36 in a header made here.
    if (!PwriteFully(fd_, chunk, sizeof chunk, static_cast<uint64_t>(contents - 8))) {
        return WAVEFILE_ERR_WRITE;
    }
    // Further calls do nothing until the next Write, and the file stays open for both reading and
    // appending.
    written_ = false;
    return 0;
}

int WaveFile::Close() {
    if (fd_ < 0) {
        return 0;
    }
    // The descriptor is released even when patching fails; the caller still gets the patch error.
    const int result = PatchSizes();
    close(fd_);
    fd_ = -1;
    written_ = false;
    return result;
}
