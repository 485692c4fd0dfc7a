/*
 * Feeds hand-built wave files to WaveFileReader and checks what it reports. Each test builds RIFF
 * bytes with the helpers of soundtest, has the fixture write them to a file and opens that file
 * with a new reader. Refused files must give Open 0, a specific error code and no format; accepted
 * ones are checked for format, sizes, silence byte and data, down to a wave that has no data
 * chunk.
 */
#include "WaveFileReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "SoundTestSupport.h"

namespace {

using namespace soundtest;

class WaveFileReaderTest : public ::testing::Test {
protected:
    std::string Write(const std::vector<uint8_t>& bytes) {
        std::string path = disk_.Folder() + "/wave" + std::to_string(files_++) + ".wav";
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    DiskAudio disk_;  // for its temporary folder
    // Numbers the files, so that a test calling Write repeatedly gets a new path each time.
    int files_ = 0;
};

TEST_F(WaveFileReaderTest, RefusesFilesThatAreNoPlayableWave) {
    WAVEFORMATEX noRate = kPreviewFormat;
    noRate.nAvgBytesPerSec = 0;
    std::vector<uint8_t> shortFmt = FormatBytes(kPreviewFormat);
    shortFmt.resize(14);
    // A tag other than PCM makes the two-byte extra size after the 16 common bytes necessary.
    // FormatBytes leaves it out, so the tests append it themselves or, for noExtraSize, omit it on
    // purpose.
    WAVEFORMATEX adpcm = kPreviewFormat;
    adpcm.wFormatTag = 2;
    std::vector<uint8_t> extraTooLong = FormatBytes(adpcm);
    PutLe(extraTooLong, 4, 2);  // four extra bytes, two present
    extraTooLong.insert(extraTooLong.end(), {1, 2});
    std::vector<uint8_t> noExtraSize = FormatBytes(adpcm);
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t error;
    } cases[] = {
        {"not RIFF", text, 272},
        {"RIFF but not WAVE", Riff("AVI ", {{"fmt ", FormatBytes(kPreviewFormat)}}), 272},
        {"byte rate 0", Wave(noRate, RampData(10)), 272},
        {"fmt shorter than 16 bytes", Riff("WAVE", {{"fmt ", shortFmt}, {"data", RampData(4)}}), 261},
        {"no room for the extra size", Riff("WAVE", {{"fmt ", noExtraSize}}), 261},
        {"extra bytes past fmt", Riff("WAVE", {{"fmt ", extraTooLong}, {"data", RampData(4)}}), 261},
        {"no fmt chunk", Riff("WAVE", {{"data", RampData(4)}}), RIFF_ERR_CHUNKNOTFOUND},
    };
    for (const auto& c : cases) {
        // A new reader per case, so no error or format can carry over from the case before.
        WaveFileReader reader;
        EXPECT_EQ(reader.Open(Write(c.bytes).c_str()), 0) << c.name;
        EXPECT_EQ(reader.GetLastError(), c.error) << c.name;
        EXPECT_EQ(reader.GetFormat(), nullptr) << c.name;
    }
    WaveFileReader reader;
    EXPECT_EQ(reader.Open((disk_.Folder() + "/missing.wav").c_str()), 0);
    EXPECT_EQ(reader.GetLastError(), 259);
}

TEST_F(WaveFileReaderTest, KeepsTheFormatWithItsExtraBytesAndReadsTheDataInPieces) {
    WAVEFORMATEX adpcm = kPreviewFormat;
    adpcm.wFormatTag = 2;
    std::vector<uint8_t> fmt = FormatBytes(adpcm);
    PutLe(fmt, 3, 2);
    fmt.insert(fmt.end(), {7, 8, 9});
    std::vector<uint8_t> data = RampData(8000);  // 0.5 s
    WaveFileReader reader;
    // The 21-byte "fmt " chunk and the 3-byte "LIST" chunk both have odd sizes, which RIFF pads to
    // even. The reader must step over the padding and the unrelated chunk to reach "data".
    ASSERT_EQ(reader.Open(Write(Riff("WAVE", {{"fmt ", fmt}, {"LIST", {1, 2, 3}}, {"data", data}}))
                              .c_str()),
              1);
    const WAVEFORMATEX* format = reader.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, 2);
    EXPECT_EQ(format->cbSize, 3);
    // The extra bytes lie directly behind the structure, so format + 1 points at the first of
    // them.
    const auto* extra = reinterpret_cast<const uint8_t*>(format + 1);
    EXPECT_EQ(std::vector<uint8_t>(extra, extra + 3), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(reader.GetDataSize(), 16000u);
    // 16000 bytes at 32000 bytes per second are 500 ms.
    EXPECT_EQ(reader.GetDuration(), 500u);
    EXPECT_EQ(reader.GetBlockAlign(), 2u);
    EXPECT_EQ(reader.GetSilenceByte(), 0);

    // Reads of every size, the last asking for more than is left.
    std::vector<uint8_t> got;
    uint8_t piece[9000];
    // The first three reads take 8195 bytes, so the last gets 7805 of the 9000 it asks for. Odd
    // counts also split 16-bit samples between reads.
    for (uint32_t n : {1u, 8191u, 3u, 9000u}) {
        uint32_t read = reader.Read(piece, n);
        got.insert(got.end(), piece, piece + read);
        EXPECT_EQ(reader.GetBytesRead(), got.size());
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(reader.Read(piece, 10), 0u) << "nothing left";
    EXPECT_EQ(reader.GetBytesRead(), 16000u) << "counts what was read, not what was asked";

    ASSERT_EQ(reader.RewindToData(), 1);
    EXPECT_EQ(reader.GetBytesRead(), 0u);
    ASSERT_EQ(reader.Read(piece, 4), 4u);
    EXPECT_EQ(std::vector<uint8_t>(piece, piece + 4), std::vector<uint8_t>(data.begin(), data.begin() + 4));
}

TEST_F(WaveFileReaderTest, AWaveWithoutDataOpensEmptyAndEightBitSilenceIs0x80) {
    WaveFileReader reader;
    ASSERT_EQ(reader.Open(Write(Riff("WAVE", {{"fmt ", FormatBytes(Pcm(1, 8000, 8))}})).c_str()), 1);
    EXPECT_EQ(reader.GetDataSize(), 0u);
    EXPECT_EQ(reader.GetDuration(), 0u);
    // 8-bit PCM is unsigned, so silence is the middle value and not 0.
    EXPECT_EQ(reader.GetSilenceByte(), 0x80);
    uint8_t piece[4];
    EXPECT_EQ(reader.Read(piece, 4), 0u);
}

}  // namespace
