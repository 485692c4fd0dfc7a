/*
 * Reads and writes wave files as nested RIFF chunks, moving sample data directly through the
 * file's I/O buffer. A reader calls WaveOpenForRead, WaveSeekToData, then WaveReadData repeatedly.
 * A writer calls WaveCreateForWrite, WaveStartDataWrite, WaveWriteData repeatedly, then
 * WaveCloseWrite. The caller holds the chunk records and, when writing, the buffer state between
 * calls, and must pass the same ones on. The sample count is known only at the end, so it is
 * written over a placeholder on closing.
 */
#include "WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ByteOrder.h"

namespace {

constexpr uint32_t kPcmFormatSize = 16;
constexpr uint32_t kFormatHeaderSize = 18;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kExtensibleSize = 40;
// The PCM subformat's GUID after its first two bytes, the format tag.
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// After the first 16 bytes of an extensible format: whether its samples are
// PCM, held in containers of the format's width.
bool ExtensibleIsPcm(RiffFile& file, uint32_t formatSize, uint16_t bitsPerSample) {
    // The 24 bytes behind the common 16: extra size at 0, valid bits at 2, subformat GUID at 8,
    // whose first two bytes are the format tag.
    uint8_t extra[kExtensibleSize - kPcmFormatSize];
    if (formatSize < kExtensibleSize ||
        file.Read(extra, sizeof extra) != static_cast<int64_t>(sizeof extra)) {
        return false;
    }
    const uint16_t validBits = LoadU16(extra + 2);
    // The extra size does not count its own two bytes, so at least 22 is required.
    return LoadU16(extra) >= sizeof extra - 2 && validBits <= bitsPerSample &&
           LoadU16(extra + 8) == WAVE_FORMAT_PCM &&
           std::memcmp(extra + 10, kPcmGuidTail, sizeof kPcmGuidTail) == 0;
}

// Reads the 16 bytes every format starts with; 0 or a WAVE_ERR_* code.
int32_t ReadFormat(RiffFile& file, const RiffChunk& riffChunk,
                   std::unique_ptr<WaveFormat>& format) {
    RiffChunk formatChunk;
    formatChunk.id = FOURCC_FMT;
    int32_t result = file.Descend(&formatChunk, &riffChunk, RIFF_FIND_CHUNK);
    if (result != RIFF_OK) {
        return result;
    }
    if (formatChunk.size < kPcmFormatSize) {
        return WAVE_ERR_FORMAT;
    }
    uint8_t bytes[kPcmFormatSize];
    if (file.Read(bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) {
        return WAVE_ERR_READ;
    }
    const uint16_t tag = LoadU16(bytes);
    // The order matters: ExtensibleIsPcm reads on from the current position, right behind the 16
    // bytes, and runs only for the extensible tag.
    if (tag != WAVE_FORMAT_PCM &&
        (tag != kFormatExtensible || !ExtensibleIsPcm(file, formatChunk.size, LoadU16(bytes + 14)))) {
        return WAVE_ERR_NOT_PCM;
    }
    format.reset(new (std::nothrow) WaveFormat);
    if (!format) {
        return WAVE_ERR_NO_MEMORY;
    }
    // An extensible format is reported as plain PCM, so callers need to handle one tag only.
    format->formatTag = WAVE_FORMAT_PCM;
    format->channels = LoadU16(bytes + 2);
    format->samplesPerSec = LoadU32(bytes + 4);
    format->avgBytesPerSec = LoadU32(bytes + 8);
    format->blockAlign = LoadU16(bytes + 12);
    format->bitsPerSample = LoadU16(bytes + 14);
    format->extraSize = 0;
    // Leaves the chunk at its end, past any format bytes not read here.
    return file.Ascend(&formatChunk);
}

// Writes the "fmt " chunk and the "fact" placeholder; 0 or an error code.
int32_t WriteFormatAndFact(RiffFile& file, const WaveFormat& format, const uint8_t* extra,
                           RiffChunk& formatChunk) {
    bool pcm = format.formatTag == WAVE_FORMAT_PCM;
    uint8_t header[kFormatHeaderSize];
    StoreU16(header, format.formatTag);
    StoreU16(header + 2, format.channels);
    StoreU32(header + 4, format.samplesPerSec);
    StoreU32(header + 8, format.avgBytesPerSec);
    StoreU16(header + 12, format.blockAlign);
    StoreU16(header + 14, format.bitsPerSample);
    StoreU16(header + 16, format.extraSize);
    // PCM is stored without the extra size field, so header bytes 16 and 17 are dropped and a
    // non-zero extraSize is ignored.
    uint32_t headerSize = pcm ? kPcmFormatSize : kFormatHeaderSize;
    uint32_t extraSize = pcm ? 0 : format.extraSize;
    if (extraSize > 0 && extra == nullptr) {
        return WAVE_ERR_WRITE;
    }

    formatChunk = RiffChunk{};
    formatChunk.id = FOURCC_FMT;
    // A non-PCM format with 32 extra bytes gives 18 + 32 = 50.
    formatChunk.size = headerSize + extraSize;
    int32_t result = file.CreateChunk(&formatChunk, 0);
    if (result != RIFF_OK) {
        return result;
    }
    if (file.Write(header, headerSize) != headerSize ||
        file.Write(extra, extraSize) != static_cast<int64_t>(extraSize)) {
        return WAVE_ERR_WRITE;
    }
    result = file.Ascend(&formatChunk);
    if (result != RIFF_OK) {
        return result;
    }

    RiffChunk factChunk;
    factChunk.id = FOURCC_FACT;
    factChunk.size = 4;
    result = file.CreateChunk(&factChunk, 0);
    if (result != RIFF_OK) {
        return result;
    }
    // Holds the place of the sample count until WaveCloseWrite overwrites it.
    uint8_t placeholder[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (file.Write(placeholder, 4) != 4) {
        return WAVE_ERR_WRITE;
    }
    return file.Ascend(&factChunk);
}

}  // namespace

int32_t WaveOpenForRead(const char* path, std::unique_ptr<RiffFile>& file,
                        std::unique_ptr<WaveFormat>& format, RiffChunk& riffChunk) {
    file.reset();
    format.reset();
    std::unique_ptr<RiffFile> opened(new (std::nothrow) RiffFile);
    if (!opened) {
        return WAVE_ERR_NO_MEMORY;
    }
    if (path == nullptr || opened->Open(path, RIFF_OPEN_READ) != RIFF_OK) {
        return WAVE_ERR_OPEN;
    }
    riffChunk = RiffChunk{};
    // With no parent and no search flag, Descend enters whatever chunk comes first, so its id and
    // form type must be checked here.
    if (opened->Descend(&riffChunk, nullptr, 0) != RIFF_OK || riffChunk.id != FOURCC_RIFF ||
        riffChunk.formType != FOURCC_WAVE) {
        return WAVE_ERR_FORMAT;
    }
    int32_t result = ReadFormat(*opened, riffChunk, format);
    if (result != 0) {
        format.reset();
        return result;
    }
    // Handed over only after every check has passed; the earlier returns leave `file` empty.
    file = std::move(opened);
    return 0;
}

int32_t WaveSeekToData(RiffFile& file, RiffChunk& dataChunk, const RiffChunk& riffChunk) {
    // Skips the four-byte form type, so the search starts at the first inner chunk. With the RIFF
    // data at offset 8 that is offset 12. Seeking from the start also lets a caller use this to
    // rewind.
    if (file.Seek(static_cast<int64_t>(riffChunk.dataOffset) + 4, SEEK_SET) < 0) {
        return RIFF_ERR_CANNOTSEEK;
    }
    dataChunk = RiffChunk{};
    dataChunk.id = FOURCC_DATA;
    return file.Descend(&dataChunk, &riffChunk, RIFF_FIND_CHUNK);
}

int32_t WaveReadData(RiffFile& file, uint32_t bytes, uint8_t* buffer, RiffChunk& dataChunk,
                     uint32_t& read) {
    read = 0;
    RiffBufferState state;
    if (file.GetBufferState(&state) != RIFF_OK) {
        return 1;
    }
    // With 6000 bytes left, a request for 10000 copies 6000 and brings the size to 0; the next
    // call then copies nothing.
    uint32_t wanted = std::min(bytes, dataChunk.size);
    uint32_t copied = 0;
    while (copied < wanted) {
        if (state.next == state.endRead) {
            int32_t result = file.Advance(&state, false);
            // A refill may succeed and still bring no bytes when the file ends before the chunk
            // does. Without the second test the loop would never end.
            if (result != RIFF_OK || state.next == state.endRead) {
                dataChunk.size -= copied;
                read = copied;
                return WAVE_ERR_CORRUPT;
            }
        }
        uint32_t n = static_cast<uint32_t>(
            std::min<int64_t>(state.endRead - state.next, static_cast<int64_t>(wanted - copied)));
        memcpy(buffer + copied, state.next, n);
        state.next += n;
        copied += n;
    }
    dataChunk.size -= copied;
    read = copied;
    // Gives the advanced position back to the file, so the next read continues there.
    return file.SetBufferState(&state);
}

int32_t WaveCreateForWrite(const char* path, std::unique_ptr<RiffFile>& file,
                           const WaveFormat& format, const uint8_t* extra, RiffChunk& formatChunk,
                           RiffChunk& riffChunk) {
    file.reset();
    std::unique_ptr<RiffFile> created(new (std::nothrow) RiffFile);
    if (!created) {
        return WAVE_ERR_NO_MEMORY;
    }
    if (path == nullptr || created->Open(path, RIFF_OPEN_CREATE) != RIFF_OK) {
        return WAVE_ERR_WRITE;
    }
    riffChunk = RiffChunk{};
    riffChunk.formType = FOURCC_WAVE;
    int32_t result = created->CreateChunk(&riffChunk, RIFF_CREATE_RIFF);
    if (result == RIFF_OK) {
        result = WriteFormatAndFact(*created, format, extra, formatChunk);
    }
    if (result != 0) {
        return result;
    }
    file = std::move(created);
    return 0;
}

int32_t WaveStartDataWrite(RiffFile& file, RiffChunk& dataChunk, RiffBufferState& state) {
    dataChunk = RiffChunk{};
    dataChunk.id = FOURCC_DATA;
    int32_t result = file.CreateChunk(&dataChunk, 0);
    if (result != RIFF_OK) {
        return result;
    }
    // Taken after the chunk header is written, so that the samples follow it.
    return file.GetBufferState(&state);
}

int32_t WaveWriteData(RiffFile& file, uint32_t bytes, const uint8_t* data, uint32_t& written,
                      RiffBufferState& state) {
    written = 0;
    while (written < bytes) {
        if (state.next == state.endWrite) {
            // Must be set before Advance, which otherwise has no sign that the buffer holds bytes
            // to write out.
            state.dirty = true;
            int32_t result = file.Advance(&state, true);
            if (result != RIFF_OK) {
                return result;
            }
        }
        uint32_t n = static_cast<uint32_t>(
            std::min<int64_t>(state.endWrite - state.next, static_cast<int64_t>(bytes - written)));
        memcpy(state.next, data + written, n);
        state.next += n;
        written += n;
    }
    // The last bytes may still be only in the buffer; WaveCloseWrite marks it dirty and hands it
    // back.
    return 0;
}

int32_t WaveCloseWrite(std::unique_ptr<RiffFile>& file, RiffChunk& dataChunk, RiffChunk& riffChunk,
                       RiffBufferState& state, uint32_t sampleCount) {
    if (!file) {
        return 0;
    }
    int32_t first = 0;
    // Remembers the first error and tells whether this step succeeded. Later steps still run after
    // a failure, except those nested under a failed one.
    auto keep = [&first](int32_t result) {
        if (first == 0) {
            first = result;
        }
        return result == 0;
    };
    state.dirty = true;
    // The buffer goes back before the chunks are closed, and the inner data chunk is closed before
    // the RIFF chunk around it.
    keep(file->SetBufferState(&state));
    keep(file->Ascend(&dataChunk));
    keep(file->Ascend(&riffChunk));
    // Back to the start, to find the "fact" chunk again by descending through the RIFF chunk.
    if (keep(file->Seek(0, SEEK_SET) == 0 ? RIFF_OK : RIFF_ERR_CANNOTSEEK)) {
        RiffChunk riff;
        riff.formType = FOURCC_WAVE;
        if (keep(file->Descend(&riff, nullptr, RIFF_FIND_RIFF))) {
            RiffChunk fact;
            fact.id = FOURCC_FACT;
            if (keep(file->Descend(&fact, &riff, RIFF_FIND_CHUNK))) {
                uint8_t count[4];
                StoreU32(count, sampleCount);
                keep(file->Write(count, 4) == 4 ? RIFF_OK : WAVE_ERR_WRITE);
                keep(file->Ascend(&fact));
            }
            keep(file->Ascend(&riff));
        }
    }
    // Runs whatever failed before, and its own error counts if it is the first.
    keep(file->Close());
    file.reset();
    return first;
}
