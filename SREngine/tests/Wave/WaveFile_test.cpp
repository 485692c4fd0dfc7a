/*
 * Checks how WaveFile parses, creates, takes over and empties RIFF waves. Small helpers assemble
 * headers byte by byte, so a test can break one detail at a time, and sox supplies waves and
 * readings from another implementation. The writing tests follow the order create, write, close,
 * because the final sizes are checked in the file after Close. Several tests also guard files that
 * do not belong to the caller: they must come out of a refused call with the same bytes.
 */
#include "WaveFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ErrorCodes.h"
#include "ScratchDir.h"

namespace {

// Lowest byte first, as RIFF stores its numbers: 16000 is 0x3E80 and becomes 80 3E 00 00. The
// braces build a string of exactly four characters, zeros included.
std::string U32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id + U32(static_cast<uint32_t>(body.size())) + body;
    // A chunk with an odd size is followed by a pad byte that its size field does not count. "xyz"
    // has size 3 but takes 8 + 3 + 1 = 12 bytes, and a reader that forgets the pad byte misses the
    // next chunk.
    if (body.size() & 1) {
        c += '\0';
    }
    return c;
}

std::string Riff(const std::string& chunks) {
    // The size counts "WAVE" and the chunks but not the first 8 bytes of the file.
    return "RIFF" + U32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

// 16-bit mono 16 kHz, with size bytes of "fmt " (16 or 18).
std::string Fmt(uint32_t size) {
    // The lengths are given because the literals contain zero bytes, which would otherwise end the
    // strings. The fields are format tag 1, one channel, 16000 samples and 32000 bytes per second,
    // 2 bytes per block and 16 bits per sample.
    std::string body = std::string("\x01\x00\x01\x00", 4) + U32(16000) + U32(32000) +
                       std::string("\x02\x00\x10\x00", 4);
    // Zeros fill the body beyond its 16 bytes. With 19 the size becomes odd, so Chunk adds a pad
    // byte as well.
    body.resize(size, '\0');
    return Chunk("fmt ", body);
}

TEST(WaveFileTest, HeaderCases) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        {"fmt18", Riff(Fmt(18) + Chunk("data", "abcd")), 0},
        {"fmt19", Riff(Fmt(19) + Chunk("data", "abcd")), WAVEFILE_ERR_NO_FMT},
        {"nofmt", Riff(Chunk("data", "abcd")), WAVEFILE_ERR_NO_FMT},
        {"nodata", Riff(Fmt(16) + Chunk("LIST", "xyz")), WAVEFILE_ERR_NO_DATA},
        {"notwave", "RIFF" + U32(4) + "AVI " + Fmt(16), WAVEFILE_ERR_NOT_RIFF_WAVE},
        {"short", "RIF", WAVEFILE_ERR_NOT_RIFF_WAVE},
        // Pad bytes after odd-sized chunks, before and after "fmt ".
        {"oddlist", Riff(Chunk("junk", "q") + Fmt(16) + Chunk("LIST", "odd") + Chunk("data", "abcd")), 0},
    };
    for (const Case& c : cases) {
        WaveFile wave;
        EXPECT_EQ(wave.Open(dir.Write(c.name, c.bytes).c_str()), c.result) << c.name;
        // A failed Open must leave the object closed, even when part of the header was already
        // read.
        EXPECT_EQ(wave.IsOpen(), c.result == 0) << c.name;
        if (c.result == 0) {
            char data[8] = {};
            uint32_t got = 0;
            // Asks for 8 bytes where 4 exist: a short read succeeds and reports the shorter count.
            EXPECT_EQ(wave.Read(data, 0, sizeof data, &got), 0);
            EXPECT_EQ(std::string(data, got), "abcd") << c.name;
            WaveFileFormat format;
            EXPECT_EQ(wave.GetFormat(&format), 0);
            EXPECT_EQ(format.samplesPerSec, 16000u);
            EXPECT_EQ(format.bitsPerSample, 16);
        }
    }
    WaveFile missing;
    EXPECT_EQ(missing.Open(dir.File("absent.wav").c_str()), WAVEFILE_ERR_OPEN);
    uint32_t size = 0;
    // After the failed Open the other operations return an error code and do not touch a file.
    EXPECT_EQ(missing.GetDataSize(&size), WAVEFILE_ERR_NOT_OPEN);
    EXPECT_EQ(missing.Read(&size, 0, 4, &size), WAVEFILE_ERR_NOT_OPEN);
    EXPECT_EQ(missing.Write("x", 1), WAVEFILE_ERR_NOT_OPEN);
}

// The read stops at the end of the data, even when more chunks follow it.
TEST(WaveFileTest, ReadStopsAtTheEndOfTheData) {
    ScratchDir dir;
    WaveFile wave;
    ASSERT_EQ(wave.Open(dir.Write("w", Riff(Fmt(16) + Chunk("data", "0123456789") +
                                             Chunk("LIST", "trailer"))).c_str()),
              0);
    char buffer[32];
    // Starts at a value no read below can return, so the count must really be written.
    uint32_t got = 99;
    // Four bytes remain after offset 6. The "LIST" chunk behind them must not be returned although
    // the buffer has room for it.
    EXPECT_EQ(wave.Read(buffer, 6, sizeof buffer, &got), 0);
    EXPECT_EQ(std::string(buffer, got), "6789");
    // Reading exactly at the end gives success with a count of 0, and so does any offset beyond
    // it.
    EXPECT_EQ(wave.Read(buffer, 10, 4, &got), 0);
    EXPECT_EQ(got, 0u);
    // This offset does not fit a signed 32-bit integer. Taken as one it would be negative and
    // could pass a check against the data size.
    EXPECT_EQ(wave.Read(buffer, 4000000000u, 4, &got), 0);
    EXPECT_EQ(got, 0u);
}

TEST(WaveFileTest, SoxTwentyFourBitWaveIsRefused) {
    ScratchDir dir;
    const std::string path = dir.File("s24.wav");
    bool ok = false;
    RunTool("sox -q -n -r 16000 -b 24 -c 1 " + path + " synth 0.01 sine 440", &ok);
    ASSERT_TRUE(ok);
    const std::string bytes = ScratchDir::Read(path);
    ASSERT_GT(bytes.size(), 20u);
    ASSERT_EQ(bytes.substr(12, 4), "fmt ");
    // Makes sure that sox really wrote a 40-byte "fmt " chunk. Its size field starts at byte 16,
    // after 12 bytes of RIFF header and the 4-byte name. Without this check the refusal below
    // could have another cause.
    ASSERT_EQ(static_cast<uint8_t>(bytes[16]), 40);
    WaveFile wave;
    EXPECT_EQ(wave.Open(path.c_str()), WAVEFILE_ERR_NO_FMT);
}

// sox writes the wave; Python's struct splices an odd-sized LIST chunk (with
// its pad byte) in before "data", as other tools do.
TEST(WaveFileTest, SoxWaveWithOddListChunkReadsItsSamples) {
    ScratchDir dir;
    const std::string plain = dir.File("plain.wav");
    const std::string listed = dir.File("listed.wav");
    bool ok = false;
    RunTool("sox -q -n -r 16000 -b 16 -c 1 " + plain + " synth 0.05 sine 300", &ok);
    ASSERT_TRUE(ok);
    // The body "INFOabc" has 7 bytes, so the chunk takes 16 with its header and pad byte. The size
    // at offset 4 is rewritten to match the longer file.
    RunTool("python3 -c \"\n"
            "import struct,sys\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "i=d.index(b'data')\n"
            "body=b'INFOabc'\n"
            "lst=b'LIST'+struct.pack('<I',len(body))+body+b'\\0'\n"
            "out=d[:i]+lst+d[i:]\n"
            "out=out[:4]+struct.pack('<I',len(out)-8)+out[8:]\n"
            "open(sys.argv[2],'wb').write(out)\n"
            "\" " + plain + " " + listed,
            &ok);
    ASSERT_TRUE(ok);
    // The reference samples come from sox decoding the untouched wave: 0.05 seconds at 16000 Hz
    // are 800 samples or 1600 bytes.
    const std::string samples = RunTool("sox -q " + plain + " -t raw -", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(samples.size(), 1600u);

    WaveFile wave;
    ASSERT_EQ(wave.Open(listed.c_str()), 0);
    uint32_t size = 0;
    EXPECT_EQ(wave.GetDataSize(&size), 0);
    EXPECT_EQ(size, 1600u);
    // Larger than the data on purpose, so that the count returned and not the buffer size decides
    // what is compared.
    std::string read(2000, '\0');
    uint32_t got = 0;
    EXPECT_EQ(wave.Read(read.data(), 0, 2000, &got), 0);
    read.resize(got);
    EXPECT_EQ(read, samples);
}

TEST(WaveFileTest, CreatedWaveHasItsSizesAfterClose) {
    ScratchDir dir;
    const std::string path = dir.File("made.wav");
    WaveFile wave;
    ASSERT_EQ(wave.Create(path.c_str(), MakePcmFormat(1, 16, 16000)), 0);
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // The pattern repeats after 256 bytes, and 600 is no multiple of that, so a second write
        // at a wrong place would show.
        data[i] = static_cast<char>(i * 7);
    }
    ASSERT_EQ(wave.Write(data.data(), 600), 0);
    ASSERT_EQ(wave.Write(data.data() + 600, 400), 0);
    // The written data reads back before the close.
    char back[4];
    uint32_t got = 0;
    // Reads the last 4 of the 1000 bytes while the wave is still open for writing. Both writes
    // must already be visible, joined one after the other.
    EXPECT_EQ(wave.Read(back, 996, 4, &got), 0);
    EXPECT_EQ(std::string(back, got), data.substr(996));
    EXPECT_EQ(wave.Close(), 0);

    const std::string bytes = ScratchDir::Read(path);
    ASSERT_EQ(bytes.size(), 1044u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // 1044 bytes in the file less the first 8 give 1036, and the data size is the 1000 bytes
    // written.
    EXPECT_EQ(bytes.substr(4, 4), U32(1036));
    EXPECT_EQ(bytes.substr(40, 4), U32(1000));
    EXPECT_EQ(bytes.substr(44), data);
    bool ok = false;
    // sox must agree with the header: 1000 bytes of 16-bit mono are 500 samples.
    EXPECT_EQ(RunTool("sox --i -s " + path, &ok), "500\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(RunTool("sox --i -r " + path, &ok), "16000\n");
}

TEST(WaveFileTest, CreateNeverTakesAnExistingFileOrLink) {
    ScratchDir dir;
    const std::string mine = dir.Write("theirs.wav", "keep me");
    // The link leads to the same file, so following it while creating would overwrite the text
    // just as a direct call would.
    ASSERT_EQ(symlink(mine.c_str(), dir.File("link.wav").c_str()), 0);
    WaveFile wave;
    EXPECT_EQ(wave.Create(mine.c_str(), MakePcmFormat(1, 16, 16000)), WAVEFILE_ERR_CREATE);
    // The call must fail on the link itself, whatever it points to.
    EXPECT_EQ(wave.Create(dir.File("link.wav").c_str(), MakePcmFormat(1, 16, 16000)),
              WAVEFILE_ERR_CREATE);
    EXPECT_EQ(ScratchDir::Read(mine), "keep me");
}

// Only a wave whose maker has let it go is taken over; links, files that are
// not waves and waves still held stay as they are.
TEST(WaveFileTest, ReclaimTakesOnlyAWaveLeftBehind) {
    ScratchDir dir;
    const WaveFileFormat format = MakePcmFormat(1, 16, 16000);
    // Makes a complete wave and closes it again, the state in which a program that has ended
    // leaves its file.
    const auto leftBehind = [&](const std::string& name) {
        WaveFile made;
        EXPECT_EQ(made.Create(dir.File(name).c_str(), format), 0);
        EXPECT_EQ(made.Write("abcdef", 6), 0);
        EXPECT_EQ(made.Close(), 0);
        return dir.File(name);
    };
    const std::string left = leftBehind("left.wav");
    const std::string target = leftBehind("target.wav");
    // The target is itself a wave that could be taken over, so the link alone is the reason for
    // the refusal. The same goes for the hard link below, where a second name shares the content.
    ASSERT_EQ(symlink(target.c_str(), dir.File("symlink.wav").c_str()), 0);
    const std::string linked = leftBehind("linked.wav");
    ASSERT_EQ(link(linked.c_str(), dir.File("hardlink.wav").c_str()), 0);
    const std::string text = dir.Write("text.wav", "not a wave, though named like one");
    WaveFile holder;
    // Stays open until the end of the test, so its file counts as held during the loop.
    ASSERT_EQ(holder.Create(dir.File("held.wav").c_str(), format), 0);

    for (const std::string& name : {"symlink.wav", "hardlink.wav", "text.wav", "held.wav", "absent.wav"}) {
        WaveFile wave;
        // The content is compared before and after, since a refusal that had already emptied the
        // file would do the damage all the same.
        const std::string before = ScratchDir::Read(dir.File(name));
        EXPECT_EQ(wave.Reclaim(dir.File(name).c_str(), format), WAVEFILE_ERR_CREATE) << name;
        EXPECT_FALSE(wave.IsOpen()) << name;
        EXPECT_EQ(ScratchDir::Read(dir.File(name)), before) << name;
    }
    WaveFile wave;
    // Taking over empties the wave: the 6 bytes of its last owner are gone and the data size is 0.
    ASSERT_EQ(wave.Reclaim(left.c_str(), format), 0);
    uint32_t size = 99;
    EXPECT_EQ(wave.GetDataSize(&size), 0);
    EXPECT_EQ(size, 0u);
    // Held now: nobody else takes it over.
    WaveFile second;
    // The hold counts inside one process too: a second object is refused while the first is open.
    EXPECT_EQ(second.Reclaim(left.c_str(), format), WAVEFILE_ERR_CREATE);
    ASSERT_EQ(wave.Write("xy", 2), 0);
    ASSERT_EQ(wave.Close(), 0);
    // 44 bytes of header and the 2 new bytes, with nothing left of the old 6.
    EXPECT_EQ(ScratchDir::Read(left).size(), 46u);
}

TEST(WaveFileTest, RecreateEmptiesThroughTheHandle) {
    ScratchDir dir;
    const std::string path = dir.File("temp.wav");
    WaveFile wave;
    ASSERT_EQ(wave.Create(path.c_str(), MakePcmFormat(1, 8, 8000)), 0);
    ASSERT_EQ(wave.Write("abcdef", 6), 0);
    // Called on the open wave without a Close before it. The format may change as well, here from
    // 8 to 16 bits.
    ASSERT_EQ(wave.Recreate(MakePcmFormat(1, 16, 16000)), 0);
    ASSERT_EQ(wave.Write("xy", 2), 0);
    ASSERT_EQ(wave.Close(), 0);
    WaveFile back;
    ASSERT_EQ(back.Open(path.c_str()), 0);
    uint32_t size = 0;
    back.GetDataSize(&size);
    EXPECT_EQ(size, 2u);
    WaveFileFormat format;
    back.GetFormat(&format);
    EXPECT_EQ(format.bitsPerSample, 16);
    // One channel of 16 bits makes 2 bytes per block, so the header was written anew and not just
    // its sizes.
    EXPECT_EQ(format.blockAlign, 2);
    // The file is really cut: with the old data still behind the new it would have 50 bytes, not
    // 46.
    EXPECT_EQ(ScratchDir::Read(path).size(), 46u);
}

}  // namespace
