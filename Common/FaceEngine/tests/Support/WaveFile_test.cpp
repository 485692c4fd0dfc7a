/*
 * Checks the wave reader and writer against files built byte by byte, against each other and,
 * where it is installed, against sox. Small helpers assemble chunks into a RIFF file, and the
 * fixture wraps the two call sequences: create, start data, write, close for writing, and open,
 * seek to data, read until nothing comes for reading. The RiffChunk and RiffBufferState values
 * filled by one step are handed to the next, so the order of the calls matters. The tests then
 * compare exact offsets, error codes and byte counts.
 */
#include "WaveFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShowTestSupport.h"
#include "SoxSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12.
void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

// Needs four bytes from `at` on. Each byte is widened before its shift, since a byte of 0x80 or
// more shifted by 24 as a signed int would reach the sign bit.
uint32_t Load32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The size field leaves out the pad byte that keeps the next chunk on an even offset: three data
// bytes give a size of 3 but take 12 bytes in the file.
void PutChunk(Bytes& b, const char* id, const Bytes& data) {
    b.insert(b.end(), id, id + 4);
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) {
        b.push_back(0);
    }
}

// The fields describe 16 kHz mono 16-bit samples and fill 16 bytes; `size` then cuts or extends
// them. 14 drops the bits per sample, and 18 appends an extra size of zero.
Bytes FormatBytes(uint16_t tag, size_t size) {
    Bytes f;
    Put16(f, tag);
    Put16(f, 1);
    Put32(f, 16000);
    Put32(f, 32000);
    Put16(f, 2);
    Put16(f, 16);
    f.resize(size, 0);
    return f;
}

// The RIFF size counts the four form letters and the body, not the eight bytes of "RIFF" and the
// size itself.
Bytes Riff(const char* form, const Bytes& body) {
    Bytes b(body);
    b.insert(b.begin(), form, form + 4);
    Bytes out = {'R', 'I', 'F', 'F'};
    Put32(out, static_cast<uint32_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// With a 16-byte format the data bytes begin at 12 + 24 + 8 = 44, an offset the truncation test
// relies on.
Bytes Wave(const Bytes& format, const Bytes& data) {
    Bytes body;
    PutChunk(body, "fmt ", format);
    PutChunk(body, "data", data);
    return Riff("WAVE", body);
}

// WriteSamples and ReadAll both move data in pieces that do not line up with samples, so a
// position lost between two calls shows up as differing bytes.
class WaveFileTest : public TempFolderTest {
protected:
    // Writes 16 kHz mono 16-bit samples in uneven pieces through the writer.
    void WriteSamples(const std::string& path, const std::vector<int16_t>& samples) {
        WaveFormat format;
        format.formatTag = WAVE_FORMAT_PCM;
        format.channels = 1;
        format.samplesPerSec = 16000;
        format.avgBytesPerSec = 32000;
        format.blockAlign = 2;
        format.bitsPerSample = 16;
        std::unique_ptr<RiffFile> file;
        RiffChunk formatChunk;
        RiffChunk riff;
        ASSERT_EQ(WaveCreateForWrite(path.c_str(), file, format, nullptr, formatChunk, riff), 0);
        RiffChunk data;
        RiffBufferState state;
        ASSERT_EQ(WaveStartDataWrite(*file, data, state), 0);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        uint32_t total = static_cast<uint32_t>(samples.size() * 2);
        // The pieces grow as 1, 4, 13, 40, 121 and so on, the last cut to what remains. Odd pieces
        // split a sample between two calls, and larger ones pass more at once. With no samples the
        // loop does not run.
        for (uint32_t done = 0, piece = 1; done < total; piece = piece * 3 + 1) {
            uint32_t n = std::min(piece, total - done);
            uint32_t written = 0;
            ASSERT_EQ(WaveWriteData(*file, n, bytes + done, written, state), 0);
            ASSERT_EQ(written, n);
            done += n;
        }
        // The writer does not derive the sample count from the bytes written; the caller passes it
        // here. Closing also resets `file`.
        ASSERT_EQ(WaveCloseWrite(file, data, riff, state, static_cast<uint32_t>(samples.size())),
                  0);
        EXPECT_FALSE(file);
    }

    // Reads all data bytes of a wave through the reader in pieces.
    Bytes ReadAll(const std::string& path, WaveFormat* formatOut = nullptr) {
        std::unique_ptr<RiffFile> file;
        std::unique_ptr<WaveFormat> format;
        RiffChunk riff;
        Bytes out;
        EXPECT_EQ(WaveOpenForRead(path.c_str(), file, format, riff), 0);
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed open is
        // reported above and ends here with no bytes.
        if (!file) {
            return out;
        }
        if (formatOut != nullptr) {
            *formatOut = *format;
        }
        RiffChunk data;
        EXPECT_EQ(WaveSeekToData(*file, data, riff), 0);
        // An odd size makes reads end in the middle of a sample: 16000 bytes come as sixteen reads
        // of 999 and one of 16.
        uint8_t buffer[999];
        for (;;) {
            uint32_t read = 0;
            EXPECT_EQ(WaveReadData(*file, sizeof buffer, buffer, data, read), 0);
            if (read == 0) {
                break;
            }
            out.insert(out.end(), buffer, buffer + read);
        }
        return out;
    }
};

}  // namespace

TEST_F(WaveFileTest, WrittenWaveCarriesItsSampleCountAndSoxAgrees) {
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Steps of 97 climb from -32768 to 32707 at i = 675, then wrap to -32732, so the samples
        // cross both signs and nearly the full range.
        samples[i] = static_cast<int16_t>((i * 97) % 65536 - 32768);
    }
    std::string path = Work("written.wav");
    WriteSamples(path, samples);

    Bytes file = ReadBytes(path);
    // The parts are the RIFF header, "fmt ", "fact" and "data", 16056 bytes in all. This puts the
    // "fact" id at 36, its count at 44 and the data size at 52.
    ASSERT_EQ(file.size(), 12 + (8 + 16) + (8 + 4) + (8 + 16000));
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "fact");
    EXPECT_EQ(Load32(file, 44), 8000u);
    EXPECT_EQ(Load32(file, 4), file.size() - 8);
    EXPECT_EQ(Load32(file, 52), 16000u);

    Bytes raw(reinterpret_cast<const uint8_t*>(samples.data()),
              reinterpret_cast<const uint8_t*>(samples.data()) + 16000);
    EXPECT_EQ(ReadAll(path), raw);
    // The skip comes after the checks that need no sox, so those still run on a machine without
    // it.
    if (!HaveSox()) {
        GTEST_SKIP() << "sox is not installed";
    }
    EXPECT_EQ(RunText("soxi -s '" + path + "'"), "8000");
    EXPECT_EQ(RunText("soxi -r '" + path + "'"), "16000");
    EXPECT_EQ(RunCommand("sox '" + path + "' -t raw -"), raw);
}

TEST_F(WaveFileTest, SoxWaveIsReadSampleForSample) {
    if (!HaveSox()) {
        GTEST_SKIP() << "sox is not installed";
    }
    std::string path = Work("sox.wav");
    // 0.3 seconds at 16000 samples a second is 4800 samples, or 9600 data bytes.
    ASSERT_EQ(std::system(("sox -n -r 16000 -c 1 -b 16 -e signed-integer '" + path +
                           "' synth 0.3 sine 440 >/dev/null 2>&1")
                              .c_str()),
              0);
    WaveFormat format;
    Bytes data = ReadAll(path, &format);
    EXPECT_EQ(format.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSec, 16000u);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.extraSize, 0);
    EXPECT_EQ(data.size(), 4800u * 2);
    EXPECT_EQ(data, RunCommand("sox '" + path + "' -t raw -"));
}

TEST_F(WaveFileTest, BadWavesAreRefusedWithTheirCode) {
    Bytes pcm = FormatBytes(WAVE_FORMAT_PCM, 16);
    Bytes fmtPastRiff = Wave(pcm, {1, 2});
    // Offset 16 is the low byte of the format size, after the 12-byte header and the four id
    // letters. It turns 16 into 200, while the RIFF chunk holds only 38 bytes.
    fmtPastRiff[16] = 200;  // "fmt " claims more than the RIFF chunk holds
    Bytes noFormat;
    PutChunk(noFormat, "data", {1, 2});
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t code;
    };
    const Case cases[] = {
        {"fmt of 14 bytes", Wave(FormatBytes(WAVE_FORMAT_PCM, 14), {1, 2}), WAVE_ERR_FORMAT},
        {"format tag 2", Wave(FormatBytes(2, 16), {1, 2}), WAVE_ERR_NOT_PCM},
        {"not RIFF", Bytes(40, 'x'), WAVE_ERR_FORMAT},
        {"RIFF of another form", Riff("AVI ", {}), WAVE_ERR_FORMAT},
        {"RIFF longer than the file", Bytes{'R', 'I', 'F', 'F', 99, 0, 0, 0, 'W', 'A', 'V', 'E'},
         WAVE_ERR_FORMAT},
        {"no fmt chunk", Riff("WAVE", noFormat), RIFF_ERR_CHUNKNOTFOUND},
        {"fmt past its parent", fmtPastRiff, RIFF_ERR_CANNOTREAD},
        {"empty file", {}, WAVE_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Work("bad.wav");
        WriteBytes(path, c.bytes);
        std::unique_ptr<RiffFile> file;
        std::unique_ptr<WaveFormat> format;
        RiffChunk riff;
        // Besides the code, a refusal must leave both pointers null, so a caller cannot go on with
        // a half-opened wave.
        EXPECT_EQ(WaveOpenForRead(path.c_str(), file, format, riff), c.code);
        EXPECT_FALSE(file);
        EXPECT_FALSE(format);
    }
    std::unique_ptr<RiffFile> file;
    std::unique_ptr<WaveFormat> format;
    RiffChunk riff;
    EXPECT_EQ(WaveOpenForRead(Work("absent.wav").c_str(), file, format, riff), WAVE_ERR_OPEN);
}

// An extensible format is read as PCM when its subformat is PCM; one of
// another subformat, or cut short before its subformat, is not PCM.
TEST_F(WaveFileTest, ExtensibleWavesOpenAsPcmWhenTheirSubformatIs) {
    // Builds up to 40 bytes: 16 of plain format, the extra size, then 22 extra bytes that end in
    // the 16-byte subformat, whose first two bytes hold the tag. Cut to 18, the format still
    // announces 22 extra bytes but has none of them.
    auto extensible = [](uint16_t subformat, size_t size) {
        Bytes f = FormatBytes(0xFFFE, 16);
        Put16(f, 22);
        Put16(f, 16);  // valid bits
        Put32(f, 4);   // front centre
        Put16(f, subformat);
        const Bytes tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        f.insert(f.end(), tail.begin(), tail.end());
        f.resize(size);
        return f;
    };
    struct Case {
        const char* name;
        Bytes format;
        int32_t code;
    };
    const Case cases[] = {
        {"PCM subformat", extensible(WAVE_FORMAT_PCM, 40), 0},
        {"float subformat", extensible(3, 40), WAVE_ERR_NOT_PCM},
        {"no subformat", extensible(WAVE_FORMAT_PCM, 18), WAVE_ERR_NOT_PCM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Work("extensible.wav");
        WriteBytes(path, Wave(c.format, {1, 2, 3, 4}));
        std::unique_ptr<RiffFile> file;
        std::unique_ptr<WaveFormat> format;
        RiffChunk riff;
        ASSERT_EQ(WaveOpenForRead(path.c_str(), file, format, riff), c.code);
        if (c.code == 0) {
            // The caller sees the plain PCM tag here, not the 0xFFFE stored in the file.
            EXPECT_EQ(format->formatTag, WAVE_FORMAT_PCM);
            EXPECT_EQ(format->blockAlign, 2);
            EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3, 4}));
        }
    }
}

TEST_F(WaveFileTest, ReadsStopAtTheDataChunkAndCountWhatWasCopied) {
    Bytes data(10);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i + 1);
    }
    Bytes bytes = Wave(FormatBytes(WAVE_FORMAT_PCM, 18), data);
    PutChunk(bytes, "junk", {0xEE, 0xEE});  // after the RIFF chunk: never data
    std::string path = Work("small.wav");
    WriteBytes(path, bytes);

    std::unique_ptr<RiffFile> file;
    std::unique_ptr<WaveFormat> format;
    RiffChunk riff;
    ASSERT_EQ(WaveOpenForRead(path.c_str(), file, format, riff), 0);
    RiffChunk chunk;
    ASSERT_EQ(WaveSeekToData(*file, chunk, riff), 0);
    uint8_t buffer[64];
    uint32_t read = 0;
    ASSERT_EQ(WaveReadData(*file, 4, buffer, chunk, read), 0);
    EXPECT_EQ(read, 4u);
    // The reader counts the chunk's size down as it goes, so it holds the bytes still unread: 10 -
    // 4 = 6.
    EXPECT_EQ(chunk.size, 6u);
    ASSERT_EQ(WaveReadData(*file, sizeof buffer, buffer, chunk, read), 0);
    EXPECT_EQ(read, 6u);
    // The second read fills the buffer from its start with the values 5 to 10, so the last one
    // lies at index 5.
    EXPECT_EQ(buffer[5], 10);
    // Reading at the end of the data is no error: it succeeds with a count of 0, which is what
    // ends the loop in ReadAll.
    ASSERT_EQ(WaveReadData(*file, sizeof buffer, buffer, chunk, read), 0);
    EXPECT_EQ(read, 0u);

    // A file that loses its tail while being read: the bytes present are reported.
    Bytes big(20000, 0x5A);
    path = Work("big.wav");
    WriteBytes(path, Wave(FormatBytes(WAVE_FORMAT_PCM, 16), big));
    ASSERT_EQ(WaveOpenForRead(path.c_str(), file, format, riff), 0);
    ASSERT_EQ(WaveSeekToData(*file, chunk, riff), 0);
    // Cut only after the wave is open, so that opening and seeking still see the full file. The 44
    // header bytes and half of the data remain.
    ASSERT_EQ(truncate(path.c_str(), 44 + 10000), 0);
    std::vector<uint8_t> all(big.size());
    EXPECT_EQ(WaveReadData(*file, 20000, all.data(), chunk, read), WAVE_ERR_CORRUPT);
    EXPECT_EQ(read, 10000u);
    EXPECT_EQ(chunk.size, 10000u);
}

TEST_F(WaveFileTest, OtherFormatsAreWrittenWithTheirExtraBytes) {
    WaveFormat format;
    format.formatTag = 3;
    format.channels = 1;
    format.samplesPerSec = 8000;
    format.avgBytesPerSec = 32000;
    format.blockAlign = 4;
    format.bitsPerSample = 32;
    // Two extra bytes make the format chunk 18 + 2 = 20 bytes long.
    format.extraSize = 2;
    const uint8_t extra[2] = {0xAB, 0xCD};
    std::string path = Work("float.wav");
    std::unique_ptr<RiffFile> file;
    RiffChunk formatChunk;
    RiffChunk riff;
    ASSERT_EQ(WaveCreateForWrite(path.c_str(), file, format, extra, formatChunk, riff), 0);
    RiffChunk data;
    RiffBufferState state;
    ASSERT_EQ(WaveStartDataWrite(*file, data, state), 0);
    ASSERT_EQ(WaveCloseWrite(file, data, riff, state, 0), 0);
    EXPECT_EQ(WaveCloseWrite(file, data, riff, state, 0), 0);  // no file: nothing to do

    Bytes bytes = ReadBytes(path);
    // With no samples written the data chunk is its eight-byte header alone, 60 bytes in total.
    // The "fact" chunk begins at 40 and its count lies at 48.
    ASSERT_EQ(bytes.size(), 12 + (8 + 20) + (8 + 4) + 8);
    EXPECT_EQ(Load32(bytes, 16), 20u);
    EXPECT_EQ(bytes[12 + 8 + 16], 2);  // extra size
    EXPECT_EQ(bytes[12 + 8 + 18], 0xAB);
    EXPECT_EQ(Load32(bytes, 12 + 28 + 8), 0u);  // the sample count
    std::unique_ptr<WaveFormat> read;
    // The writer accepts a format that the reader refuses, so the file just written cannot be
    // opened for reading here.
    EXPECT_EQ(WaveOpenForRead(path.c_str(), file, read, riff), WAVE_ERR_NOT_PCM);
}
