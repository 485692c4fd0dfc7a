// Streams decoded by the aviframes host through the installed module: each
// picture it writes against the same frame drawn directly with the head
// renderer, ImageMagick's reading of its PNGs, and the committed golden AVI.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "AviReader.h"
#include "DecoderTestSupport.h"
#include "InstalledDriver.h"
#include "MemoryUnzip.h"

extern char** environ;

namespace {

using namespace decodertest;
using pv10::Bytes;

// The exit status of the program run with `args`, -1 when it did not run.
int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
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
}

}  // namespace
