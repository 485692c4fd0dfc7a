// Format negotiation: the input check, the output format, the query's
// source rectangle, destination and header walk, and begin's image size.
#include <gtest/gtest.h>

#include <functional>

#include "DecoderTestSupport.h"

namespace {

using namespace decodertest;
using pv10::Bytes;

// A stored archive of one small package: no element reads as a model, but
// the walk and the unzip pass.
Bytes Mono() {
    return pv10::Chunk("MONO", pv10::Zip({{"head", pv10::Chunk("BGBK", Bytes(5, 1))}}, false));
}

struct QueryCase {
    const char* name;
    std::function<void(Bytes& header)> source;  // changes the 100 x 80 source header
    std::function<void(BITMAPINFOHEADER& dest)> dest;  // null: no destination
    PictureRect sourceRect;
    LRESULT expected;
};

Bytes Extension(size_t strayBytes) {
    Bytes ext = Mono();
    ext.insert(ext.end(), strayBytes, 0);
    return ext;
}

void SetExtension(Bytes& header, const Bytes& extension) {
    header = pv10::FormatHeader(100, 80, extension);
}

const auto kSameDest = [](BITMAPINFOHEADER&) {};

const QueryCase kQueryCases[] = {
    {"whole source, same size", nullptr, kSameDest, kWholePicture, ICERR_OK},
    {"no destination", nullptr, nullptr, kWholePicture, ICERR_OK},
    {"explicit whole rectangle", nullptr, kSameDest, {0, 0, 100, 80}, ICERR_OK},
    {"rectangle at x 1", nullptr, kSameDest, {1, 0, -1, -1}, ICERR_BADPARAM},
    {"rectangle narrower", nullptr, kSameDest, {0, 0, 99, -1}, ICERR_BADPARAM},
    {"header of 40 bytes", [](Bytes& h) { SetExtension(h, {}); }, kSameDest, kWholePicture,
     ICERR_BADFORMAT},
    {"24-bit source", [](Bytes& h) { Format(h)->biBitCount = 24; }, nullptr, kWholePicture,
     ICERR_BADFORMAT},
    {"other compression", [](Bytes& h) { Format(h)->biCompression = BI_RGB; }, nullptr,
     kWholePicture, ICERR_BADFORMAT},
    {"7-byte extension", [](Bytes& h) { SetExtension(h, Bytes(7, 0)); }, kSameDest,
     kWholePicture, ICERR_BADFORMAT},
    {"7-byte extension, no destination", [](Bytes& h) { SetExtension(h, Bytes(7, 0)); },
     nullptr, kWholePicture, ICERR_OK},
    {"MONO and one stray byte", [](Bytes& h) { SetExtension(h, Extension(1)); }, kSameDest,
     kWholePicture, ICERR_BADFORMAT},
    {"MONO and 8 bytes of an empty chunk", [](Bytes& h) { SetExtension(h, Extension(8)); },
     kSameDest, kWholePicture, ICERR_OK},
    {"chunk longer than the extension",
     [](Bytes& h) {
         Bytes ext = Mono();
         StoreU32(&ext[4], LoadU32(&ext[4]) + 1);
         SetExtension(h, ext);
     },
     kSameDest, kWholePicture, ICERR_BADFORMAT},
    {"16-bit destination", nullptr, [](BITMAPINFOHEADER& d) { d.biBitCount = 16; },
     kWholePicture, ICERR_BADFORMAT},
    {"destination of 44 bytes", nullptr, [](BITMAPINFOHEADER& d) { d.biSize = 44; },
     kWholePicture, ICERR_BADFORMAT},
    {"destination wider", nullptr, [](BITMAPINFOHEADER& d) { d.biWidth = 101; }, kWholePicture,
     ICERR_BADFORMAT},
    {"destination taller", nullptr, [](BITMAPINFOHEADER& d) { d.biHeight = -81; },
     kWholePicture, ICERR_BADFORMAT},
    {"destination smaller", nullptr, [](BITMAPINFOHEADER& d) { d.biWidth = 50; },
     kWholePicture, ICERR_OK},
    {"destination top-down", nullptr, [](BITMAPINFOHEADER& d) { d.biHeight = -80; },
     kWholePicture, ICERR_OK},
    {"destination of no rows", nullptr, [](BITMAPINFOHEADER& d) { d.biHeight = 0; },
     kWholePicture, ICERR_BADFORMAT},
    {"source 8193 wide", [](Bytes& h) { Format(h)->biWidth = 8193; },
     [](BITMAPINFOHEADER& d) { d.biWidth = 8193; }, kWholePicture, ICERR_BADFORMAT},
    {"source 8193 rows top-down", [](Bytes& h) { Format(h)->biHeight = -8193; }, nullptr,
     {0, 0, -1, -8193}, ICERR_BADFORMAT},
    {"source of width 0", [](Bytes& h) { Format(h)->biWidth = 0; }, nullptr, kWholePicture,
     ICERR_BADFORMAT},
    {"source 8192 wide, destination 8192 x 1", [](Bytes& h) { Format(h)->biWidth = 8192; },
     [](BITMAPINFOHEADER& d) {
         d.biWidth = 8192;
         d.biHeight = 1;
     },
     kWholePicture, ICERR_OK},
};

TEST(DecoderFormats, QueryAnswersEachCase) {
    for (const QueryCase& c : kQueryCases) {
        Bytes header = pv10::FormatHeader(100, 80, Mono());
        if (c.source) {
            c.source(header);
        }
        BITMAPINFOHEADER dest = OutputFormat(100, 80);
        if (c.dest) {
            c.dest(dest);
        }
        OpenDecoder decoder;
        DecompressArgs args = Args(Format(header), c.dest ? &dest : nullptr);
        args.sourceRect = c.sourceRect;
        EXPECT_EQ(decoder->DecompressQuery(args), c.expected) << c.name;
        // Begin refuses what the query refuses.
        if (c.expected != ICERR_OK) {
            EXPECT_EQ(decoder->DecompressBegin(args), c.expected) << c.name;
            EXPECT_FALSE(decoder->IsBegun()) << c.name;
        }
    }
}

// A header that fails its walk keeps failing: nothing of it is taken, and
// neither a later query nor a begin passes.
TEST(DecoderFormats, AHeaderFailureSticks) {
    Bytes extension = pv10::MonoExtension(Package(DefaultHeadElements()));
    extension.insert(extension.end(), 3, 0);
    Bytes header = pv10::FormatHeader(64, 64, extension);
    BITMAPINFOHEADER dest = OutputFormat(64, 64);
    OpenDecoder decoder;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(decoder->DecompressQuery(Args(Format(header), &dest)), ICERR_BADFORMAT) << round;
        EXPECT_EQ(decoder->DecompressBegin(Args(Format(header), &dest)), ICERR_BADFORMAT) << round;
    }
    EXPECT_FALSE(decoder->IsHeadLoaded());

    // The same head without the stray bytes draws; the failed one left nothing behind.
    Bytes good = DefaultHeadHeader(64, 64);
    Picture picture(PictureBytes(dest), 0);
    OpenDecoder fresh;
    EXPECT_EQ(fresh->DecompressBegin(Args(Format(good), &dest)), ICERR_OK);
    EXPECT_EQ(Decode(fresh, Format(good), pv10::Cfps({}), &dest, picture), ICERR_OK);
    EXPECT_NE(fresh->GetModel(), nullptr);
}

// A MONO whose head cannot be extracted fails the query and begin, again at
// every try, and leaves no head behind: not an archive, a member whose CRC,
// deflated data or stated size is off.
TEST(DecoderFormats, AHeadThatCannotBeExtractedIsABadFormat) {
    const Bytes package = Package(DefaultHeadElements());
    const Bytes stored = pv10::Zip({{"head", package}}, false);
    const Bytes deflated = pv10::Zip({{"head", package}});
    const size_t deflatedData = 30 + 4;  // the member's data follows its name "head"
    const size_t central = deflatedData + LoadU32(&deflated[18]);
    struct {
        const char* name;
        Bytes archive;
        size_t damaged;  // the byte changed, or none
    } cases[] = {
        {"not an archive", Bytes(30, 0x50), SIZE_MAX},
        {"stored, a byte of its data", stored, deflatedData + 100},
        {"deflated, a byte of its data", deflated, deflatedData + 100},
        {"deflated, its last byte", deflated, central - 1},
        {"its stated CRC", deflated, central + 16},
        {"its stated size", deflated, central + 24},
    };
    BITMAPINFOHEADER dest = OutputFormat(64, 64);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.damaged != SIZE_MAX) {
            c.archive[c.damaged] ^= 0xFF;
        }
        Bytes header = pv10::FormatHeader(64, 64, pv10::Chunk("MONO", c.archive));
        OpenDecoder decoder;
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(decoder->DecompressQuery(Args(Format(header), &dest)), ICERR_BADFORMAT);
            EXPECT_EQ(decoder->DecompressBegin(Args(Format(header), &dest)), ICERR_BADFORMAT);
        }
        EXPECT_FALSE(decoder->IsHeadLoaded());
        EXPECT_FALSE(decoder->IsBegun());
        // Without a destination the header is not read, as before.
        EXPECT_EQ(decoder->DecompressQuery(Args(Format(header), nullptr)), ICERR_OK);
    }
    // The same archives whole give the head.
    for (const Bytes& archive : {stored, deflated}) {
        Bytes header = pv10::FormatHeader(64, 64, pv10::Chunk("MONO", archive));
        OpenDecoder decoder;
        EXPECT_EQ(decoder->DecompressBegin(Args(Format(header), &dest)), ICERR_OK);
        EXPECT_TRUE(decoder->IsHeadLoaded());
    }
}

TEST(DecoderFormats, GetFormatDescribesThe32BitPicture) {
    OpenDecoder decoder;
    Bytes header = pv10::FormatHeader(250, 100, Mono());
    Format(header)->biXPelsPerMeter = 1234;
    EXPECT_EQ(decoder->DecompressGetFormat(Format(header), nullptr), 40);
    BITMAPINFOHEADER out;
    std::memset(&out, 0xCC, sizeof out);
    ASSERT_EQ(decoder->DecompressGetFormat(Format(header), &out), ICERR_OK);
    EXPECT_EQ(out.biSize, 40u);
    EXPECT_EQ(out.biWidth, 250);
    EXPECT_EQ(out.biHeight, 100);
    EXPECT_EQ(out.biPlanes, 1);
    EXPECT_EQ(out.biBitCount, 32);
    EXPECT_EQ(out.biCompression, BI_RGB);
    EXPECT_EQ(out.biSizeImage, 100800u);  // 4 x 252 x 100
    EXPECT_EQ(out.biXPelsPerMeter, 1234);
    EXPECT_EQ(out.biClrUsed, 0u);

    // A top-down source keeps its rows' direction, and its size is not negative.
    Format(header)->biHeight = -100;
    ASSERT_EQ(decoder->DecompressGetFormat(Format(header), &out), ICERR_OK);
    EXPECT_EQ(out.biHeight, -100);
    EXPECT_EQ(out.biSizeImage, 100800u);

    Format(header)->biBitCount = 24;
    EXPECT_EQ(decoder->DecompressGetFormat(Format(header), &out), ICERR_BADFORMAT);
}

// Begin fills in a missing image size from the absolute row count, in 32 bits.
TEST(DecoderFormats, BeginSizesTheImage) {
    struct {
        int32_t width, height;
        DWORD expected;
    } cases[] = {{250, 100, 100000}, {250, -100, 100000}, {4096, 20, 327680}};
    for (const auto& c : cases) {
        Bytes header = pv10::FormatHeader(c.width, c.height, Mono());
        BITMAPINFOHEADER dest = OutputFormat(c.width, c.height);
        OpenDecoder decoder;
        ASSERT_EQ(decoder->DecompressBegin(Args(Format(header), &dest)), ICERR_OK);
        EXPECT_EQ(dest.biSizeImage, c.expected) << c.width << " x " << c.height;
        EXPECT_EQ(decoder->DecompressEnd(), ICERR_OK);
        EXPECT_EQ(decoder->DecompressEnd(), ICERR_ERROR);
    }
}

}  // namespace
