// The decompression messages with real ICDECOMPRESS and ICDECOMPRESSEX
// records, on the installed module: sent straight to its DriverProc as the
// codec manager hands them on, and made by the codec manager's calls as a
// host makes them. Flags, both headers, both data pointers and both
// rectangles must arrive where the decoder reads them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <string>

#include "AllocationLimit.h"
#include "CodecCalls.h"
#include "CodecManager.h"
#include "DecoderTestSupport.h"
#include "DriverEntry.h"
#include "InstalledDriver.h"

namespace {

using namespace decodertest;
using pv10::Bytes;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr PictureRect kOddRect = {3, 5, 77, 41};

// The open codec the calls go to.
class Codec {
public:
    virtual ~Codec() = default;
    virtual bool IsOpen() const = 0;
    // ICM_DECOMPRESSEX_QUERY, ICM_DECOMPRESSEX_BEGIN or ICM_DECOMPRESSEX.
    virtual LRESULT Ex(UINT message, const DecompressArgs& call) = 0;
    // ICM_DECOMPRESS with the call's flags, headers and data.
    virtual LRESULT Decompress(const DecompressArgs& call) = 0;
    // ICM_DECOMPRESSEX_END, or ICM_DECOMPRESS_END with `plain`.
    virtual LRESULT End(bool plain) = 0;
};

// The module loaded by hand: records built here go to its DriverProc.
class DriverProcCodec : public Codec {
public:
    DriverProcCodec() {
        module_ = dlopen(PV_DRIVER_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (module_ == nullptr) {
            return;
        }
        proc_ = reinterpret_cast<DRIVERPROC>(dlsym(module_, "DriverProc"));
        if (proc_ == nullptr || proc_(0, nullptr, DRV_LOAD, 0, 0) != 1) {
            return;
        }
        proc_(0, nullptr, DRV_ENABLE, 0, 0);
        ICOPEN open{};
        open.dwSize = sizeof open;
        open.fccType = ICTYPE_VIDEO;
        open.fccHandler = kFourCCPv10;
        open.dwFlags = ICMODE_DECOMPRESS;
        id_ =
            static_cast<DWORD_PTR>(proc_(0, nullptr, DRV_OPEN, 0, reinterpret_cast<LPARAM>(&open)));
    }
    ~DriverProcCodec() override {
        if (id_ != 0) {
            proc_(id_, nullptr, DRV_CLOSE, 0, 0);
        }
        if (proc_ != nullptr) {
            proc_(0, nullptr, DRV_DISABLE, 0, 0);
            proc_(0, nullptr, DRV_FREE, 0, 0);
        }
        if (module_ != nullptr) {
            dlclose(module_);
        }
    }

    bool IsOpen() const override { return id_ != 0; }

    LRESULT Ex(UINT message, const DecompressArgs& c) override {
        ICDECOMPRESSEX ex = {.dwFlags = c.flags,
                             .lpbiSrc = c.source,
                             .lpSrc = const_cast<void*>(c.sourceData),
                             .lpbiDst = c.dest,
                             .lpDst = c.destData,
                             .xDst = c.destRect.x,
                             .yDst = c.destRect.y,
                             .dxDst = c.destRect.width,
                             .dyDst = c.destRect.height,
                             .xSrc = c.sourceRect.x,
                             .ySrc = c.sourceRect.y,
                             .dxSrc = c.sourceRect.width,
                             .dySrc = c.sourceRect.height};
        return Send(message, &ex, sizeof ex);
    }

    LRESULT Decompress(const DecompressArgs& c) override {
        ICDECOMPRESS d = {.dwFlags = c.flags,
                          .lpbiInput = c.source,
                          .lpInput = const_cast<void*>(c.sourceData),
                          .lpbiOutput = c.dest,
                          .lpOutput = c.destData,
                          .ckid = 0};
        return Send(ICM_DECOMPRESS, &d, sizeof d);
    }

    LRESULT End(bool plain) override {
        return Send(plain ? ICM_DECOMPRESS_END : ICM_DECOMPRESSEX_END, nullptr, 0);
    }

private:
    LRESULT Send(UINT message, const void* record, LPARAM size) {
        return proc_(id_, nullptr, message, reinterpret_cast<LPARAM>(record), size);
    }

    void* module_ = nullptr;
    DRIVERPROC proc_ = nullptr;
    DWORD_PTR id_ = 0;
};

// The installed module through the codec manager's calls.
class ManagerCodec : public Codec {
public:
    ManagerCodec() : codec_(ICOpen(ICTYPE_VIDEO, kFourCCPv10, ICMODE_DECOMPRESS)) {}
    ~ManagerCodec() override {
        if (codec_ != nullptr) {
            ICClose(codec_);
        }
    }

    bool IsOpen() const override { return codec_ != nullptr; }

    LRESULT Ex(UINT message, const DecompressArgs& c) override {
        auto call = message == ICM_DECOMPRESSEX_QUERY   ? ICDecompressExQuery
                    : message == ICM_DECOMPRESSEX_BEGIN ? ICDecompressExBegin
                                                        : ICDecompressEx;
        return call(codec_, c.flags, c.source, const_cast<void*>(c.sourceData), c.sourceRect.x,
                    c.sourceRect.y, c.sourceRect.width, c.sourceRect.height, c.dest, c.destData,
                    c.destRect.x, c.destRect.y, c.destRect.width, c.destRect.height);
    }

    LRESULT Decompress(const DecompressArgs& c) override {
        return ICDecompress(codec_, c.flags, c.source, const_cast<void*>(c.sourceData), c.dest,
                            c.destData);
    }

    LRESULT End(bool plain) override {
        return plain ? ICDecompressEnd(codec_) : ICDecompressExEnd(codec_);
    }

private:
    HIC codec_;
};

enum class Path { DriverProc, Manager };

class DecoderRecordsTest : public InstalledDriverTest, public ::testing::WithParamInterface<Path> {
protected:
    void SetUp() override {
        InstalledDriverTest::SetUp();
        if (GetParam() == Path::DriverProc) {
            codec_ = std::make_unique<DriverProcCodec>();
        } else {
            codec_ = std::make_unique<ManagerCodec>();
        }
        ASSERT_TRUE(codec_->IsOpen());
        header_ = DefaultHeadHeader(kWidth, kHeight);
        dest_ = OutputFormat(kWidth, kHeight);
        picture_.assign(PictureBytes(dest_), 0x5A);
    }
    void TearDown() override {
        codec_.reset();
        InstalledDriverTest::TearDown();
    }

    // The headers with whole rectangles and no data, as a query or begin has them.
    DecompressArgs Headers(PictureRect sourceRect = kWholePicture,
                           PictureRect destRect = kWholePicture) {
        return DecompressArgs{0, Format(header_), nullptr, sourceRect, &dest_, nullptr, destRect};
    }

    // `frame` into the picture.
    DecompressArgs Frame(const Bytes& frame, DWORD flags = 0,
                         PictureRect sourceRect = kWholePicture,
                         PictureRect destRect = kWholePicture) {
        Format(header_)->biSizeImage = static_cast<DWORD>(frame.size());
        return DecompressArgs{flags,  Format(header_), frame.data(), sourceRect,
                              &dest_, picture_.data(), destRect};
    }

    static FapFrame Turned(int32_t yaw) {
        FapFrame faps{};
        faps[48] = yaw;
        faps[2] = 300;
        return faps;
    }

    Picture Direct(int32_t yaw) {
        return DirectHead(DefaultHeadElements(), kWidth, kHeight).Draw(Turned(yaw));
    }

    std::unique_ptr<Codec> codec_;
    Bytes header_;
    BITMAPINFOHEADER dest_;
    Picture picture_;
};

// The source rectangle must be the whole picture, given as -1 or as its
// size; the destination rectangle is not examined. A begin that passes sizes
// the destination's image through the record's pointer to it.
TEST_P(DecoderRecordsTest, QueryAndBeginExamineTheSourceRectangle) {
    struct {
        const char* name;
        PictureRect source;
        PictureRect dest;
        LRESULT expected;
    } cases[] = {
        {"whole as -1", kWholePicture, kWholePicture, ICERR_OK},
        {"whole as its size", {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, ICERR_OK},
        {"destination rectangle of odd size", kWholePicture, kOddRect, ICERR_OK},
        {"source at x 1", {1, 0, -1, -1}, kWholePicture, ICERR_BADPARAM},
        {"source at y 1", {0, 1, -1, -1}, kWholePicture, ICERR_BADPARAM},
        {"source one column short", {0, 0, kWidth - 1, -1}, kWholePicture, ICERR_BADPARAM},
        {"source of half the rows", {0, 0, kWidth, kHeight / 2}, kWholePicture, ICERR_BADPARAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codec_->Ex(ICM_DECOMPRESSEX_QUERY, Headers(c.source, c.dest)), c.expected);
        dest_.biSizeImage = 0;
        EXPECT_EQ(codec_->Ex(ICM_DECOMPRESSEX_BEGIN, Headers(c.source, c.dest)), c.expected);
        bool begun = c.expected == ICERR_OK;
        EXPECT_EQ(dest_.biSizeImage, begun ? static_cast<DWORD>(kWidth * kHeight * 4) : 0u);
        EXPECT_EQ(codec_->End(false), begun ? ICERR_OK : ICERR_ERROR);
    }
}

// Hurried past a frame that is not a key frame, the decoder draws nothing;
// either flag alone draws. A destination rectangle of odd size still gets
// the whole picture.
TEST_P(DecoderRecordsTest, DecompressExTakesTheFlagsAndDrawsTheWholePicture) {
    ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX_BEGIN, Headers()), ICERR_OK);
    ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX, Frame(pv10::CfpsAll(Turned(8000)))), ICERR_OK);
    EXPECT_EQ(picture_, Direct(8000));

    const DWORD hurried = ICDECOMPRESS_HURRYUP | ICDECOMPRESS_NOTKEYFRAME;
    ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX, Frame(pv10::CfpsAll(Turned(-9000)), hurried)), ICERR_OK);
    EXPECT_EQ(picture_, Direct(8000));
    for (DWORD flags : {ICDECOMPRESS_HURRYUP, ICDECOMPRESS_NOTKEYFRAME}) {
        picture_.assign(picture_.size(), 0x5A);
        ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX, Frame(pv10::CfpsAll(Turned(-9000)), flags)),
                  ICERR_OK);
        EXPECT_EQ(picture_, Direct(-9000)) << std::hex << flags;
    }

    ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX,
                         Frame(pv10::CfpsAll(Turned(3000)), 0, kWholePicture, kOddRect)),
              ICERR_OK);
    EXPECT_EQ(picture_, Direct(3000));
    EXPECT_EQ(codec_->End(false), ICERR_OK);
}

// A frame sent before any begin begins and ends around itself, whichever
// way it returns: afterwards nothing is begun and an end answers ICERR_ERROR.
TEST_P(DecoderRecordsTest, AFrameWithoutABeginEndsOnEveryReturn) {
    Bytes frame = pv10::CfpsAll(Turned(5000));
    struct {
        const char* name;
        bool plain;  // ICM_DECOMPRESS, else ICM_DECOMPRESSEX
        DecompressArgs call;
        LRESULT expected;
    } cases[] = {
        {"ex, drawn", false, Frame(frame), ICERR_OK},
        {"plain, drawn", true, Frame(frame), ICERR_OK},
        {"ex, source rectangle at x 1", false, Frame(frame, 0, {1, 0, -1, -1}), ICERR_BADPARAM},
        {"ex, no source data", false, Frame(frame), ICERR_BADPARAM},
        {"plain, no source data", true, Frame(frame), ICERR_BADPARAM},
        {"ex, no destination data", false, Frame(frame), ICERR_BADPARAM},
    };
    cases[3].call.sourceData = nullptr;
    cases[4].call.sourceData = nullptr;
    cases[5].call.destData = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picture_.assign(picture_.size(), 0x5A);
        LRESULT result =
            c.plain ? codec_->Decompress(c.call) : codec_->Ex(ICM_DECOMPRESSEX, c.call);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(codec_->End(true), ICERR_ERROR);
        EXPECT_EQ(codec_->End(false), ICERR_ERROR);
        if (c.expected == ICERR_OK) {
            EXPECT_EQ(picture_, Direct(5000));
        } else {
            EXPECT_EQ(picture_, Picture(picture_.size(), 0x5A));
        }
    }
}

// Plain ICM_DECOMPRESS passes no flags on: a frame marked hurried and not a
// key frame is drawn, begun or not.
TEST_P(DecoderRecordsTest, PlainDecompressTakesNoFlags) {
    const DWORD hurried = ICDECOMPRESS_HURRYUP | ICDECOMPRESS_NOTKEYFRAME;
    ASSERT_EQ(codec_->Decompress(Frame(pv10::CfpsAll(Turned(-6000)), hurried)), ICERR_OK);
    EXPECT_EQ(picture_, Direct(-6000)) << "not begun";
    ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX_BEGIN, Headers()), ICERR_OK);
    ASSERT_EQ(codec_->Decompress(Frame(pv10::CfpsAll(Turned(4000)), hurried)), ICERR_OK);
    EXPECT_EQ(picture_, Direct(4000)) << "begun";
    EXPECT_EQ(codec_->End(true), ICERR_OK);
}

// A begun instance draws only into a destination like the one it began
// with: 32-bit BI_RGB behind a 40-byte header, of the begun width and rows
// (either row order). Any other is refused as the query refuses it, and its
// buffer, as large as its own header says, is left alone.
TEST_P(DecoderRecordsTest, ABegunInstanceDrawsOnlyIntoADestinationAsBegun) {
    struct {
        const char* name;
        int32_t width, height;
        WORD bits;
        DWORD compression, headerSize;
        LRESULT expected;
    } cases[] = {
        {"as begun", kWidth, kHeight, 32, BI_RGB, 40, ICERR_OK},
        {"top-down", kWidth, -kHeight, 32, BI_RGB, 40, ICERR_OK},
        {"24 bits", kWidth, kHeight, 24, BI_RGB, 40, ICERR_BADFORMAT},
        {"16 bits", kWidth, kHeight, 16, BI_RGB, 40, ICERR_BADFORMAT},
        {"bit fields", kWidth, kHeight, 32, 3, 40, ICERR_BADFORMAT},
        {"a 44-byte header", kWidth, kHeight, 32, BI_RGB, 44, ICERR_BADFORMAT},
        {"a column narrower", kWidth - 1, kHeight, 32, BI_RGB, 40, ICERR_BADFORMAT},
        {"a row shorter", kWidth, kHeight - 1, 32, BI_RGB, 40, ICERR_BADFORMAT},
        {"half the size", kWidth / 2, -kHeight / 2, 32, BI_RGB, 40, ICERR_BADFORMAT},
        {"a column wider", kWidth + 1, kHeight, 32, BI_RGB, 40, ICERR_BADFORMAT},
    };
    const Bytes frame = pv10::CfpsAll(Turned(2500));
    for (bool plain : {true, false}) {
        ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX_BEGIN, Headers()), ICERR_OK);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (plain ? ", plain" : ", ex"));
            BITMAPINFOHEADER dest = OutputFormat(c.width, c.height);
            dest.biBitCount = c.bits;
            dest.biCompression = c.compression;
            dest.biSize = c.headerSize;
            const size_t rowBytes = (static_cast<size_t>(c.bits) * c.width + 31) / 32 * 4;
            Picture picture(rowBytes * std::abs(c.height), 0x5A);
            DecompressArgs call = Frame(frame);
            call.dest = &dest;
            call.destData = picture.data();
            EXPECT_EQ(plain ? codec_->Decompress(call) : codec_->Ex(ICM_DECOMPRESSEX, call),
                      c.expected);
            if (c.expected != ICERR_OK) {
                EXPECT_EQ(picture, Picture(picture.size(), 0x5A));
            } else if (c.height > 0) {
                EXPECT_EQ(picture, Direct(2500));
            }
        }
        EXPECT_EQ(codec_->End(plain), ICERR_OK);
    }
}

// A frame whose element cannot be copied, a 1 GiB MESH where the address
// space has no room for a second one, answers ICERR_MEMORY and still ends
// the decompression it began: an end answers ICERR_ERROR, and the next
// frame begins, draws and ends around itself, holding no model after it.
TEST_P(DecoderRecordsTest, AFrameWhoseElementCannotBeCopiedStillEnds) {
    constexpr size_t kFrameBytes = size_t(1) << 30;
    void* mapped = mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    // Only the chunk's head is written; the pages after it are never touched.
    auto* bytes = static_cast<uint8_t*>(mapped);
    const uint32_t length = static_cast<uint32_t>(kFrameBytes - 8);
    std::memcpy(bytes, "MESH", 4);
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "ex");
        DecompressArgs call = Frame(Bytes{});
        Format(header_)->biSizeImage = static_cast<DWORD>(kFrameBytes);
        call.sourceData = bytes;
        LRESULT result;
        {
            ScopedAllocationLimit limit(kFrameBytes / 4);
            result = plain ? codec_->Decompress(call) : codec_->Ex(ICM_DECOMPRESSEX, call);
        }
        EXPECT_EQ(result, ICERR_MEMORY);
        EXPECT_EQ(codec_->End(true), ICERR_ERROR);
        EXPECT_EQ(codec_->End(false), ICERR_ERROR);

        picture_.assign(picture_.size(), 0x5A);
        ASSERT_EQ(codec_->Decompress(Frame(pv10::CfpsAll(Turned(5000)))), ICERR_OK);
        EXPECT_EQ(picture_, Direct(5000));
        EXPECT_EQ(codec_->End(true), ICERR_ERROR);
    }
    munmap(mapped, kFrameBytes);
}

// A begin where a 4096 x 4096 frame (64 MiB) cannot be had answers
// ICERR_MEMORY, and a frame of the instance begun before, whose renderer
// lost its frame to that begin, fails instead of passing for drawn. A begin
// that the memory allows draws again.
TEST_P(DecoderRecordsTest, ABeginWithoutRoomForItsFrameAnswersMemory) {
    Bytes large = DefaultHeadHeader(4096, 4096);
    BITMAPINFOHEADER largeDest = OutputFormat(4096, 4096);
    const DecompressArgs largeBegin{0, Format(large), nullptr, kWholePicture, &largeDest, nullptr,
                                    kWholePicture};
    ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX_BEGIN, Headers()), ICERR_OK);
    {
        ScopedAllocationLimit limit(size_t{40} << 20);
        EXPECT_EQ(codec_->Ex(ICM_DECOMPRESSEX_BEGIN, largeBegin), ICERR_MEMORY);
        EXPECT_EQ(codec_->Decompress(Frame(pv10::CfpsAll(Turned(2500)))), ICERR_MEMORY);
    }
    EXPECT_EQ(picture_, Picture(picture_.size(), 0x5A)) << "nothing drawn";

    ASSERT_EQ(codec_->Ex(ICM_DECOMPRESSEX_BEGIN, Headers()), ICERR_OK);
    ASSERT_EQ(codec_->Decompress(Frame(pv10::CfpsAll(Turned(2500)))), ICERR_OK);
    EXPECT_EQ(picture_, Direct(2500));
    EXPECT_EQ(codec_->End(false), ICERR_OK);
}

INSTANTIATE_TEST_SUITE_P(Paths, DecoderRecordsTest,
                         ::testing::Values(Path::DriverProc, Path::Manager),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return info.param == Path::DriverProc ? "DriverProc" : "CodecManager";
                         });

}  // namespace
