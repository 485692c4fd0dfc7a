#include "AviReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "AviWriter.h"

namespace {

using avitest::Bytes;

// A 40-byte picture header with `extra` bytes of extension after it.
Bytes Format(uint32_t biSize, size_t extra) {
    Bytes out;
    avitest::PutU32(out, biSize);
    avitest::PutU32(out, 64);  // width
    avitest::PutU32(out, 48);  // height
    out.resize(40 + extra, 7);
    return out;
}

class AviReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/avireader_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override { unlink(path_.c_str()); }

    void Write(const Bytes& bytes) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string path_;
};

const std::vector<Bytes> kFrames = {{1, 2, 3}, {}, {4, 5, 6, 7, 8, 9}};

// With or without idx1 the same frames come out, odd sizes and an empty
// frame included, and the format keeps its extension.
TEST_F(AviReaderTest, ReadsTheFramesByIndexOrByWalk) {
    for (bool index : {true, false}) {
        Write(avitest::VideoAvi(Format(45, 5), kFrames, "TEST", index));
        AviReader avi;
        ASSERT_TRUE(avi.Open(path_)) << avi.GetError();
        EXPECT_EQ(avi.GetHandler(), MakeFourCC('T', 'E', 'S', 'T'));
        EXPECT_EQ(avi.GetMainHeader().width, 64u);
        EXPECT_EQ(avi.GetMainHeader().totalFrames, 3u);
        EXPECT_EQ(avi.GetFormat(), Format(45, 5));
        ASSERT_EQ(avi.GetFrameCount(), 3) << index;
        Bytes frame;
        for (int32_t n = 0; n < 3; ++n) {
            ASSERT_TRUE(avi.ReadFrame(n, frame));
            EXPECT_EQ(frame, kFrames[n]) << n << " index " << index;
        }
        EXPECT_FALSE(avi.ReadFrame(3, frame));
    }
}

// Index entries that point past movi, before it, or at a chunk that is not
// the one they name are skipped; the good entries still count.
TEST_F(AviReaderTest, SkipsIndexEntriesOutsideMovi) {
    Bytes extra;
    avitest::PutIndexEntry(extra, "00dc", 0xFFFFFF00u, 3);  // far past the end
    avitest::PutIndexEntry(extra, "00dc", 0, 3);            // the movi form type itself
    avitest::PutIndexEntry(extra, "00dc", 4, 99);           // wrong size for its chunk
    Write(avitest::VideoAvi(Format(40, 0), kFrames, "TEST", true, extra));
    AviReader avi;
    ASSERT_TRUE(avi.Open(path_)) << avi.GetError();
    EXPECT_EQ(avi.GetFrameCount(), 3);
}

TEST_F(AviReaderTest, RefusesAFormatSizeOutsideItsChunk) {
    struct Case {
        uint32_t biSize;
        size_t extra;
        bool opens;
    } cases[] = {{39, 0, false}, {41, 0, false}, {40, 0, true}, {44, 4, true}, {45, 4, false}};
    for (const Case& c : cases) {
        Write(avitest::VideoAvi(Format(c.biSize, c.extra), kFrames, "TEST"));
        AviReader avi;
        EXPECT_EQ(avi.Open(path_), c.opens) << c.biSize << " in " << 40 + c.extra;
    }
}

TEST_F(AviReaderTest, RefusesFilesThatAreNotVideo) {
    Bytes notAvi = avitest::RiffChunk("RIFF", Bytes{'W', 'A', 'V', 'E'});
    Write(notAvi);
    AviReader avi;
    EXPECT_FALSE(avi.Open(path_));
    // Cut short inside the header list.
    Bytes cut = avitest::VideoAvi(Format(40, 0), kFrames, "TEST");
    cut.resize(60);
    Write(cut);
    EXPECT_FALSE(avi.Open(path_));
    EXPECT_FALSE(avi.Open(path_ + ".missing"));
}

}  // namespace
