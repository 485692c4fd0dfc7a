// Frame decoding of the default head: each frame against the same frame
// drawn directly with the head renderer, and what a frame may leave alone.
#include <gtest/gtest.h>

#include <thread>

#include "DecoderTestSupport.h"
#include "FapTables.h"

namespace {

using namespace decodertest;
using pv10::Bytes;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;

class DecoderFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        header_ = DefaultHeadHeader(kWidth, kHeight);
        dest_ = OutputFormat(kWidth, kHeight);
        picture_.assign(PictureBytes(dest_), 0);
        ASSERT_EQ(decoder_->DecompressBegin(Args(Format(header_), &dest_)), ICERR_OK);
    }

    LRESULT DecodeFrame(const Bytes& frame, DWORD flags = 0) {
        return Decode(decoder_, Format(header_), frame, &dest_, picture_, flags);
    }

    // A frame that turns the head, so each pose is easy to tell apart.
    static FapFrame Turned(int32_t yaw) {
        FapFrame faps{};
        faps[48] = yaw;
        faps[2] = 300;  // open the jaw a little
        return faps;
    }

    Bytes header_;
    BITMAPINFOHEADER dest_;
    Picture picture_;
    OpenDecoder decoder_;
};

TEST_F(DecoderFramesTest, FramesMatchTheDirectRender) {
    DirectHead direct(DefaultHeadElements(), kWidth, kHeight);
    ASSERT_TRUE(direct.Loaded());
    for (int32_t yaw : {0, 20000, -15000}) {
        ASSERT_EQ(DecodeFrame(pv10::CfpsAll(Turned(yaw))), ICERR_OK);
        EXPECT_EQ(picture_, direct.Draw(Turned(yaw))) << yaw;
    }
}

// Only the expression FAP: FAPs 3-68 come from its table rows; an explicit
// FAP 3 beside it replaces the expanded one.
TEST_F(DecoderFramesTest, PackedFapsExpandFromTheTables) {
    DirectHead direct(DefaultHeadElements(), kWidth, kHeight);
    int32_t joy = PackFapBlend(1, 0, 63, 0);
    ASSERT_EQ(DecodeFrame(pv10::Cfps({{1, joy}})), ICERR_OK);
    FapFrame expected{};
    const FapRow& row = BuiltInExpressionRow(1);
    std::copy(row.begin(), row.end(), expected.begin());
    EXPECT_EQ(picture_, direct.Draw(expected));

    ASSERT_EQ(DecodeFrame(pv10::Cfps({{1, joy}, {2, 500}})), ICERR_OK);
    expected[2] = 500;
    EXPECT_EQ(picture_, direct.Draw(expected));
}

// FAPs whose values lie beyond the chunk count as absent; a chunk shorter
// than its mask carries none, and the frame draws nothing.
TEST_F(DecoderFramesTest, ShortFapChunksReadNothingPastTheirEnd) {
    DirectHead direct(DefaultHeadElements(), kWidth, kHeight);
    Bytes full = pv10::Cfps({{2, 400}, {48, 20000}});
    Bytes cut = pv10::Chunk("CFPS", Bytes(full.begin() + 8, full.end() - 4));  // loses FAP 49
    ASSERT_EQ(DecodeFrame(cut), ICERR_OK);
    FapFrame expected{};
    expected[2] = 400;
    EXPECT_EQ(picture_, direct.Draw(expected));

    Picture before = picture_;
    for (size_t size : {0, 5, 8}) {
        ASSERT_EQ(DecodeFrame(pv10::Chunk("CFPS", Bytes(full.begin() + 8, full.begin() + 8 + size))),
                  ICERR_OK);
        EXPECT_EQ(picture_, before) << size;
    }
    // A chunk that claims more than the frame holds ends the walk before it.
    Bytes overrun = pv10::CfpsAll(Turned(9000));
    StoreU32(&overrun[4], LoadU32(&overrun[4]) + 1);
    ASSERT_EQ(DecodeFrame(overrun), ICERR_OK);
    EXPECT_EQ(picture_, before);
}

// Without CFPS, and when hurried past a frame that is not a key frame, the
// picture stays as it was; the hurried frame's elements are still taken.
TEST_F(DecoderFramesTest, FramesThatDrawNothingLeaveThePicture) {
    ASSERT_EQ(DecodeFrame(pv10::CfpsAll(Turned(10000))), ICERR_OK);
    Picture drawn = picture_;
    ASSERT_EQ(DecodeFrame(pv10::Chunk("BGBK", Bytes(12, 1))), ICERR_OK);
    EXPECT_EQ(picture_, drawn);

    Bytes hurried = pv10::Chunk("BGRJ", pv10::ReadFile(kWork + "/Face.jpg"));
    pv10::Append(hurried, pv10::CfpsAll(Turned(0)));
    DWORD flags = ICDECOMPRESS_HURRYUP | ICDECOMPRESS_NOTKEYFRAME;
    ASSERT_EQ(DecodeFrame(hurried, flags), ICERR_OK);
    EXPECT_EQ(picture_, drawn);
    // Either flag alone draws.
    ASSERT_EQ(DecodeFrame(pv10::CfpsAll(Turned(0)), ICDECOMPRESS_HURRYUP), ICERR_OK);
    EXPECT_NE(picture_, drawn);

    // The hurried frame's background shows once the model is built again.
    ASSERT_EQ(decoder_->DecompressEnd(), ICERR_OK);
    ASSERT_EQ(decoder_->DecompressBegin(Args(Format(header_), &dest_)), ICERR_OK);
    ASSERT_EQ(DecodeFrame(pv10::CfpsAll(Turned(0))), ICERR_OK);
    Elements elements = DefaultHeadElements();
    elements["BGRJ"] = pv10::ReadFile(kWork + "/Face.jpg");
    EXPECT_EQ(picture_, DirectHead(elements, kWidth, kHeight).Draw(Turned(0)));
}

// A new face picture waits for the next MESH, or for a begin after an end.
TEST_F(DecoderFramesTest, ANewFacePictureShowsWhenTheModelIsBuilt) {
    Elements elements = DefaultHeadElements();
    Picture old = DirectHead(elements, kWidth, kHeight).Draw(Turned(0));
    elements["FTXJ"] = pv10::ReadFile(kWork + "/Background.jpg");
    Picture replaced = DirectHead(elements, kWidth, kHeight).Draw(Turned(0));
    ASSERT_NE(old, replaced);

    ASSERT_EQ(DecodeFrame(pv10::CfpsAll(Turned(0))), ICERR_OK);
    Bytes face = pv10::Chunk("FTXJ", elements["FTXJ"]);
    pv10::Append(face, pv10::CfpsAll(Turned(0)));
    ASSERT_EQ(DecodeFrame(face), ICERR_OK);
    EXPECT_EQ(picture_, old);
    Bytes mesh = pv10::Chunk("MESH", elements["MESH"]);
    pv10::Append(mesh, pv10::CfpsAll(Turned(0)));
    ASSERT_EQ(DecodeFrame(mesh), ICERR_OK);
    EXPECT_EQ(picture_, replaced);
}

// A package chunk that overruns the package is not taken, and a MESH that
// does not read leaves no model: a frame with FAPs cannot be drawn and says
// so, leaving the picture, until a good MESH comes. A frame without FAPs
// draws nothing either way, and one hurried past draws nothing by request.
TEST_F(DecoderFramesTest, AMeshThatDoesNotReadFailsEachFrameUntilAGoodOne) {
    Elements elements = DefaultHeadElements();
    Bytes cut = pv10::Chunk("MESH", elements["MESH"]);
    StoreU32(&cut[4], LoadU32(&cut[4]) + 1);
    cut.resize(cut.size() - 1);  // its length now runs one byte past the package
    Bytes header = pv10::FormatHeader(kWidth, kHeight, pv10::MonoExtension(cut));
    OpenDecoder decoder;
    ASSERT_EQ(decoder->DecompressBegin(Args(Format(header), &dest_)), ICERR_OK);
    const Picture untouched(PictureBytes(dest_), 0x33);
    Picture picture = untouched;
    EXPECT_EQ(Decode(decoder, Format(header), pv10::CfpsAll(Turned(0)), &dest_, picture),
              ICERR_BADFORMAT);
    EXPECT_EQ(decoder->GetModel(), nullptr);
    EXPECT_EQ(picture, untouched);
    EXPECT_EQ(Decode(decoder, Format(header), pv10::Chunk("BGBK", Bytes(12, 1)), &dest_, picture),
              ICERR_OK);
    EXPECT_EQ(Decode(decoder, Format(header), pv10::CfpsAll(Turned(0)), &dest_, picture,
                     ICDECOMPRESS_HURRYUP | ICDECOMPRESS_NOTKEYFRAME),
              ICERR_OK);

    Bytes broken = pv10::Chunk("MESH", Bytes(elements["MESH"].begin(), elements["MESH"].begin() + 100));
    pv10::Append(broken, pv10::CfpsAll(Turned(0)));
    EXPECT_EQ(Decode(decoder, Format(header), broken, &dest_, picture), ICERR_BADFORMAT);
    EXPECT_EQ(decoder->GetModel(), nullptr);
    EXPECT_EQ(picture, untouched);

    // The good mesh comes without pictures: the head is drawn untextured.
    Bytes good = pv10::Chunk("MESH", elements["MESH"]);
    pv10::Append(good, pv10::CfpsAll(Turned(0)));
    ASSERT_EQ(Decode(decoder, Format(header), good, &dest_, picture), ICERR_OK);
    EXPECT_NE(decoder->GetModel(), nullptr);
    EXPECT_EQ(picture, DirectHead({{"MESH", elements["MESH"]}}, kWidth, kHeight).Draw(Turned(0)));
}

// Without a begin a frame begins and ends around itself.
TEST_F(DecoderFramesTest, AFrameWithoutABeginBeginsAndEnds) {
    ASSERT_EQ(decoder_->DecompressEnd(), ICERR_OK);
    ASSERT_EQ(DecodeFrame(pv10::CfpsAll(Turned(5000))), ICERR_OK);
    EXPECT_FALSE(decoder_->IsBegun());
    EXPECT_EQ(decoder_->GetModel(), nullptr);
    EXPECT_EQ(picture_, DirectHead(DefaultHeadElements(), kWidth, kHeight).Draw(Turned(5000)));
    EXPECT_EQ(decoder_->DecompressEnd(), ICERR_ERROR);
}

// A top-down picture gets the rows of the bottom-up one in reverse order;
// a smaller destination gets a picture of its own size and nothing beyond.
TEST_F(DecoderFramesTest, DestinationsGetTheirOwnSizeAndRowOrder) {
    ASSERT_EQ(DecodeFrame(pv10::CfpsAll(Turned(7000))), ICERR_OK);
    Picture bottomUp = picture_;

    struct {
        int32_t width, height;
    } sizes[] = {{kWidth, -kHeight}, {100, 50}, {100, -50}};
    for (const auto& size : sizes) {
        BITMAPINFOHEADER dest = OutputFormat(size.width, size.height);
        constexpr size_t kGuard = 64;
        Picture picture(PictureBytes(dest) + kGuard, 0xEE);
        OpenDecoder decoder;
        ASSERT_EQ(decoder->DecompressBegin(Args(Format(header_), &dest)), ICERR_OK);
        ASSERT_EQ(Decode(decoder, Format(header_), pv10::CfpsAll(Turned(7000)), &dest, picture),
                  ICERR_OK);
        EXPECT_EQ(Picture(picture.end() - kGuard, picture.end()), Picture(kGuard, 0xEE));
        picture.resize(PictureBytes(dest));

        int32_t rows = std::abs(size.height);
        Picture expected = size.width == kWidth
                               ? bottomUp
                               : DirectHead(DefaultHeadElements(), size.width, rows).Draw(Turned(7000));
        if (size.height < 0) {
            size_t rowBytes = static_cast<size_t>(size.width) * 4;
            Picture reversed;
            for (int32_t row = rows - 1; row >= 0; --row) {
                reversed.insert(reversed.end(), expected.begin() + row * rowBytes,
                                expected.begin() + (row + 1) * rowBytes);
            }
            expected = reversed;
        }
        EXPECT_EQ(picture, expected) << size.width << " x " << size.height;
    }
}

// Two instances decoding on two threads give the frames one gives alone.
TEST_F(DecoderFramesTest, TwoInstancesOnTwoThreadsAgree) {
    std::vector<FapFrame> frames = SchedulerFrames(12);
    auto decodeAll = [&](std::vector<Picture>& out) {
        Bytes header = header_;
        BITMAPINFOHEADER dest = dest_;
        OpenDecoder decoder;
        Picture picture(PictureBytes(dest), 0);
        if (decoder->DecompressBegin(Args(Format(header), &dest)) != ICERR_OK) {
            return;
        }
        for (const FapFrame& faps : frames) {
            Decode(decoder, Format(header), pv10::CfpsAll(faps), &dest, picture);
            out.push_back(picture);
        }
    };
    std::vector<Picture> alone, first, second;
    decodeAll(alone);
    std::thread a(decodeAll, std::ref(first));
    std::thread b(decodeAll, std::ref(second));
    a.join();
    b.join();
    ASSERT_EQ(alone.size(), frames.size());
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
}

}  // namespace
