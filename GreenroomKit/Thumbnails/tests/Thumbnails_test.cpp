// Thumbnails as the gallery meets them: BMP files read back by ImageMagick,
// waveforms of speech made by sox, and stills of the default packs.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "ByteOrder.h"
#include "FaceModelFiles.h"
#include "HeadStill.h"
#include "JpegWriter.h"
#include "PictureHeader.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "ThumbnailMakers.h"
#include "Waveform.h"

namespace {

namespace fs = std::filesystem;

// Ends in a slash so that file names can be appended directly.
const std::string kDefault = std::string(PV_STAGE_DIR) + "/Default/";

// The empty braces make the end-of-stream iterator. A file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Returns what the command prints and drops its exit status, so callers have to check the text
// itself.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class Thumbnails : public ::testing::Test {
protected:
    // Each test gets a folder of its own, so counts of the files in it are exact.
    void SetUp() override {
        char name[] = "/tmp/thumbnails_test_XXXXXX";
        dir_ = mkdtemp(name);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string At(const std::string& name) const { return (dir_ / name).string(); }

    // The pixels of a BMP file after its 54 header bytes.
    static std::vector<uint8_t> Pixels(const std::string& path) {
        std::vector<uint8_t> bytes = ReadAll(path);
        // A file too short to hold the headers gives no pixels, rather than an iterator past the
        // end.
        if (bytes.size() < kBmpPixelOffset) return {};
        return {bytes.begin() + kBmpPixelOffset, bytes.end()};
    }

    // A 2-s tone at 16 kHz, mono, 16 bits, loud enough to reach every column.
    std::string SoxSpeech(const char* name, const char* seconds = "2") {
        const std::string path = At(name);
        std::system(("sox -n -r 16000 -c 1 -b 16 " + path + " synth " + seconds + " sine 440 vol 0.8").c_str());
        return path;
    }

    fs::path dir_;
};

// Four bytes of memory row `row` (0 = bottom), column x.
const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int row) {
    // The pointer goes into the caller's vector and lasts only as long as that does.
    return &pixels[(static_cast<size_t>(row) * width + x) * 4];
}

TEST_F(Thumbnails, BmpFileIsHeadersThenPixelsAndImageMagickReadsTheSame) {
    const BITMAPINFOHEADER header = MakePictureHeader(128, 128);
    std::vector<uint8_t> pixels(65536);
    // A row is 128 x 4 = 512 bytes, and i * 7 repeats every 256, so on its own it would make all
    // rows alike. Adding i / 512, the row number, makes neighbouring rows differ, so a flipped
    // picture is noticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 512);
    const std::string path = At("x.bmp");
    ASSERT_EQ(WriteBmpFile(path.c_str(), header, pixels.data()), 1);

    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 54u + 65536u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Offsets 2, 6 and 10 are the file size, the reserved field and the start of the pixels. The
    // info header begins at 14, which puts its bit count at 28, image size at 34 and horizontal
    // resolution at 38.
    EXPECT_EQ(LoadU32(&bytes[2]), 54u + 65536u);
    EXPECT_EQ(LoadU32(&bytes[6]), 0u);
    EXPECT_EQ(LoadU32(&bytes[10]), 54u);
    EXPECT_EQ(LoadU32(&bytes[14]), 40u);
    EXPECT_EQ(LoadU16(&bytes[28]), 32);
    EXPECT_EQ(LoadU32(&bytes[34]), 65536u);
    EXPECT_EQ(LoadU32(&bytes[38]), 100u);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), bytes.begin() + 54));

    // ImageMagick counts rows from the top; our rows are bottom-up.
    std::istringstream text(Shell("convert " + path + " -alpha off txt:-"));
    // The first line of the text form gives the picture's size; after it comes one line per pixel,
    // with its position and its colour after a '#'.
    std::string line;
    std::getline(text, line);
    EXPECT_NE(line.find(" 128,128,"), std::string::npos) << line;
    int checked = 0;
    while (std::getline(text, line)) {
        int x, y;
        char hex[8];
        const size_t hash = line.find('#');
        // Lines of another shape are passed over; the count after the loop shows if any pixel went
        // missing that way.
        if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2 || hash == std::string::npos) continue;
        // Takes just the six colour digits, whatever follows them.
        std::snprintf(hex, sizeof hex, "%.6s", line.c_str() + hash + 1);
        const uint8_t* p = PixelAt(pixels, 128, x, 127 - y);
        char want[8];
        // Pixels lie in memory as blue, green, red, while the text has red first.
        std::snprintf(want, sizeof want, "%02X%02X%02X", p[2], p[1], p[0]);
        ASSERT_STREQ(hex, want) << line;
        ++checked;
    }
    // Without this the loop would pass on empty output, for example when convert is not installed.
    EXPECT_EQ(checked, 128 * 128);
}

TEST_F(Thumbnails, AFailedWriteGivesZeroAndLeavesTheOldFile) {
    const BITMAPINFOHEADER header = MakePictureHeader(128, 128);
    std::vector<uint8_t> old(65536, 0x11), fresh(65536, 0x22);
    const std::string path = At("old.bmp");
    ASSERT_EQ(WriteBmpFile(path.c_str(), header, old.data()), 1);
    const std::vector<uint8_t> before = ReadAll(path);

    // Files may not grow past 4 KiB: the write of the pixels fails.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. The 54 header bytes
    // fit under 4096, so it is the pixels that run into it.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t result = WriteBmpFile(path.c_str(), header, fresh.data());
    // Put back before the checks, so that nothing after this point writes under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(path), before);
    // One entry means that the failed write left no half-made file beside the old picture.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // An existing picture is replaced by a good write; a bad header writes nothing.
    EXPECT_EQ(WriteBmpFile(path.c_str(), header, fresh.data()), 1);
    EXPECT_EQ(Pixels(path), fresh);
    BITMAPINFOHEADER bad = header;
    // With 24 bits PictureBytes gives 0, so the writer is never started.
    bad.biBitCount = 24;
    EXPECT_EQ(WriteBmpFile(At("bad.bmp").c_str(), bad, fresh.data()), 0);
    EXPECT_FALSE(fs::exists(At("bad.bmp")));
}

// Columns with wave pixels above or below the centre line.
std::vector<int> WaveColumns(const DibSection& picture) {
    const auto* bits = static_cast<const uint8_t*>(picture.GetBits());
    const int width = picture.GetWidth(), height = picture.GetHeight();
    // At height 40 the line's y = 20 is memory row 19.
    const int centreRow = height - 1 - height / 2;  // drawing y = height / 2
    std::vector<int> columns;
    for (int x = 0; x < width; ++x) {
        for (int row = 0; row < height; ++row) {
            const uint8_t* p = bits + (static_cast<size_t>(row) * width + x) * 4;
            // The centre line has the same colour as the wave, so its row is left out; otherwise
            // every column would count.
            if (row != centreRow && p[0] == kWaveformBlue && p[1] == kWaveformGreen && p[2] == kWaveformRed) {
                columns.push_back(x);
                // One pixel is enough, and stopping here lists each column once.
                break;
            }
        }
    }
    return columns;
}

TEST_F(Thumbnails, WaveformOfTwoSecondsFillsTwentyOfAHundredColumns) {
    ShowData show;
    ASSERT_EQ(show.CopyWaveFile(SoxSpeech("speech.wav").c_str()), 1);
    void* bits = nullptr;
    std::unique_ptr<DibSection> picture = DrawWaveform(show, MakePictureHeader(100, 40), &bits);
    ASSERT_TRUE(picture);
    EXPECT_EQ(bits, picture->GetBits());

    // Ten seconds at 16 kHz over 100 columns is 1600 samples a column, and the 32000 samples of
    // two seconds fill columns 0 to 19.
    std::vector<int> expected;
    for (int x = 0; x < 20; ++x) expected.push_back(x);
    EXPECT_EQ(WaveColumns(*picture), expected);

    // The centre line runs across the whole width, the rest is black.
    const auto* p = static_cast<const uint8_t*>(picture->GetBits());
    for (int x = 0; x < 100; ++x) {
        const uint8_t* centre = p + (static_cast<size_t>(40 - 1 - 20) * 100 + x) * 4;
        // Byte 2 of a pixel is red.
        EXPECT_EQ(centre[2], kWaveformRed) << x;
        // At 0.8 of full scale the wave rises about 16 of the 20 rows above the centre, so the top
        // row stays zero in all four bytes.
        EXPECT_EQ(LoadU32(p + (static_cast<size_t>(39) * 100 + x) * 4), 0u) << x;  // the top row
    }

    // Width 0 becomes one column, drawn.
    const std::string path = At("narrow.bmp");
    // Draws from the same show a second time, which works because DrawWaveform closes the speech
    // when it is done.
    ASSERT_EQ(WriteWaveformBmp(show, 0, 40, path.c_str()), 1);
    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 54u + 40u * 4u);
    // Offset 18 of the file is the picture's width.
    EXPECT_EQ(LoadU32(&bytes[18]), 1u);
    int lit = 0;
    for (int row = 0; row < 40; ++row) lit += bytes[54 + row * 4 + 2] == kWaveformRed;
    // The centre line lights one pixel of the column, so more than one shows that the wave was
    // drawn too.
    EXPECT_GT(lit, 1);
}

TEST_F(Thumbnails, WaveformRefusesSpeechOfAnotherFormat) {
    const std::string path = At("8k.wav");
    std::system(("sox -n -r 8000 -c 1 -b 16 " + path + " synth 1 sine 440").c_str());
    ShowData show;
    // Copying 8 kHz speech is accepted; the refusal comes only when it is to be drawn.
    ASSERT_EQ(show.CopyWaveFile(path.c_str()), 1);
    EXPECT_FALSE(DrawWaveform(show, MakePictureHeader(100, 40)));
    EXPECT_EQ(WriteWaveformBmp(show, 100, 40, At("8k.bmp").c_str()), 0);
    EXPECT_FALSE(fs::exists(At("8k.bmp")));
}

// The face slot of a model after SetFaceTextureFromPackage.
struct FaceSlot {
    int32_t set = 0;
    std::vector<uint8_t> texels;
};

class DefaultHead : public Thumbnails {
protected:
    void SetUp() override {
        // The base class makes the scratch folder, so it goes first.
        Thumbnails::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on
        // pack_ being read.
        ASSERT_EQ(pack_.ReadPack((kDefault + "Male.hdx").c_str(), 1), 1);
    }
    std::string Element(int32_t slot) const {
        // Starts empty, so a slot without an element gives an empty string.
        char path[kMaxPath] = "";
        pack_.GetElementPath(path, sizeof path, slot, 0);
        return path;
    }
    // A head definition pack of the default head's elements with `slots` only,
    // `face` standing in for its face picture when given.
    std::string WritePack(const char* name, std::vector<int32_t> slots, const std::string& face = "") {
        ShowPackage out;
        for (int32_t slot : slots) {
            // Only the face picture can be swapped; the other slots keep the default head's files.
            const std::string path = slot == ELEM_FACE_TEXTURE && !face.empty() ? face : Element(slot);
            EXPECT_EQ(out.SetElementPath(path.c_str(), slot, false), 1) << slot;
        }
        const std::string path = At(name);
        EXPECT_EQ(out.WritePackAs(path.c_str(), 1), 1);
        return path;
    }
    FaceSlot FaceOf(const std::string& hdp) {
        ShowPackage package;
        EXPECT_EQ(package.ReadPack(hdp.c_str(), 1), 1);
        // The model is a new one from the default head's mesh each time, whatever `hdp` holds, so
        // the slot starts out the same in every call.
        std::unique_ptr<FaceModel> model(LoadBinaryFaceModel(Element(ELEM_MESH).c_str(), 0, 0, 0));
        FaceSlot slot;
        slot.set = SetFaceTextureFromPackage(package, *model);
        const uint8_t* texels = model->GetTexture(kTextureSlotFace);
        // The texels are copied out because the model is deleted on return. The slot is read at
        // its full 256 x 256 x 4 bytes even when no picture was set.
        slot.texels.assign(texels, texels + 256 * 256 * 4);
        return slot;
    }

    ShowPackage pack_;
};

TEST_F(DefaultHead, StillIsTheGenericRenderOfThePackWithItsFacePicture) {
    const std::string hdp = At("hdp.bmp");
    ASSERT_EQ(MakeHDPThumbnail((kDefault + "Male.hdx").c_str(), 128, 128, hdp.c_str()), 1);
    const std::vector<uint8_t> still = Pixels(hdp);
    ASSERT_EQ(still.size(), 65536u);
    std::system(("convert " + hdp + " -alpha off " + At("default_head_still.png")).c_str());

    // The maker's still is the bare still of the pack's model with its face
    // picture; RenderHeadStill takes no processor path, it always draws on
    // the generic rasterizer.
    std::unique_ptr<FaceModel> model(LoadBinaryFaceModel(Element(ELEM_MESH).c_str(), 0, 0, 0));
    ASSERT_TRUE(model);
    std::unique_ptr<uint8_t[]> bare;
    // Drawn before the face picture is set: the same model serves for both stills, so the order of
    // these steps matters.
    ASSERT_EQ(RenderHeadStill(*model, MakePictureHeader(128, 128), bare), 1);
    ASSERT_EQ(SetFaceTextureFromPackage(pack_, *model), 1);
    std::unique_ptr<uint8_t[]> textured;
    ASSERT_EQ(RenderHeadStill(*model, MakePictureHeader(128, 128), textured), 1);
    // All four bytes of each pixel have to agree, not just the colour.
    EXPECT_EQ(std::memcmp(textured.get(), still.data(), still.size()), 0);

    // The face picture shows inside the head: the middle differs from the
    // head drawn without it, the corners (outside the mask) do not.
    auto differs = [&](int x, int row) {
        // Compares the three colour bytes and leaves out the fourth.
        return std::memcmp(PixelAt(still, 128, x, row), bare.get() + (row * 128 + x) * 4, 3) != 0;
    };
    int changed = 0;
    // The square from 48 to 79 each way is 32 x 32 = 1024 pixels about the middle; more than 512
    // of them have to differ.
    for (int row = 48; row < 80; ++row)
        for (int x = 48; x < 80; ++x) changed += differs(x, row);
    EXPECT_GT(changed, 32 * 32 / 2);
    // Rows count from the bottom, so these are the lower left and the upper right corner.
    EXPECT_FALSE(differs(0, 0));
    EXPECT_FALSE(differs(127, 127));

    // A side of 0 becomes 1.
    ASSERT_EQ(WriteHeadStillBmp(*model, 0, 5, At("thin.bmp").c_str()), 1);
    const std::vector<uint8_t> thin = ReadAll(At("thin.bmp"));
    ASSERT_EQ(thin.size(), 54u + 5u * 4u);
    // The file holds the width at offset 18 and the height at 22: the 0 has become 1, and the 5 is
    // kept.
    EXPECT_EQ(LoadU32(&thin[18]), 1u);
    EXPECT_EQ(LoadU32(&thin[22]), 5u);

    // The project of the same head gives the same still.
    const std::string pvp = At("pvp.bmp");
    ASSERT_EQ(MakePVPThumbnail((kDefault + "Male.pvx").c_str(), 128, 128, pvp.c_str()), 1);
    EXPECT_EQ(Pixels(pvp), still);
}

TEST_F(DefaultHead, FacePictureTakesTheMaskOnlyWhenThereIsOneAndOnlyAt256) {
    const FaceSlot masked = FaceOf(kDefault + "Male.hdx");
    const FaceSlot opaque = FaceOf(WritePack("nomask.hdp", {ELEM_MESH, ELEM_FACE_TEXTURE}));
    ASSERT_EQ(masked.set, 1);
    ASSERT_EQ(opaque.set, 1);
    int maskedBelow = 0, opaqueBelow = 0;
    // Starting at 3 in steps of 4 visits the alpha byte of each texel.
    for (size_t i = 3; i < masked.texels.size(); i += 4) {
        maskedBelow += masked.texels[i] < 255;
        opaqueBelow += opaque.texels[i] < 255;
    }
    // The mask has to make some texels less than opaque, and without one none may be.
    EXPECT_GT(maskedBelow, 0);
    EXPECT_EQ(opaqueBelow, 0);

    // A face picture of 128 x 128 is not used: the slot stays as it was.
    RgbImage small(128, 128);
    // Pure red has unequal colour bytes, so it could not pass the check below for one value
    // throughout.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) small.Set(x, y, 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(WriteJpeg(At("small.jpg"), small));
    const FaceSlot unused = FaceOf(WritePack("small.hdp", {ELEM_MESH, ELEM_FACE_TEXTURE, ELEM_FACE_MASK},
                                             At("small.jpg")));
    EXPECT_EQ(unused.set, 0);
    // An unused slot holds one byte value all through; comparing with its first byte avoids naming
    // that value.
    EXPECT_EQ(unused.texels, std::vector<uint8_t>(unused.texels.size(), unused.texels[0]));
    // The thumbnail is still made, since the head can be drawn without its face picture.
    EXPECT_EQ(MakeHDPThumbnail(At("small.hdp").c_str(), 64, 64, At("small.bmp").c_str()), 1);
}

TEST_F(DefaultHead, PacksWithoutAMeshAndFilesThatDoNotReadGiveNoThumbnail) {
    // Everything but the mesh, to show that a face picture alone is not enough.
    const std::string noMesh = WritePack("nomesh.hdp", {ELEM_FACE_TEXTURE, ELEM_FACE_MASK});
    EXPECT_EQ(MakeHDPThumbnail(noMesh.c_str(), 128, 128, At("a.bmp").c_str()), 0);
    EXPECT_EQ(MakeHDPThumbnail(At("missing.hdp").c_str(), 128, 128, At("b.bmp").c_str()), 0);
    // A file of the wrong kind gives 0 too: a pack handed to the project maker here, a head pack
    // to the animation maker next.
    EXPECT_EQ(MakePVPThumbnail((kDefault + "Male.hdx").c_str(), 128, 128, At("c.bmp").c_str()), 0);
    EXPECT_EQ(MakeHAPThumbnail((kDefault + "Male.hdx").c_str(), 128, 128, At("d.bmp").c_str()), 0);
    // None of the four failures may leave a file behind.
    EXPECT_FALSE(fs::exists(At("a.bmp")) || fs::exists(At("b.bmp")) || fs::exists(At("c.bmp")) ||
                 fs::exists(At("d.bmp")));
}

TEST_F(Thumbnails, HeadAnimationPackGivesItsSpeechWaveform) {
    const std::string path = At("hap.bmp");
    ASSERT_EQ(MakeHAPThumbnail((kDefault + "Male.hax").c_str(), 128, 128, path.c_str()), 1);

    // Repeats the maker's steps by hand on the same pack, to have a picture to compare its file
    // with.
    ShowPackage pack;
    ASSERT_EQ(pack.ReadPack((kDefault + "Male.hax").c_str(), 0), 1);
    char speech[kMaxPath] = "";
    pack.GetElementPath(speech, sizeof speech, ELEM_SPEECH, 0);
    ShowData show;
    ASSERT_EQ(show.CopyWaveFile(speech), 1);
    std::unique_ptr<DibSection> picture = DrawWaveform(show, MakePictureHeader(128, 128));
    ASSERT_TRUE(picture);
    // Makes sure there is a wave to see, as two blank pictures would also be equal.
    EXPECT_GT(WaveColumns(*picture).size(), 10u);
    const auto* bits = static_cast<const uint8_t*>(picture->GetBits());
    // 128 x 128 x 4 is 65536 bytes.
    EXPECT_EQ(Pixels(path), std::vector<uint8_t>(bits, bits + 65536));
    std::system(("convert " + path + " -alpha off " + At("default_speech_waveform.png")).c_str());
}

TEST_F(Thumbnails, APackWhoseSpeechClaimsAnyByteRateGivesNoThumbnail) {
    // 100 ms of 16 kHz mono 16-bit speech whose header claims 429,496,729
    // bytes a second: ten seconds of it would be 4 GiB.
    std::vector<uint8_t> wave(44 + 3200, 0);
    // Pairs of file offset and value: the RIFF size, the format chunk's size, the sample rate, the
    // byte rate and the data size. The byte rate that fits this speech would be 16000 x 2 = 32000.
    // Ten times the claimed one is 4,294,967,290, which still fits in 32 bits.
    const uint32_t fields[][2] = {{4, 36 + 3200}, {16, 16}, {24, 16000}, {28, 429496729}, {40, 3200}};
    std::memcpy(&wave[0], "RIFF", 4);
    std::memcpy(&wave[8], "WAVEfmt ", 8);
    std::memcpy(&wave[36], "data", 4);
    for (const auto& [at, value] : fields) StoreU32(&wave[at], value);
    StoreU16(&wave[20], 1);   // PCM
    StoreU16(&wave[22], 1);   // mono
    StoreU16(&wave[32], 2);   // block
    StoreU16(&wave[34], 16);  // bits
    // Fills in samples that are not silent; the cast wraps larger values to 16 bits.
    for (size_t i = 44; i < wave.size(); i += 2) StoreU16(&wave[i], static_cast<uint16_t>(i * 40));
    const std::string speech = At("crafted.wav");
    std::ofstream(speech, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), wave.size());
    // The 44 header bytes and 3200 of samples, all on disk before the pack takes the file in.
    ASSERT_EQ(fs::file_size(speech), 3244u);

    ShowPackage pack;
    ASSERT_EQ(pack.ReadPack((kDefault + "Male.hax").c_str(), 0), 1);
    // Only the speech of a working pack is replaced, so the outcome hangs on that alone.
    ASSERT_EQ(pack.SetElementPath(speech.c_str(), ELEM_SPEECH, false), 1);
    const std::string crafted = At("crafted.hap");
    ASSERT_EQ(pack.WritePackAs(crafted.c_str(), 0), 1);

    EXPECT_EQ(MakeHAPThumbnail(crafted.c_str(), 128, 128, At("crafted.bmp").c_str()), 0);
    EXPECT_FALSE(fs::exists(At("crafted.bmp")));
}

}  // namespace
