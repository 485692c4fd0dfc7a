#include "SoundStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "SoundTestSupport.h"
#include "SteadyTime.h"

namespace {

using namespace soundtest;

constexpr uint32_t kWaitMs = 30000;
const int kWindow = 0;  // any window will do: it is only recorded

class SoundStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(device_.Open(&kWindow, &kPreviewFormat), 1); }

    std::string Path(const char* name) const { return disk_.Folder() + "/" + name; }

    // A wave made by sox from `effects` in the preview format (or 8-bit),
    // without dither, so its silence is silence.
    std::string Sox(const char* name, const std::string& effects, bool eightBit = false) {
        std::string path = Path(name);
        std::string bits = eightBit ? "-b 8 -e unsigned-integer" : "-b 16 -e signed-integer";
        std::string command = "sox -D -n -r 16000 -c 1 " + bits + " '" + path + "' " + effects;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    // Waits until the stream's clock has reached ms; the time it shows then.
    static uint32_t WaitForElapsed(const SoundStream& stream, uint32_t ms) {
        uint32_t start = timeGetTime();
        while (stream.GetElapsedMs() < ms && timeGetTime() - start < kWaitMs) {
            Sleep(5);
        }
        const uint32_t elapsed = stream.GetElapsedMs();
        EXPECT_GE(elapsed, ms) << "awaited the clock at " << ms << " ms";
        return elapsed;
    }

    // Waits until the tick at the duration has stopped the stream.
    static void WaitUntilStopped(const SoundStream& stream) {
        uint32_t start = timeGetTime();
        while (stream.IsPlaying() && timeGetTime() - start < kWaitMs) {
            Sleep(10);
        }
        ASSERT_FALSE(stream.IsPlaying());
    }

    // What the device played, once it is closed.
    std::vector<uint8_t> Output() {
        device_.Release();
        return disk_.Output();
    }

    DiskAudio disk_;
    SoundDevice device_;
};

TEST_F(SoundStreamTest, PlaysTheWaveOnceAndAgainFromTheStartWithAnElapsedClock) {
    if (!HaveSox()) {
        GTEST_SKIP() << "sox is missing";
    }
    // The zeros after the tone leave a device that runs late time to play all of it.
    std::string wave = Sox("tone.wav", "synth 2.5 sine 440 vol 0.5 pad 0 0.5");
    SoundStream stream;
    ASSERT_EQ(stream.Open(wave.c_str(), &device_), 1);
    EXPECT_EQ(stream.GetBufferBytes(), 64000u) << "two seconds";
    EXPECT_EQ(stream.GetDuration(), 3000u);
    EXPECT_EQ(stream.GetElapsedMs(), 0u);
    ASSERT_TRUE(disk_.WaitForMore(1024));  // silence before the first play

    for (int round = 0; round < 2; ++round) {
        stream.Play();
        uint32_t early = WaitForElapsed(stream, 400);
        EXPECT_LT(early, 3000u);
        WaitUntilStopped(stream);
        uint32_t last = stream.GetElapsedMs();
        EXPECT_GE(last, 3000u) << "stops at the first tick at or after the duration";
        Sleep(200);
        EXPECT_EQ(stream.GetElapsedMs(), last) << "and stays there";
    }
    stream.Close();
    std::vector<size_t> plays = FindPlays(Output(), DataOf(ReadFile(wave)), 0);
    ASSERT_EQ(plays.size(), 2u) << "once for each Play";
    EXPECT_GT(plays[0], 0u) << "silence before the first";
}

TEST_F(SoundStreamTest, PlaysAStopAndPlaysAgainFromTheStart) {
    std::string path = Path("ramp.wav");
    ASSERT_TRUE(WriteFile(path, Wave(kPreviewFormat, RampData(16000, 8000))));
    SoundStream stream;
    ASSERT_EQ(stream.Open(path.c_str(), &device_), 1);
    stream.Play();
    WaitForElapsed(stream, 300);
    stream.Stop();
    EXPECT_FALSE(stream.IsPlaying());
    Sleep(100);
    stream.Play();
    WaitUntilStopped(stream);
    stream.Close();
    std::vector<uint8_t> output = Output();
    // The first play was cut short; the whole wave follows it from its start.
    std::vector<uint8_t> data = RampData(16000, 8000);
    auto whole = std::search(output.begin(), output.end(), data.begin(), data.end());
    ASSERT_NE(whole, output.end());
    auto firstSound = std::find_if(output.begin(), output.end(), [](uint8_t b) { return b != 0; });
    EXPECT_LT(firstSound, whole) << "the first play came before";
    EXPECT_TRUE(std::equal(firstSound, firstSound + 100, data.begin())) << "from the start too";
}

// A device that plays slower than the wall clock still plays every byte
// before the stream stops, however far behind it falls, and the clock waits
// for it short of the end. The speech is longer than the buffer, and the
// device ends up further behind than the buffer is long.
TEST_F(SoundStreamTest, ADeviceRunningLatePlaysTheWholeWaveBeforeTheStop) {
    device_.Release();
    DiskAudio late(80);  // 32 ms of sound every 80 ms at best
    ASSERT_EQ(device_.Open(&kWindow, &kPreviewFormat), 1);
    std::string path = Path("late.wav");
    const std::vector<uint8_t> data = RampData(35200);  // 2.2 s
    ASSERT_TRUE(WriteFile(path, Wave(kPreviewFormat, data)));
    SoundStream stream;
    ASSERT_EQ(stream.Open(path.c_str(), &device_), 1);
    ASSERT_EQ(stream.GetBufferBytes(), 64000u);
    stream.Play();
    uint32_t held = 0;
    const uint32_t start = timeGetTime();
    while (stream.IsPlaying() && timeGetTime() - start < kWaitMs) {
        if (stream.GetElapsedMs() < 2200) held = std::max(held, stream.GetElapsedMs());
        Sleep(5);
    }
    const uint32_t stoppedAfter = timeGetTime() - start;
    EXPECT_GE(stream.GetElapsedMs(), 2200u);
    EXPECT_EQ(held, 2200u - SoundStream::kEndHoldMs) << "the clock waited short of the end";
    stream.Close();
    device_.Release();
    EXPECT_EQ(FindPlays(late.Output(), data, 0).size(), 1u)
        << "the whole wave once; the stream stopped after " << stoppedAfter << " ms";
}

// A device that takes nothing for a few seconds does not hold the stream
// for ever: it ends, and the clock reaches the end.
TEST_F(SoundStreamTest, ADeviceThatTakesNothingStillEndsTheStream) {
    device_.Release();
    // One block at the start, then nothing for longer than the stream waits.
    DiskAudio stalled(SoundStream::kDeviceStallMs + 1500);
    ASSERT_EQ(device_.Open(&kWindow, &kPreviewFormat), 1);
    std::string path = Path("stalled.wav");
    ASSERT_TRUE(WriteFile(path, Wave(kPreviewFormat, RampData(4800))));  // 0.3 s
    SoundStream stream;
    ASSERT_EQ(stream.Open(path.c_str(), &device_), 1);
    stream.Play();
    WaitUntilStopped(stream);
    EXPECT_GE(stream.GetElapsedMs(), SoundStream::kDeviceStallMs);
    stream.Close();
}

TEST_F(SoundStreamTest, AShortEightBitWaveFillsItsBufferAndEndsIn0x80) {
    if (!HaveSox()) {
        GTEST_SKIP() << "sox is missing";
    }
    device_.Release();
    WAVEFORMATEX format = Pcm(1, 16000, 8);
    ASSERT_EQ(device_.Open(&kWindow, &format), 1);
    std::string wave = Sox("short.wav", "synth 0.5 square 300 vol 0.5 pad 0 0.5", true);
    SoundStream stream;
    ASSERT_EQ(stream.Open(wave.c_str(), &device_), 1);
    EXPECT_EQ(stream.GetBufferBytes(), 16000u) << "the whole wave";
    EXPECT_EQ(stream.GetDuration(), 1000u);
    stream.Play();
    WaitUntilStopped(stream);
    disk_.WaitForMore(2048);  // silence after the play
    stream.Close();
    std::vector<uint8_t> output = Output();
    EXPECT_EQ(FindPlays(output, DataOf(ReadFile(wave)), 0x80).size(), 1u) << "once, then 0x80";
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), 0x80);
}

// Waves shorter than one device callback (32 ms here) or than the time
// between two refills play once, then silence, and the stream ends at the
// first tick after the wave has been played, not when the device is given up.
TEST_F(SoundStreamTest, AWaveShorterThanARefillPlaysOnceThenSilence) {
    for (uint32_t samples : {160u, 400u, 880u, 1600u}) {  // 10, 25, 55 and 100 ms
        SCOPED_TRACE(std::to_string(samples) + " samples");
        device_.Release();
        DiskAudio disk;
        ASSERT_EQ(device_.Open(&kWindow, &kPreviewFormat), 1);
        const std::string path = disk.Folder() + "/short.wav";
        const std::vector<uint8_t> data = RampData(samples);
        ASSERT_TRUE(WriteFile(path, Wave(kPreviewFormat, data)));
        SoundStream stream;
        ASSERT_EQ(stream.Open(path.c_str(), &device_), 1);
        stream.Play();
        WaitUntilStopped(stream);
        EXPECT_GE(stream.GetElapsedMs(), stream.GetDuration());
        EXPECT_LT(stream.GetElapsedMs(), stream.GetDuration() + SoundStream::kBufferLengthMs)
            << "the stream waited for a device that had played the wave";
        stream.Close();
        ASSERT_TRUE(disk.WaitForMore(2048));  // silence after the play
        device_.Release();
        EXPECT_EQ(FindPlays(disk.Output(), data, 0).size(), 1u);
    }
}

TEST_F(SoundStreamTest, DataThatEndsEarlyIsFollowedBySilenceNotByOldSound) {
    std::string path = Path("cut.wav");
    std::vector<uint8_t> data = RampData(48000);  // 3 s, two of them primed at Open
    ASSERT_TRUE(WriteFile(path, Wave(kPreviewFormat, data)));
    SoundStream stream;
    ASSERT_EQ(stream.Open(path.c_str(), &device_), 1);
    ASSERT_EQ(truncate(path.c_str(), 44 + 64000), 0);  // the third second is gone
    stream.Play();
    WaitUntilStopped(stream);
    stream.Close();
    std::vector<uint8_t> output = Output();
    // The data as far as it could be read (the file's I/O buffer may still
    // have held a little past the cut), once, and silence round it.
    auto first = std::find_if(output.begin(), output.end(), [](uint8_t b) { return b != 0; });
    ASSERT_NE(first, output.end());
    auto end = std::mismatch(first, output.end(), data.begin(), data.end()).first;
    auto played = end - first;
    EXPECT_GE(played, 64000);
    EXPECT_LE(played, 64000 + static_cast<std::ptrdiff_t>(RiffFile::kDefaultBufferSize));
    EXPECT_TRUE(std::all_of(end, output.end(), [](uint8_t b) { return b == 0; }))
        << "sound after the data ended";
}

TEST_F(SoundStreamTest, StopRacingTheLastTickKillsTheTimerOnce) {
    std::string path = Path("blip.wav");
    ASSERT_TRUE(WriteFile(path, Wave(kPreviewFormat, RampData(1600))));  // 100 ms
    SoundStream stream;
    ASSERT_EQ(stream.Open(path.c_str(), &device_), 1);
    for (uint32_t round = 0; round < 40; ++round) {
        stream.Play();
        Sleep(80 + round % 8 * 5);  // around the tick at the duration
        stream.Stop();
        EXPECT_FALSE(stream.IsPlaying());
    }
    // A stream closed and destroyed right after its own tick stopped it.
    for (int round = 0; round < 10; ++round) {
        auto again = std::make_unique<SoundStream>();
        ASSERT_EQ(again->Open(path.c_str(), &device_), 1);
        again->Play();
        while (again->GetElapsedMs() < 100) {
            std::this_thread::yield();
        }
        again.reset();
    }
}

TEST_F(SoundStreamTest, OpenFailsWithoutABufferAndPlayThenDoesNothing) {
    std::string noData = Path("nodata.wav");
    ASSERT_TRUE(WriteFile(noData, Riff("WAVE", {{"fmt ", FormatBytes(kPreviewFormat)}})));
    std::string other = Path("other.wav");
    ASSERT_TRUE(WriteFile(other, Wave(Pcm(2, 22050, 16), RampData(2000))));
    std::string good = Path("good.wav");
    ASSERT_TRUE(WriteFile(good, Wave(kPreviewFormat, RampData(8000))));
    SoundDevice closed;

    const struct {
        const char* name;
        std::string path;
        SoundDevice* device;
    } cases[] = {
        {"missing file", Path("missing.wav"), &device_},
        {"no data", noData, &device_},
        {"another format than the device's", other, &device_},
        {"device not open", good, &closed},
    };
    for (const auto& c : cases) {
        SoundStream stream;
        EXPECT_EQ(stream.Open(c.path.c_str(), c.device), 0) << c.name;
        stream.Play();
        EXPECT_FALSE(stream.IsPlaying()) << c.name;
        Sleep(60);
        EXPECT_EQ(stream.GetElapsedMs(), 0u) << c.name;
    }

    SoundStream stream;
    ASSERT_EQ(stream.Open(good.c_str(), &device_), 1);
    stream.Play();
    ASSERT_EQ(stream.Open(noData.c_str(), &device_), 0) << "the open stream is closed first";
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.GetBufferBytes(), 0u);
}

TEST(SoundDevice, OpensOnceFullyAndAfterAFailureStartsAfresh) {
    DiskAudio disk;
    SoundDevice device;
    WAVEFORMATEX bad = Pcm(1, 16000, 24);
    EXPECT_EQ(device.Open(nullptr, &kPreviewFormat), 0) << "no window";
    EXPECT_EQ(device.Open(&kWindow, &bad), 0);
    EXPECT_EQ(device.GetDevice(), nullptr) << "what was made is released";
    ASSERT_EQ(device.Open(&kWindow, &kPreviewFormat), 1) << "not answered from the failed one";
    AudioDevice* opened = device.GetDevice();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(device.Open(&kWindow, &bad), 1) << "open already";
    EXPECT_EQ(device.GetDevice(), opened);
    device.Release();
    EXPECT_EQ(device.GetDevice(), nullptr);
}

}  // namespace
