/*
 * Encodes colour ramps in memory with libjpeg and checks which of them the JPEG loader accepts.
 * Each table row goes through EncodeJpeg to LoadJpegFromMemory with a required size, and must give
 * either three bytes per pixel or a null pointer with both sizes zeroed. The last test puts one
 * picture through TextureImage under two required sizes, so the size asked for alone decides the
 * outcome.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "JpegLoader.h"
#include "TextureImage.h"

namespace {

enum class Kind { kBaseline, kGrey, kProgressive };

// A JPEG of a colour ramp made by libjpeg, in the given form.
std::vector<uint8_t> EncodeJpeg(int width, int height, Kind kind) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    const int components = kind == Kind::kGrey ? 1 : 3;
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = kind == Kind::kGrey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that must be set first: RGB input is stored as YCbCr, grey input as
    // one component.
    jpeg_set_defaults(&cinfo);
    if (kind == Kind::kProgressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (size_t i = 0; i < row.size(); ++i) {
            // The sum wraps at 256: row 1 starts 1, 2, 3 and goes from 255 back to 0.
            row[i] = static_cast<uint8_t>(i + cinfo.next_scanline);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocates the buffer and settles its address and size by jpeg_finish_compress;
    // destroying the compressor does not release it, hence the free after the copy.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

struct DecodeCase {
    const char* name;
    int width;
    int height;
    Kind kind;
    int32_t exactWidth;  // 0 x 0: any size
    int32_t exactHeight;
    size_t bytes;  // 0: refused
};

class DecoderJpegTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecoderJpegTest, DecodesOnlyTheFormAndSizeAskedFor) {
    const DecodeCase& c = GetParam();
    std::vector<uint8_t> jpeg = EncodeJpeg(c.width, c.height, c.kind);
    // Starting at -1 shows that a refusal writes the zeros itself.
    int32_t width = -1;
    int32_t height = -1;
    std::unique_ptr<uint8_t[]> rows =
        LoadJpegFromMemory(jpeg.data(), jpeg.size(), 0, width, height, c.exactWidth, c.exactHeight);
    if (c.bytes == 0) {
        EXPECT_EQ(rows, nullptr) << c.name;
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        return;
    }
    ASSERT_NE(rows, nullptr) << c.name;
    EXPECT_EQ(static_cast<size_t>(width) * height * 3, c.bytes);
}

// The transposed case has the 1024 pixels of 64 x 16, so comparing areas would not refuse it; each
// side has to match.
INSTANTIATE_TEST_SUITE_P(
    Pictures, DecoderJpegTest,
    ::testing::Values(DecodeCase{"face", 256, 256, Kind::kBaseline, 256, 256, 196608},
                      DecodeCase{"teeth", 64, 16, Kind::kBaseline, 64, 16, 3072},
                      DecodeCase{"any size", 64, 16, Kind::kBaseline, 0, 0, 3072},
                      DecodeCase{"teeth asked as face", 64, 16, Kind::kBaseline, 256, 256, 0},
                      DecodeCase{"face asked as teeth", 256, 256, Kind::kBaseline, 64, 16, 0},
                      DecodeCase{"transposed", 16, 64, Kind::kBaseline, 64, 16, 0},
                      DecodeCase{"grey", 256, 256, Kind::kGrey, 256, 256, 0},
                      DecodeCase{"progressive", 256, 256, Kind::kProgressive, 256, 256, 0}));

TEST(DecoderJpeg, TextureImageTakesTheRequiredSize) {
    std::vector<uint8_t> teeth = EncodeJpeg(64, 16, Kind::kBaseline);
    TextureImage asTeeth(teeth.data(), teeth.size(), 0, 64, 16);
    TextureImage asFace(teeth.data(), teeth.size(), 0, 256, 256);
    EXPECT_EQ(asTeeth.IsLoaded(), 1);
    EXPECT_EQ(asFace.IsLoaded(), 0);
    EXPECT_EQ(asFace.GetPixels(), nullptr);
}

}  // namespace
