/*
 * Checks WaveAudio and its recorder, which keep sound in a temporary wave named $HHHER00.WAV to
 * $HHHER99.WAV. Recording or loading a file fills that wave and yields its DC offset, and
 * ReadSamples then reads it back. The capture tests feed SDL's disk driver from a known raw file,
 * so recorded bytes can be compared with their source. Other tests fill the scratch directory
 * beforehand to see which name is chosen, and that files of others are left alone.
 */
#include "WaveAudio.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ErrorCodes.h"
#include "ScratchDir.h"
#include "WaveFile.h"

namespace {

// Bits and rate go into the header only: the samples are written as 16-bit values whatever is
// passed. An empty vector skips the write and leaves a wave with no data.
std::string MakeWave(const std::string& path, const std::vector<int16_t>& samples, int bits = 16,
                     int rate = 16000) {
    WaveFile wave;
    EXPECT_EQ(wave.Create(path.c_str(), MakePcmFormat(1, static_cast<uint16_t>(bits), rate)), 0);
    if (!samples.empty()) {
        EXPECT_EQ(wave.Write(samples.data(), static_cast<uint32_t>(samples.size() * 2)), 0);
    }
    EXPECT_EQ(wave.Close(), 0);
    return path;
}

// Samples whose mean is not 0 and whose order shows: a slow ramp plus a DC offset.
std::vector<int16_t> KnownSamples(int count) {
    std::vector<int16_t> s(count);
    for (int i = 0; i < count; ++i) {
        // Values run from -1750 to 2250. 4001 is prime, so no value repeats within 4001 samples,
        // and lost or shifted data cannot pass for the original.
        s[i] = static_cast<int16_t>(250 + (i * 7919) % 4001 - 2000);
    }
    return s;
}

uint32_t DataSizeOf(const std::string& bytes) {
    uint32_t size = 0;
    // Offset 40 holds for the plain 44-byte header: 12 bytes of RIFF, 24 of "fmt " and the 4-byte
    // chunk name "data". The copy takes the bytes in machine order, which suits a little-endian
    // host.
    memcpy(&size, bytes.data() + 40, 4);
    return size;
}

// Capture through SDL's disk driver: it reads its "microphone" from the raw
// file that SDL_DISKAUDIOFILEIN names, at the pace of real time.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four seconds of input, twice the longest recording that the noise test accepts.
        samples_ = KnownSamples(16000 * 4);
        raw_ = dir_.Write("mic.raw", std::string(reinterpret_cast<const char*>(samples_.data()),
                                                 samples_.size() * 2));
        // The variables must be set before a recording opens the device. The speaker file is
        // directed into the scratch directory too.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", raw_.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", dir_.File("speaker.raw").c_str(), 1);
    }

    ScratchDir dir_{true};
    std::vector<int16_t> samples_;
    std::string raw_;
};

TEST_F(CaptureTest, RecordNoiseKeepsAByteExactSecondAndItsMean) {
    // Has to exist before the WaveAudio is built: it occupies the first name, so the recorder must
    // move on to 01.
    const std::string theirs = dir_.Write("$HHHER00.WAV", "somebody else's");
    WaveAudio audio(16000, 16);
    ASSERT_EQ(audio.InitResult(), 0);
    EXPECT_EQ(audio.GetSampleRate(), 16000);
    EXPECT_EQ(audio.GetCapacity(), 6000000);
    const std::string temp = dir_.File("$HHHER01.WAV");
    EXPECT_STREQ(audio.Recorder().TempName(), temp.c_str());

    // Returns only after the recording has ended, so the file can be read at once and its header
    // already carries the final size.
    ASSERT_EQ(audio.RecordNoise(), 0);
    EXPECT_FALSE(audio.IsRecording());
    const std::string bytes = ScratchDir::Read(temp);
    ASSERT_GE(bytes.size(), 44u);
    const uint32_t size = DataSizeOf(bytes);
    EXPECT_EQ(bytes.size(), 44u + size);
    // About one second: the disk driver keeps real time only roughly.
    EXPECT_GT(size, 32000u * 2 / 5);
    EXPECT_LT(size, 32000u * 2);
    ASSERT_EQ(size % 2, 0u);
    // Comparing with the start of the input proves that no buffer was lost, doubled or swapped.
    EXPECT_EQ(0, memcmp(bytes.data() + 44, samples_.data(), size)) << "not a prefix of the input";

    int64_t sum = 0;
    for (uint32_t i = 0; i < size / 2; ++i) {
        sum += samples_[i];
    }
    // The mean is cut towards zero, not rounded, and the expectation divides in the same way.
    EXPECT_EQ(audio.GetDcOffset(), static_cast<int16_t>(sum / static_cast<int64_t>(size / 2)));
    bool ok = false;
    // The single quotes keep the shell from expanding $HHHER01 as a variable. sox prints the
    // number of samples, which is half the byte count.
    EXPECT_EQ(RunTool("sox --i -s '" + temp + "'", &ok), std::to_string(size / 2) + "\n");
    EXPECT_TRUE(ok);

    // A second recording starts the temporary wave afresh.
    ASSERT_EQ(audio.Recorder().Start(), 0);
    EXPECT_EQ(audio.Recorder().Start(), RECORDER_ERR_BUSY);
    // Loading would rewrite the temporary wave that the capture is filling, so it is refused until
    // the recording stops.
    EXPECT_EQ(audio.LoadWaveFile(temp.c_str()), RECORDER_ERR_BUSY);
    EXPECT_EQ(audio.StopRecording(), 0);
    // Stopping a second time is no error.
    EXPECT_EQ(audio.StopRecording(), 0);
    EXPECT_EQ(ScratchDir::Read(theirs), "somebody else's");
}

TEST_F(CaptureTest, SizeLimitCallsTheCallbackOrStops) {
    // The count is atomic because it is read here while the capture is still running. The object
    // is declared before the WaveAudio and so outlives it, as the callback keeps a pointer to it.
    struct Counter {
        std::atomic<int> calls{0};
        WaveAudio* audio = nullptr;
    } counter;
    // 8000 bytes are a quarter of a second, so the limit is reached several times within a short
    // test.
    WaveAudio audio(16000, 16, 8000);
    ASSERT_EQ(audio.InitResult(), 0);
    counter.audio = &audio;
    audio.SetSizeLimitCallback(
        [](void* argument, int) {
            auto* c = static_cast<Counter*>(argument);
            ++c->calls;
            c->audio->ResetTemp();  // as the front end does: start over, capture goes on
        },
        &counter);
    ASSERT_EQ(audio.Recorder().Start(), 0);
    // Waits for two calls, but gives up after 100 * 50 ms = 5 seconds.
    for (int i = 0; i < 100 && counter.calls.load() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // With a callback set, reaching the limit does not end the recording.
    EXPECT_TRUE(audio.IsRecording());
    EXPECT_EQ(audio.StopRecording(), 0);
    EXPECT_GE(counter.calls.load(), 2);
    // Emptied at each call: never more than the limit and the buffers since.
    EXPECT_LE(audio.Recorder().TempDataSize(), 8000u + 5 * 3200u);

    // Without a callback the recorder stops by itself at the limit.
    audio.SetSizeLimitCallback(nullptr, nullptr);
    ASSERT_EQ(audio.Recorder().Start(), 0);
    for (int i = 0; i < 40 && audio.IsRecording(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(audio.IsRecording());  // stopped by its writer
    // The limit is noticed after a write has passed it, so the data is kept and ends up longer
    // than 8000 bytes.
    EXPECT_GT(audio.Recorder().TempDataSize(), 8000u);
}

TEST_F(CaptureTest, DestroyedWhileRecordingStopsAndCleansUp) {
    std::string temp;
    {
        WaveAudio audio(16000, 16);
        ASSERT_EQ(audio.Recorder().Start(), 0);
        // Copied into a string that outlives the recorder, since the name is needed after its
        // destruction.
        temp = audio.Recorder().TempName();
        // Gives the capture time to run, so that destruction really meets a recording in progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    EXPECT_NE(access(temp.c_str(), F_OK), 0);
    for (const std::string& name : dir_.Entries()) {
        EXPECT_NE(name.substr(0, 6), "$HHHER") << name;
    }
}

TEST(WaveAudioTest, LoadReadAndDcOffset) {
    ScratchDir dir(true);
    WaveAudio audio(16000, 16);
    ASSERT_EQ(audio.InitResult(), 0);
    EXPECT_STREQ(audio.Recorder().TempName(), dir.File("$HHHER00.WAV").c_str());
    // 100,000 samples of 32767: their sum needs more than 32 bits.
    const std::vector<int16_t> loud(100000, 32767);
    // The sum is 3,276,700,000, while a signed 32-bit integer ends at 2,147,483,647.
    ASSERT_EQ(audio.LoadWaveFile(MakeWave(dir.File("loud.wav"), loud).c_str()), 0);
    EXPECT_EQ(audio.GetDcOffset(), 32767);

    const std::vector<int16_t> known = KnownSamples(1500);
    // The source's own format is not looked at: its bytes are samples as they are.
    ASSERT_EQ(audio.LoadWaveFile(MakeWave(dir.File("known.wav"), known, 16, 44100).c_str()), 0);
    int64_t sum = 0;
    for (int16_t s : known) sum += s;
    EXPECT_EQ(audio.GetDcOffset(), static_cast<int16_t>(sum / 1500));
    std::vector<int16_t> out(600, -1);
    // Only 500 of the 600 samples asked for lie behind position 1000. The return value is the
    // number read, and starting exactly at the end gives 0, not an error.
    EXPECT_EQ(audio.ReadSamples(1000, 600, out.data()), 500);
    EXPECT_EQ(0, memcmp(out.data(), known.data() + 1000, 1000));
    EXPECT_EQ(audio.ReadSamples(1500, 10, out.data()), 0);

    // An empty source changes nothing.
    EXPECT_EQ(audio.LoadWaveFile(MakeWave(dir.File("empty.wav"), {}).c_str()),
              RECORDER_ERR_EMPTY_SOURCE);
    EXPECT_EQ(audio.GetDcOffset(), static_cast<int16_t>(sum / 1500));
    // The samples of the load before are still there, as is their DC offset.
    EXPECT_EQ(audio.ReadSamples(0, 10, out.data()), 10);
    EXPECT_EQ(audio.LoadWaveFile(dir.File("absent.wav").c_str()), WAVEFILE_ERR_OPEN);

    // Deleted after a recognition: nothing to read until the next load.
    EXPECT_EQ(audio.DeleteTemp(), 0);
    EXPECT_NE(access(dir.File("$HHHER00.WAV").c_str(), F_OK), 0);
    EXPECT_EQ(audio.ReadSamples(0, 10, out.data()), 0);
    // Loading makes the temporary wave anew after its deletion.
    ASSERT_EQ(audio.LoadWaveFile(dir.File("known.wav").c_str()), 0);
    EXPECT_EQ(audio.ReadSamples(0, 10, out.data()), 10);
}

// What a killed recognizer leaves: a temporary wave of its user that nobody
// holds any more.
std::string StaleWave(const ScratchDir& dir, int number) {
    char name[16];
    // The name takes 12 characters and a terminator. The wave is closed on return, so no handle
    // holds it and a recorder may take it over.
    snprintf(name, sizeof name, "$HHHER%02d.WAV", number);
    return MakeWave(dir.File(name), {1, 2, 3});
}

TEST(WaveAudioTest, StaleTemporaryWavesAreReusedWhatIsNotOursStays) {
    ScratchDir dir(true);
    for (int k = 1; k <= 99; ++k) StaleWave(dir, k);
    const std::string theirs = dir.Write("$HHHER00.WAV", "somebody else's");
    WaveAudio first(16000, 16);
    ASSERT_EQ(first.InitResult(), 0);
    // Names are tried upwards from 00. That one is a text file and is skipped, and 01 is the first
    // abandoned wave.
    EXPECT_STREQ(first.Recorder().TempName(), dir.File("$HHHER01.WAV").c_str());
    EXPECT_EQ(first.Recorder().TempDataSize(), 0u);  // emptied for its new use
    // A live recorder holds its wave: the next one takes the next.
    WaveAudio second(16000, 16);
    ASSERT_EQ(second.InitResult(), 0);
    EXPECT_STREQ(second.Recorder().TempName(), dir.File("$HHHER02.WAV").c_str());
    const std::vector<int16_t> known = KnownSamples(100);
    ASSERT_EQ(first.LoadWaveFile(MakeWave(dir.File("known.wav"), known).c_str()), 0);
    EXPECT_EQ(second.Recorder().TempDataSize(), 0u);
    EXPECT_EQ(first.Recorder().TempDataSize(), 200u);
    EXPECT_EQ(ScratchDir::Read(theirs), "somebody else's");
    // Waves that were not needed keep their content: a 44-byte header and three samples of 2
    // bytes.
    EXPECT_EQ(ScratchDir::Read(dir.File("$HHHER03.WAV")).size(), 44u + 6u);
}

TEST(WaveAudioTest, NoNameLeftIsReportedAndFailsTheInitialisation) {
    ScratchDir dir(true);
    for (int k = 0; k <= 99; ++k) {
        char name[16];
        snprintf(name, sizeof name, "$HHHER%02d.WAV", k);
        dir.Write(name, "somebody else's");
    }
    // The report is written while the constructor runs, so the capture must start before it. A
    // constructor returns nothing, hence the failure is asked for through InitResult.
    testing::internal::CaptureStderr();
    WaveAudio audio(16000, 16);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error [WaveRecorder::CreateTemp -1507] : No temporary wave can be made in [" +
                  dir.Path() + "]: none of $HHHER00.WAV .. $HHHER99.WAV can be had (File exists).\n");
    EXPECT_EQ(audio.InitResult(), WAVEFILE_ERR_CREATE);
    // Still the 100 files written above: the failed attempt neither added nor removed one.
    EXPECT_EQ(dir.Entries().size(), 100u);
    EXPECT_EQ(ScratchDir::Read(dir.File("$HHHER42.WAV")), "somebody else's");
}

TEST(WaveAudioTest, ByteSamplesAndOwnWaveRemovedAtTheEnd) {
    ScratchDir dir(true);
    std::string temp;
    {
        WaveAudio audio(8000, 8);
        ASSERT_EQ(audio.InitResult(), 0);
        temp = audio.Recorder().TempName();
        WaveFile wave;
        ASSERT_EQ(wave.Create(dir.File("bytes.wav").c_str(), MakePcmFormat(1, 8, 8000)), 0);
        const uint8_t bytes[] = {0, 128, 255, 7};
        ASSERT_EQ(wave.Write(bytes, 4), 0);
        ASSERT_EQ(wave.Close(), 0);
        ASSERT_EQ(audio.LoadWaveFile(dir.File("bytes.wav").c_str()), 0);
        int16_t out[8] = {};
        // Four samples are stored and reading starts at the second, so three come back.
        EXPECT_EQ(audio.ReadSamples(1, 8, out), 3);
        // Bytes are widened to 0..255 as they are. The midpoint 128 of 8-bit sound is not
        // subtracted.
        EXPECT_EQ(out[0], 128);
        EXPECT_EQ(out[1], 255);
        EXPECT_EQ(out[2], 7);
        // 390 / 4 is 97 after cutting the fraction.
        EXPECT_EQ(audio.GetDcOffset(), (0 + 128 + 255 + 7) / 4);
        EXPECT_EQ(access(temp.c_str(), F_OK), 0);
    }
    // Destruction removes the temporary wave, while the check inside the block showed that it
    // existed until then.
    EXPECT_NE(access(temp.c_str(), F_OK), 0);

    // A recorder that was never initialised and a player that was never opened answer with error
    // codes, so calls in the wrong order can be told from failures of the device.
    WaveRecorder idle;
    EXPECT_EQ(idle.Start(), RECORDER_ERR_NOT_READY);
    EXPECT_EQ(idle.Stop(), RECORDER_ERR_NOT_READY);
    EXPECT_EQ(idle.SampleRate(), 0);
    WavePlayer player;
    EXPECT_EQ(player.Stop(), PLAYER_ERR_NOT_OPEN);
}

}  // namespace
