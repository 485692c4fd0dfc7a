// Streams decoded by the aviframes host through the installed module: each
// picture it writes against the same frame drawn directly with the head
// renderer, ImageMagick's reading of its PNGs, the committed golden AVI and
// the program folder's sample video, whole and damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "AviReader.h"
#include "CodecCalls.h"
#include "DecoderTestSupport.h"
#include "FapScheduler.h"
#include "InstalledDriver.h"
#include "MediaQueue.h"
#include "MemoryUnzip.h"
#include "ProgramFolder.h"
#include "SampleShows.h"
#include "SampleVideo.h"
#include "ShowOfPackage.h"
#include "ShowPackage.h"
#include "ShowSchedule.h"

extern char** environ;

namespace {

using namespace decodertest;
using pv10::Bytes;

// The exit status of the program run with `args`, -1 when it did not run;
// its standard error goes to the file `errors` when one is named, and it
// runs in `folder` when one is named.
int RunProgram(std::vector<std::string> args, const std::string& errors = "",
               const std::string& folder = "") {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errors.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The renderer's bottom-up blue, green, red, x pixels as a P6 file's red,
// green, blue rows, top row first.
Bytes ToPpmRows(const Picture& picture, int32_t width, int32_t height) {
    Bytes rgb;
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint8_t* p = &picture[static_cast<size_t>(row) * width * 4];
        for (int32_t x = 0; x < width; ++x, p += 4) {
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    }
    return rgb;
}

// The pixels of a P6 file of the given size, or nothing.
Bytes ReadPpm(const std::string& path, int32_t width, int32_t height) {
    Bytes file = pv10::ReadFile(path);
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (file.size() != header.size() + static_cast<size_t>(width) * height * 3 ||
        std::string(file.begin(), file.begin() + header.size()) != header) {
        return {};
    }
    return Bytes(file.begin() + header.size(), file.end());
}

// The first sample project the content generator writes.
std::string SampleProjectPath() {
    for (const std::string& name : SampleFileNames()) {
        if (std::filesystem::path(name).extension() == ".pvp") {
            return kStage + "/Samples/" + name;
        }
    }
    return "";
}

std::string FrameName(const std::string& folder, int32_t n, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06d.%s", n, extension);
    return folder + name;
}

class DecoderEndToEndTest : public InstalledDriverTest {
protected:
    // Decodes the file as PPM pictures into a fresh folder; its path.
    std::string DecodePpm(const std::string& avi) {
        std::string out = dir_ + "/ppm";
        std::filesystem::create_directories(out);
        EXPECT_EQ(RunProgram({PV_AVIFRAMES, "-ppm", avi, out}), 0);
        return out;
    }
};

TEST_F(DecoderEndToEndTest, SchedulerFramesOfTheDefaultHead) {
    constexpr int32_t kWidth = 320, kHeight = 240, kCount = 50;
    std::vector<FapFrame> faps = SchedulerFrames(kCount);
    std::vector<Bytes> frames;
    for (const FapFrame& frame : faps) {
        frames.push_back(pv10::CfpsAll(frame));
    }
    std::string avi = dir_ + "/show.avi";
    ASSERT_TRUE(pv10::WriteFile(avi, pv10::Avi(DefaultHeadHeader(kWidth, kHeight), frames)));

    std::string ppm = DecodePpm(avi);
    DirectHead direct(DefaultHeadElements(), kWidth, kHeight);
    ASSERT_TRUE(direct.Loaded());
    for (int32_t n = 0; n < kCount; ++n) {
        Bytes expected = ToPpmRows(direct.Draw(faps[n]), kWidth, kHeight);
        EXPECT_EQ(ReadPpm(FrameName(ppm, n, "ppm"), kWidth, kHeight), expected) << n;
    }
    EXPECT_FALSE(std::filesystem::exists(FrameName(ppm, kCount, "ppm")));

    // ImageMagick reads every PNG at the stream's size.
    std::string png = dir_ + "/png";
    std::filesystem::create_directories(png);
    ASSERT_EQ(RunProgram({PV_AVIFRAMES, avi, png}), 0);
    std::string command = "identify -format '%w %h\\n' '" + png + "'/frame*.png 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::string expected;
    for (int32_t n = 0; n < kCount; ++n) {
        expected += "320 240\n";
    }
    EXPECT_EQ(output, expected);
}

// The golden file was written by a script of its own; its head is taken
// out of its header here and drawn directly with the frames' FAPs.
TEST_F(DecoderEndToEndTest, GoldenAviDecodesToItsMesh) {
    const std::string golden = std::string(PV_TEST_DATA_DIR) + "/data/golden.avi";
    AviReader reader;
    ASSERT_TRUE(reader.Open(golden)) << reader.GetError();
    const Bytes& format = reader.GetFormat();
    int32_t width = static_cast<int32_t>(LoadU32(&format[4]));
    int32_t height = static_cast<int32_t>(LoadU32(&format[8]));
    ASSERT_EQ(std::string(format.begin() + 40, format.begin() + 44), "MONO");
    MemoryUnzip unzip(&format[48], static_cast<int32_t>(LoadU32(&format[44])));
    ASSERT_EQ(unzip.Extract(), 1);
    Elements elements;
    for (uint32_t at = 0; at + 8 <= unzip.GetOutputLength();) {
        const uint8_t* chunk = unzip.GetOutput() + at;
        uint32_t length = LoadU32(chunk + 4);
        elements[std::string(chunk, chunk + 4)] = Bytes(chunk + 8, chunk + 8 + length);
        at += 8 + length;
    }
    ASSERT_EQ(elements.size(), 6u);

    std::string ppm = DecodePpm(golden);
    DirectHead direct(elements, width, height);
    ASSERT_TRUE(direct.Loaded());
    ASSERT_EQ(reader.GetFrameCount(), 6);
    for (int32_t n = 0; n < reader.GetFrameCount(); ++n) {
        FapFrame faps{};
        faps[47] = n * 3000;
        faps[48] = (n - 3) * 8000;
        EXPECT_EQ(ReadPpm(FrameName(ppm, n, "ppm"), width, height),
                  ToPpmRows(direct.Draw(faps), width, height))
            << n;
    }
}

// The sample video of the program folder is its first sample project's show:
// every frame decodes as the head renderer draws the head at that frame's
// show time, the FAPs evaluated as the player evaluates them after a first
// Play, the background that of the show's first background cue.
TEST_F(DecoderEndToEndTest, TheSampleVideoDecodesAsTheHeadRendererDrawsItsShow) {
    const std::string video = kStage + "/Samples/" + kSampleVideoName;
    AviReader reader;
    ASSERT_TRUE(reader.Open(video)) << reader.GetError();

    ShowPackage package;
    ASSERT_EQ(package.ReadProject(SampleProjectPath().c_str(), READ_PROJECT_ALL), 1);
    ShowData show;
    LoadShowOfPackage(package, show);
    const PlayRange range = ShowPlayRange(show);
    ASSERT_EQ(range.startMs, 0u);
    ASSERT_GT(range.endMs, 2000u) << "a few seconds";
    const ActionCue* background = show.FindBackgroundCue(0);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->start, 0) << "the video shows its background from the first frame";
    char picture[kMaxPath] = "";
    ASSERT_EQ(package.FindBackgroundPath(picture, sizeof picture, background->payload.text), 1);
    Elements elements = {{"BGRJ", pv10::ReadFile(picture)}};
    for (auto [tag, element] : {std::pair{"MESH", ELEM_MESH}, {"FTXJ", ELEM_FACE_TEXTURE},
                                {"MSKJ", ELEM_FACE_MASK}, {"TTTJ", ELEM_TOP_TEETH},
                                {"BTTJ", ELEM_BOTTOM_TEETH}}) {
        char path[kMaxPath];
        package.GetElementPath(path, sizeof path, element, 0);
        elements[tag] = pv10::ReadFile(path);
    }

    // The player's scheduler, with the program folder's expression files.
    SetProgramFolder(kStage.c_str());
    FapScheduler scheduler;
    MediaQueue media;
    PlayerEventSink sink(scheduler, media);
    std::srand(1);
    QueueShowEvents(show, package, range, sink);
    const int32_t frames = static_cast<int32_t>((range.endMs + 39) / 40);
    ASSERT_EQ(reader.GetFrameCount(), frames);

    std::string ppm = DecodePpm(video);
    constexpr int32_t kSide = kSampleVideoSide;
    DirectHead direct(elements, kSide, kSide);
    ASSERT_TRUE(direct.Loaded());
    for (int32_t n = 0; n < frames; ++n) {
        scheduler.AdvanceClock(static_cast<int32_t>(n * 40 - scheduler.GetClock()));
        FapFrame faps{};
        scheduler.Evaluate(faps);
        ASSERT_EQ(ReadPpm(FrameName(ppm, n, "ppm"), kSide, kSide),
                  ToPpmRows(direct.Draw(faps), kSide, kSide))
            << "frame " << n;
    }
}

// A file the host cannot use fails with a message, not a crash.
TEST_F(DecoderEndToEndTest, HostRefusesWhatItCannotDecode) {
    std::string out = dir_ + "/out";
    std::filesystem::create_directories(out);
    std::string notAvi = dir_ + "/not.avi";
    ASSERT_TRUE(pv10::WriteFile(notAvi, Bytes(100, 'x')));
    EXPECT_EQ(RunProgram({PV_AVIFRAMES, notAvi, out}), 1);
    // A stream without a head: the codec is found, but begin refuses a 7-byte extension.
    std::string bad = dir_ + "/bad.avi";
    ASSERT_TRUE(pv10::WriteFile(bad, pv10::Avi(pv10::FormatHeader(64, 64, Bytes(7, 0)), {pv10::Cfps({})})));
    EXPECT_EQ(RunProgram({PV_AVIFRAMES, bad, out}), 1);
    EXPECT_EQ(RunProgram({PV_AVIFRAMES, bad}), 2);
    // A head without a mesh: begin passes, but no frame can be drawn.
    Elements noMesh = DefaultHeadElements();
    noMesh.erase("MESH");
    std::string headless = dir_ + "/headless.avi";
    ASSERT_TRUE(pv10::WriteFile(
        headless, pv10::Avi(pv10::FormatHeader(64, 64, pv10::MonoExtension(Package(noMesh))),
                            {pv10::Cfps({}), pv10::Cfps({})})));
    const std::string messages = dir_ + "/messages.txt";
    EXPECT_EQ(RunProgram({PV_AVIFRAMES, headless, out}, messages), 1);
    const std::string told = ReadFile(messages);
    EXPECT_NE(told.find("frame 0"), std::string::npos) << told;
    EXPECT_NE(told.find("ICERR_BADFORMAT"), std::string::npos) << told;
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// Without the decompressor installed, the host says how to install it.
class NoDecompressorTest : public RegistryFixture {};

TEST_F(NoDecompressorTest, TheHostSaysToRunTheInstaller) {
    const std::string out = dir_ + "/out";
    std::filesystem::create_directories(out);
    const std::string video = kStage + "/Samples/" + kSampleVideoName;
    const std::string messages = dir_ + "/messages.txt";
    EXPECT_EQ(RunProgram({PV_AVIFRAMES, video, out}, messages), 1);
    EXPECT_NE(ReadFile(messages).find("run codecsetup"), std::string::npos) << ReadFile(messages);
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// The decompressor as a user installs it: the staged codecsetup run in a
// program folder of the test's own, outside /dev/shm, from which a driver
// may not load.
class SetUpDecompressorTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        char scratch[] = "/tmp/decoder_setup_XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        scratch_ = scratch;
        const std::string program = scratch_ + "/PuppetVoice";
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(scratch_ + "/system");
        setenv("PV_SYSTEM_DIR", (scratch_ + "/system").c_str(), 1);
        for (const char* name : {"codecsetup", "icm.inf", "pvicm32.so"}) {
            std::filesystem::copy_file(kStage + "/" + name, program + "/" + name);
        }
        ASSERT_EQ(RunProgram({program + "/codecsetup"}, "", program), 0);
    }
    void TearDown() override {
        unsetenv("PV_SYSTEM_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
        RegistryFixture::TearDown();
    }

    std::string scratch_;
};

// One byte of the sample video's zipped head changed (xor 0xFF): in its
// deflated data, its stated CRC or its stated size. The host learns it at
// query and begin, and aviframes says why and writes no picture.
TEST_F(SetUpDecompressorTest, ADamagedHeadIsRefusedWithItsReason) {
    const Bytes video = pv10::ReadFile(kStage + "/Samples/" + kSampleVideoName);
    const std::string tag = "MONO";
    const size_t zip = static_cast<size_t>(
        std::search(video.begin(), video.end(), tag.begin(), tag.end()) - video.begin() + 8);
    ASSERT_LT(zip + 30, video.size());
    ASSERT_EQ(LoadU32(&video[zip]), 0x04034B50u);
    // One member, its central entry right after its data.
    const size_t data = zip + 30 + LoadU16(&video[zip + 26]) + LoadU16(&video[zip + 28]);
    const size_t central = data + LoadU32(&video[zip + 18]);
    ASSERT_EQ(LoadU32(&video[central]), 0x02014B50u);
    ASSERT_TRUE(data < 5220 && 5220 < central);
    const struct {
        const char* what;
        size_t at;
    } damages[] = {{"first deflated byte", data},     {"byte 5220", 5220},
                   {"middle", (data + central) / 2},  {"last deflated byte", central - 1},
                   {"stated CRC", central + 16},      {"stated size", central + 24}};

    const std::string path = scratch_ + "/damaged.avi";
    const std::string out = scratch_ + "/out";
    const std::string messages = scratch_ + "/messages.txt";
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        Bytes damaged = video;
        damaged[damage.at] ^= 0xFF;
        ASSERT_TRUE(pv10::WriteFile(path, damaged));

        AviReader reader;
        ASSERT_TRUE(reader.Open(path)) << reader.GetError();
        Bytes format = reader.GetFormat();
        auto* input = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
        HIC codec = ICLocate(ICTYPE_VIDEO, kFourCCPv10, input, nullptr, ICMODE_DECOMPRESS);
        ASSERT_NE(codec, nullptr);
        BITMAPINFOHEADER output{};
        EXPECT_EQ(ICDecompressGetFormat(codec, input, &output), ICERR_OK);
        EXPECT_EQ(ICDecompressQuery(codec, input, &output), ICERR_BADFORMAT);
        EXPECT_EQ(ICDecompressBegin(codec, input, &output), ICERR_BADFORMAT);
        ICClose(codec);

        EXPECT_EQ(RunProgram({PV_AVIFRAMES, path, out}, messages), 1);
        const std::string told = ReadFile(messages);
        EXPECT_NE(told.find("damaged"), std::string::npos) << told;
        EXPECT_NE(told.find("ICERR_BADFORMAT"), std::string::npos) << told;
        EXPECT_TRUE(std::filesystem::is_empty(out));
    }
}

}  // namespace
