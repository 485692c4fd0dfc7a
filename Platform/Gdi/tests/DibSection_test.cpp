/*
 * Checks which headers DibSection::Create refuses and what it fills in for those it accepts, then
 * how MemoryDC swaps its selected bitmap. Header supplies a valid 32-bit header, and each refused
 * case departs from that in one respect, so a failure points at one check.
 */
#include "DibSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MemoryDC.h"

namespace {

BITMAPINFOHEADER Header(int32_t width, int32_t height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return header;
}

TEST(DibSectionTest, RefusesHeadersItCannotMake) {
    struct Case {
        const char* name;
        BITMAPINFOHEADER header;
    };
    BITMAPINFOHEADER planes = Header(4, 4);
    planes.biPlanes = 2;
    BITMAPINFOHEADER depth = Header(4, 4);
    depth.biBitCount = 24;
    BITMAPINFOHEADER compressed = Header(4, 4);
    compressed.biCompression = 3;
    // 32768 * 16384 * 4 is exactly 2^31, one byte past the largest int32_t, so that case sits
    // right on the limit.
    const Case cases[] = {
        {"zero width", Header(0, 4)},
        {"negative width", Header(-4, 4)},
        {"zero height", Header(4, 0)},
        {"lowest height", Header(4, INT32_MIN)},
        {"beyond 2^31 bytes", Header(32768, 16384)},
        {"two planes", planes},
        {"24 bits", depth},
        {"compressed", compressed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DibSection::Create(c.header), nullptr) << c.name;
    }
}

TEST(DibSectionTest, MakesZeroedPixelsAndCompletesTheHeader) {
    // Both row orders must give three rows and the same byte count, while the header keeps its
    // sign.
    for (int32_t height : {3, -3}) {
        BITMAPINFOHEADER header = Header(5, height);
        // A wrong size going in shows that Create sets the field itself.
        header.biSize = 0;
        header.biXPelsPerMeter = 100;
        auto dib = DibSection::Create(header);
        // Stops the test on failure, since the lines below dereference dib.
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->GetHeader().biSize, 40u);
        EXPECT_EQ(dib->GetHeader().biSizeImage, 5u * 3 * 4);
        EXPECT_EQ(dib->GetHeader().biHeight, height);
        EXPECT_EQ(dib->GetHeader().biXPelsPerMeter, 100);
        EXPECT_EQ(dib->GetWidth(), 5);
        EXPECT_EQ(dib->GetHeight(), 3);
        const uint8_t* bits = static_cast<const uint8_t*>(dib->GetBits());
        // 5 * 3 pixels of 4 bytes make 60.
        EXPECT_TRUE(std::all_of(bits, bits + 60, [](uint8_t b) { return b == 0; }));
    }
}

TEST(MemoryDCTest, SelectHandsBackWhatItHeld) {
    auto a = DibSection::Create(Header(1, 1));
    auto b = DibSection::Create(Header(2, 2));
    MemoryDC dc;
    EXPECT_EQ(dc.GetSelectedBitmap(), nullptr);
    EXPECT_EQ(dc.SelectBitmap(a.get()), nullptr);
    EXPECT_EQ(dc.SelectBitmap(b.get()), a.get());
    EXPECT_EQ(dc.GetSelectedBitmap(), b.get());
    EXPECT_EQ(dc.SelectBitmap(nullptr), b.get());
    EXPECT_EQ(dc.GetSelectedBitmap(), nullptr);
}

}  // namespace
