/*
 * Holds the path loader and the byte-buffer loader to one set of expectations. FromFile and
 * FromMemory hide their different arguments behind one signature and return a Decoded, so a
 * parameterized test sees only a fixture name and a padding flag and runs once per loader. The
 * plain tests further down call the loaders directly, for input that suits one of them or needs
 * its own set-up, such as cut buffers, a FIFO or null pointers. Sizes start at -1, so a zero
 * afterwards shows that the loader wrote it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "JpegLoader.h"

namespace {

std::string Fixture(const char* name) {
    // PV_TEST_DATA_DIR has to be a string literal, since the compiler joins it to the folder name
    // after it.
    return std::string(PV_TEST_DATA_DIR "/data/jpeg/") + name;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, so the memory loader meets a nonexistent
    // fixture as zero bytes.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Both loaders must behave alike: one decodes the file, the other its bytes.
struct Decoded {
    std::unique_ptr<uint8_t[]> rows;
    int32_t width = -1;
    int32_t height = -1;
};

using Loader = Decoded (*)(const char* name, int32_t padRows);

Decoded FromFile(const char* name, int32_t padRows) {
    Decoded d;
    d.rows = LoadJpegFile(Fixture(name).c_str(), padRows, d.width, d.height);
    return d;
}

Decoded FromMemory(const char* name, int32_t padRows) {
    std::vector<uint8_t> bytes = ReadBytes(Fixture(name));
    Decoded d;
    // bytes is destroyed on return, so the tests read the rows after the JPEG data they came from
    // is gone.
    d.rows = LoadJpegFromMemory(bytes.data(), bytes.size(), padRows, d.width, d.height);
    return d;
}

class JpegLoaderTest : public ::testing::TestWithParam<Loader> {};

TEST_P(JpegLoaderTest, RedAndBlueComeOutBlueGreenRedWithinTwoLevels) {
    Decoded d = GetParam()("red_blue_2x1.jpg", 0);
    ASSERT_NE(d.rows, nullptr);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.height, 1);
    // Blue comes first: 00 00 FF is the red pixel, FF 00 00 the blue one. Unpadded, the row is
    // exactly these 6 bytes.
    const uint8_t expected[6] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(d.rows[i], expected[i], 2) << "byte " << i;
    }
}

TEST_P(JpegLoaderTest, PaddedRowsHoldTheSamePixelsAtFourByteSteps) {
    Decoded packed = GetParam()("colour_2x2.jpg", 0);
    Decoded padded = GetParam()("colour_2x2.jpg", 1);
    ASSERT_NE(packed.rows, nullptr);
    ASSERT_NE(padded.rows, nullptr);
    EXPECT_EQ(padded.width, 2);
    EXPECT_EQ(padded.height, 2);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 6; ++i) {
            // Two pixels take 6 bytes, padded up to 8, so row 1 starts at byte 8 here and at byte
            // 6 in the packed rows. Both come from the same picture, so they must match exactly,
            // without the tolerance for JPEG loss.
            EXPECT_EQ(padded.rows[row * 8 + i], packed.rows[row * 6 + i]) << row << "," << i;
        }
        // The filler bytes must be written as zero, not left as the allocation had them.
        EXPECT_EQ(padded.rows[row * 8 + 6], 0);
        EXPECT_EQ(padded.rows[row * 8 + 7], 0);
    }
}

TEST_P(JpegLoaderTest, SidesUpToTheCapDecode) {
    Decoded d = GetParam()("wide_4096x8.jpg", 0);
    ASSERT_NE(d.rows, nullptr);
    EXPECT_EQ(d.width, 4096);
    EXPECT_EQ(d.height, 8);
    // The index is 12285 + 86016 = 98301, the first of the last three bytes in a buffer of 98304,
    // so a decode that stops early or uses a wrong row stride shows up here.
    EXPECT_NEAR(d.rows[4095 * 3 + 7 * 4096 * 3], 128, 2);  // last pixel of the last row
}

TEST_P(JpegLoaderTest, RefusedPictures) {
    const char* const kRefused[] = {
        "grey_2x1.jpg",         // one component
        "rgb_2x1.jpg",          // three components, but RGB
        "cmyk_2x2.jpg",         // four components
        "progressive_2x2.jpg",  //
        "arithmetic_2x2.jpg",   //
        "claims_4096x4096.jpg", // more blocks than its bytes could code
        "truncated_64x64.jpg",  // libjpeg warns of the early end
        "wide_4097x8.jpg",      // over the cap on either side
        "tall_8x4097.jpg",      //
        "make_fixtures.sh",     // not a JPEG at all
        "no_such_file.jpg",     //
    };
    for (const char* name : kRefused) {
        Decoded d = GetParam()(name, 0);
        EXPECT_EQ(d.rows, nullptr) << name;
        // Some of these are refused only after a header was read, as the truncated one is; the
        // size found there must not be handed out without pixels.
        EXPECT_EQ(d.width, 0) << name;
        EXPECT_EQ(d.height, 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, JpegLoaderTest, ::testing::Values(FromFile, FromMemory),
                         [](const auto& info) {
                             // Index 0 is FromFile because the names follow the order of Values;
                             // swapping the two there means swapping them here.
                             return std::string(info.index == 0 ? "File" : "Memory");
                         });

TEST(JpegLoader, EveryCutOfAPictureInMemoryIsRefusedUntilOnlyTheEndMarkerIsMissing) {
    std::vector<uint8_t> whole = ReadBytes(Fixture("red_blue_2x1.jpg"));
    ASSERT_GT(whole.size(), 2u);
    // The end marker is two bytes, FF D9. The check above keeps this unsigned subtraction from
    // wrapping round.
    const size_t withoutEoi = whole.size() - 2;
    for (size_t length = 0; length <= whole.size(); ++length) {
        // An exact-size copy, so reading past the cut is caught.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        int32_t width = -1;
        int32_t height = -1;
        std::unique_ptr<uint8_t[]> rows =
            LoadJpegFromMemory(cut.data(), cut.size(), 0, width, height);
        // Three lengths are accepted: without the marker, with its first byte only, and whole.
        // Length 0 is tried too, where data() may be null.
        if (length < withoutEoi) {
            EXPECT_EQ(rows, nullptr) << length;
        } else {
            EXPECT_NE(rows, nullptr) << length;  // a missing EOI reads as present
        }
    }
}

TEST(JpegLoader, ErrorAfterTheRowsAreAllocatedGivesNull) {
    // A second frame header in place of the end marker is fatal once the
    // rows exist; the leak checker of sanitized builds sees them freed.
    std::vector<uint8_t> bytes = ReadBytes(Fixture("red_blue_2x1.jpg"));
    ASSERT_GT(bytes.size(), 2u);
    // Turns the closing FF D9 into FF C0 and leaves the coded pixels before it untouched, so
    // decoding gets past them before it fails.
    bytes[bytes.size() - 1] = 0xC0;
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_EQ(LoadJpegFromMemory(bytes.data(), bytes.size(), 0, width, height), nullptr);
    EXPECT_EQ(width, 0);
}

// The file loader is stricter here than the memory loader, which accepts these same bytes.
TEST(JpegLoader, FileWithoutItsEndMarkerIsRefused) {
    std::vector<uint8_t> whole = ReadBytes(Fixture("red_blue_2x1.jpg"));
    // mkdtemp writes the folder's real name over the six X's, so this must be a writable array.
    char folder[] = "/tmp/pvjpegXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/without_eoi.jpg";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the loader
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(whole.data()),
                  static_cast<std::streamsize>(whole.size() - 2));
    }
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_EQ(LoadJpegFile(path.c_str(), 0, width, height), nullptr);
    // The file goes first, as rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
}

// A FIFO named as a picture (a pack's background) is refused at once: no
// writer would ever come to end the open.
TEST(JpegLoader, AFifoInPlaceOfThePictureIsRefusedWithoutWaitingForAWriter) {
    char folder[] = "/tmp/pvjpegXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/background.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int32_t width = -1;
    int32_t height = -1;
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that lost this
    // rule would hang the test instead of failing it.
    EXPECT_EQ(LoadJpegFile(fifo.c_str(), 0, width, height), nullptr);
    unlink(fifo.c_str());
    rmdir(folder);
}

TEST(JpegLoader, RequiredSizeIsCheckedByBothLoaders) {
    std::vector<uint8_t> bytes = ReadBytes(Fixture("red_blue_2x1.jpg"));
    // The picture is 2 x 1. A required size of 0 x 0 accepts it, 1 x 2 catches swapped sides, and
    // 2 x 2 catches a check of the width alone.
    const struct {
        int32_t exactWidth;
        int32_t exactHeight;
        bool loaded;
    } kCases[] = {{2, 1, true}, {0, 0, true}, {1, 2, false}, {2, 2, false}, {256, 256, false}};
    for (const auto& c : kCases) {
        int32_t width = -1;
        int32_t height = -1;
        bool fromFile = LoadJpegFile(Fixture("red_blue_2x1.jpg").c_str(), 0, width, height,
                                     c.exactWidth, c.exactHeight) != nullptr;
        bool fromMemory = LoadJpegFromMemory(bytes.data(), bytes.size(), 0, width, height,
                                             c.exactWidth, c.exactHeight) != nullptr;
        EXPECT_EQ(fromFile, c.loaded) << c.exactWidth << "x" << c.exactHeight;
        EXPECT_EQ(fromMemory, c.loaded) << c.exactWidth << "x" << c.exactHeight;
    }
}

TEST(JpegLoader, NullInputsAreRefused) {
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_EQ(LoadJpegFile(nullptr, 0, width, height), nullptr);
    // A length of 100 comes with the null pointer, so the loader cannot rely on the size to tell
    // that there is nothing to read.
    EXPECT_EQ(LoadJpegFromMemory(nullptr, 100, 0, width, height), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

}  // namespace
