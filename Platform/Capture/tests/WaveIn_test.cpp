/*
 * Runs the capture device against a file of known samples instead of a microphone, then checks
 * that the buffers return in order with exactly those bytes. The fixture writes the file and
 * points SDL's disk driver at it; the single test walks a device through its whole life, from a
 * refused format to calls after Close.
 */
#include "WaveIn.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// SDL's disk driver reads the "microphone" from the file SDL_DISKAUDIOFILEIN names.
class WaveInTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wavein_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        raw_ = dir_ + "/mic.raw";
        input_.resize(16000);
        for (size_t i = 0; i < input_.size(); ++i) {
            // Stepping by an odd number modulo 65536 gives 16000 different samples (-7000, -6969,
            // ...), so a buffer filled from the wrong position fails the comparison.
            input_[i] = static_cast<int16_t>(i * 31 - 7000);
        }
        std::ofstream(raw_, std::ios::binary)
            .write(reinterpret_cast<const char*>(input_.data()), input_.size() * 2);
        // SDL reads these when the audio subsystem starts and the device opens, so they must be
        // set before Open.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", raw_.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (dir_ + "/out.raw").c_str(), 1);
    }
    void TearDown() override {
        unlink(raw_.c_str());
        unlink((dir_ + "/out.raw").c_str());
        // rmdir removes only an empty directory, hence the unlinks first.
        rmdir(dir_.c_str());
    }

    std::string dir_;
    std::string raw_;
    std::vector<int16_t> input_;
};

TEST_F(WaveInTest, BuffersFillInOrderAndComeBackOnStopAndReset) {
    // Declared before the device so that it is destroyed after it; the device's destructor may
    // still post here.
    WaveInMessageQueue queue;
    WaveInDevice device;
    WaveInFormat format;
    format.bitsPerSample = 24;
    // A refused format leaves the device closed and posts nothing, so the same object can be
    // opened next and WIM_OPEN is the first message.
    EXPECT_EQ(device.Open(format, &queue), WAVERR_BADFORMAT);
    format.bitsPerSample = 16;
    ASSERT_EQ(device.Open(format, &queue), MMSYSERR_NOERROR);
    EXPECT_EQ(queue.Wait().type, WIM_OPEN);

    // Each buffer holds 3200 bytes: 1600 samples, or 100 ms at 16000 Hz. The three together need
    // 9600 of the file's 32000 bytes.
    std::vector<uint8_t> memory(3 * 3200);
    WaveInHeader headers[3];
    for (int i = 0; i < 3; ++i) {
        headers[i].data = memory.data() + i * 3200;
        headers[i].bufferLength = 3200;
    }
    EXPECT_EQ(device.AddBuffer(&headers[0]), WAVERR_UNPREPARED);
    for (WaveInHeader& h : headers) {
        ASSERT_EQ(device.Prepare(&h), MMSYSERR_NOERROR);
        ASSERT_EQ(device.AddBuffer(&h), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(device.Unprepare(&headers[0]), WAVERR_STILLPLAYING);
    ASSERT_EQ(device.Start(), MMSYSERR_NOERROR);

    const WaveInMessage first = queue.Wait();
    ASSERT_EQ(first.type, WIM_DATA);
    EXPECT_EQ(first.header, &headers[0]);
    EXPECT_EQ(headers[0].bytesRecorded, 3200u);
    EXPECT_TRUE(headers[0].flags.load() & WHDR_DONE);
    EXPECT_EQ(0, memcmp(headers[0].data, input_.data(), 3200));

    ASSERT_EQ(device.Stop(), MMSYSERR_NOERROR);
    EXPECT_EQ(device.Close(), WAVERR_STILLPLAYING);  // the last one is still queued
    ASSERT_EQ(device.Reset(), MMSYSERR_NOERROR);
    // The second and third come back in order, filled with what followed.
    uint32_t recorded = 3200;
    // How far these two were filled depends on timing, so each is compared over its own
    // bytesRecorded, which may be short or zero, and that count moves the expected position on.
    for (int i = 1; i < 3; ++i) {
        const WaveInMessage m = queue.Wait();
        ASSERT_EQ(m.type, WIM_DATA);
        ASSERT_EQ(m.header, &headers[i]);
        EXPECT_EQ(0, memcmp(m.header->data, reinterpret_cast<const uint8_t*>(input_.data()) + recorded,
                            m.header->bytesRecorded));
        recorded += m.header->bytesRecorded;
        EXPECT_EQ(device.Unprepare(m.header), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(device.Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(queue.Wait().type, WIM_CLOSE);
    EXPECT_EQ(device.Start(), MMSYSERR_INVALHANDLE);
}

}  // namespace
