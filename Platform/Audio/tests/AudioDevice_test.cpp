/*
 * Tests the device and its buffers in two ways. Most tests take a buffer from an open output,
 * close that output and call MixInto by hand, so the bytes are exact and no device callback moves
 * the cursor. The last test leaves the output open, lets SDL's disk driver write the sound to a
 * file, and checks the samples found there.
 */
#include "AudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DiskAudio.h"
#include "SteadyTime.h"

namespace {

// A description that passes the size check; tests spoil one field at a time from here.
DSBUFFERDESC Desc(uint32_t bytes, const WAVEFORMATEX* format) {
    return DSBUFFERDESC{kBufferDescSize, 0, bytes, 0, format};
}

class AudioDeviceTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use device_ without
    // checking it.
    void SetUp() override {
        device_ = AudioDevice::Create();
        ASSERT_NE(device_, nullptr);
        ASSERT_EQ(device_->OpenOutput(format_), 1);
    }

    // A buffer on a device whose output is closed again: nothing plays it
    // but the test, which mixes by hand.
    std::unique_ptr<StreamBuffer> QuietBuffer(uint32_t bytes) {
        DSBUFFERDESC desc = Desc(bytes, &format_);
        auto buffer = device_->CreateStreamBuffer(desc);
        // The buffer shares ownership of the mixer, so it stays usable after the close. A second
        // call in the same test would find no open output and return null.
        device_->CloseOutput();
        return buffer;
    }

    // Writes value into every byte of [offset, offset + bytes).
    static void Fill(StreamBuffer& buffer, uint32_t offset, uint32_t bytes, uint8_t value) {
        void* p1;
        void* p2;
        uint32_t n1;
        uint32_t n2;
        // ASSERT_EQ returns from this helper only; the calling test carries on, marked as failed.
        ASSERT_EQ(buffer.Lock(offset, bytes, &p1, &n1, &p2, &n2), 1);
        std::memset(p1, value, n1);
        if (p2 != nullptr) {
            std::memset(p2, value, n2);
        }
        ASSERT_EQ(buffer.Unlock(p1, n1, p2, n2), 1);
    }

    static std::vector<uint8_t> Mix(StreamBuffer& buffer, uint32_t bytes) {
        // Zero bytes are silence for the 16-bit format, so what comes out is the buffer's own
        // samples, with 0 where nothing was played.
        std::vector<uint8_t> out(bytes, 0);
        buffer.MixInto(out.data(), bytes);
        return out;
    }

    // Declared before device_: its constructor sets SDL's environment variables before the audio
    // subsystem starts, and its folder is removed only after the device is destroyed.
    DiskAudio disk_;
    // One channel of 16 bits makes a block of 2 bytes, and 16000 blocks a second make 32000 bytes
    // a second.
    WAVEFORMATEX format_ = Pcm(1, 16000, 16);
    std::unique_ptr<AudioDevice> device_;
};

TEST_F(AudioDeviceTest, LockSplitsAWrappingRegionInTwoAndRefusesBadRegions) {
    auto buffer = QuietBuffer(100);
    ASSERT_NE(buffer, nullptr);
    // first and second are the expected part sizes. {99, 100} is the extreme wrap: 1 byte up to
    // the end, then 99 from the start. The refused rows are an offset equal to the size, no bytes,
    // and one byte more than the buffer holds.
    struct Case {
        uint32_t offset, bytes;
        int32_t result;
        uint32_t first, second;
    } cases[] = {
        {0, 100, 1, 100, 0},  {30, 40, 1, 40, 0}, {80, 40, 1, 20, 20}, {99, 100, 1, 1, 99},
        {100, 1, 0, 0, 0},    {0, 0, 0, 0, 0},    {0, 101, 0, 0, 0},
    };
    for (const Case& c : cases) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0;
        uint32_t n2 = 0;
        ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2), c.result) << c.offset;
        if (c.result == 0) {
            continue;
        }
        EXPECT_EQ(n1, c.first);
        EXPECT_EQ(n2, c.second);
        EXPECT_EQ(p2 == nullptr, c.second == 0);
        void* q1;
        void* q2;
        uint32_t m1;
        uint32_t m2;
        EXPECT_EQ(buffer->Lock(0, 1, &q1, &m1, &q2, &m2), 0) << "a second lock";
        // A refused Unlock must leave the region locked, which the correct call on the next line
        // proves.
        EXPECT_EQ(buffer->Unlock(p2, n2, p1, n1), 0) << "parts swapped";
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), 1);
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), 0) << "nothing locked any more";
    }
}

TEST_F(AudioDeviceTest, PlaysLoopingFromTheCursorAndNeverIntoALockedRegion) {
    auto buffer = QuietBuffer(8);
    ASSERT_NE(buffer, nullptr);
    // Lock takes any byte range, so single bytes can be written although a sample has two. Each
    // byte ends up holding its index plus 1, which shows in the output where it was read from.
    for (uint8_t i = 0; i < 8; ++i) {
        Fill(*buffer, i, 1, static_cast<uint8_t>(i + 1));
    }
    EXPECT_EQ(Mix(*buffer, 4), std::vector<uint8_t>(4, 0)) << "stopped: silence";

    ASSERT_EQ(buffer->SetCurrentPosition(6), 1);
    buffer->Play();
    EXPECT_EQ(Mix(*buffer, 4), (std::vector<uint8_t>{7, 8, 1, 2})) << "wraps round";
    buffer->Stop();
    uint32_t play = 99;
    uint32_t write = 99;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), 1);
    EXPECT_EQ(play, 2u) << "stop keeps the position";
    EXPECT_EQ(write, 2u);

    buffer->Play();
    void* p1;
    void* p2;
    uint32_t n1;
    uint32_t n2;
    // The cursor stands at 2 and the lock begins at 6, so (6 + 8 - 2) % 8 = 4 bytes remain
    // playable; the other 4 of the 8 asked for stay silent.
    ASSERT_EQ(buffer->Lock(6, 2, &p1, &n1, &p2, &n2), 1);
    EXPECT_EQ(Mix(*buffer, 8), (std::vector<uint8_t>{3, 4, 5, 6, 0, 0, 0, 0}))
        << "stops short of the lock";
    EXPECT_EQ(Mix(*buffer, 2), (std::vector<uint8_t>{0, 0})) << "waits there";
    EXPECT_EQ(buffer->SetCurrentPosition(7), 0) << "no cursor inside a locked region";
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), 1);
    // The cursor waited at 6 during the lock, so nothing was skipped: play resumes with 7 and 8
    // and wraps.
    EXPECT_EQ(Mix(*buffer, 4), (std::vector<uint8_t>{7, 8, 1, 2}));
    EXPECT_EQ(buffer->SetCurrentPosition(8), 0);
}

TEST_F(AudioDeviceTest, MixesSixteenBitSamplesWithSaturation) {
    auto buffer = QuietBuffer(6);
    ASSERT_NE(buffer, nullptr);
    const int16_t in[3] = {1000, 30000, -30000};
    void* p1;
    void* p2;
    uint32_t n1;
    uint32_t n2;
    ASSERT_EQ(buffer->Lock(0, 6, &p1, &n1, &p2, &n2), 1);
    std::memcpy(p1, in, 6);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), 1);
    buffer->Play();
    // The output already holds sound, as if another buffer had been mixed first. The sums are 0,
    // 40000 and -40000; the last two are clamped to the 16-bit limits.
    int16_t out[3] = {-1000, 10000, -10000};
    buffer->MixInto(reinterpret_cast<uint8_t*>(out), 6);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], -32768);
}

TEST_F(AudioDeviceTest, RefusesBuffersThatDoNotFitTheOutput) {
    WAVEFORMATEX stereo = Pcm(2, 16000, 16);
    WAVEFORMATEX faster = Pcm(1, 22050, 16);
    DSBUFFERDESC wrongSize = Desc(64, &format_);
    wrongSize.dwSize = 24;
    EXPECT_EQ(device_->CreateStreamBuffer(Desc(64, &stereo)), nullptr);
    EXPECT_EQ(device_->CreateStreamBuffer(Desc(64, &faster)), nullptr);
    EXPECT_EQ(device_->CreateStreamBuffer(Desc(0, &format_)), nullptr);
    // 63 is not a multiple of the 2-byte block.
    EXPECT_EQ(device_->CreateStreamBuffer(Desc(63, &format_)), nullptr) << "half a sample";
    EXPECT_EQ(device_->CreateStreamBuffer(Desc(64, nullptr)), nullptr);
    EXPECT_EQ(device_->CreateStreamBuffer(wrongSize), nullptr);
    EXPECT_NE(device_->CreateStreamBuffer(Desc(64, &format_)), nullptr);

    EXPECT_EQ(device_->OpenOutput(format_), 0) << "open already";
    device_->CloseOutput();
    EXPECT_EQ(device_->CreateStreamBuffer(Desc(64, &format_)), nullptr) << "no output";
    // One fault each: 24 bits, no channels, and a rate of 0. The output is closed by now, so these
    // are not refused merely for being open already.
    for (WAVEFORMATEX bad : {Pcm(1, 16000, 24), Pcm(0, 16000, 16), Pcm(1, 0, 16)}) {
        EXPECT_EQ(device_->OpenOutput(bad), 0);
    }
    WAVEFORMATEX notPcm = format_;
    notPcm.wFormatTag = 3;
    EXPECT_EQ(device_->OpenOutput(notPcm), 0);
    EXPECT_EQ(device_->SetCooperativeLevel(nullptr), 0);
}

TEST_F(AudioDeviceTest, OutputHoldsSilenceThenTheLoopingBufferInOrder) {
    // 3200 bytes at 32000 bytes a second.
    constexpr uint32_t kBytes = 3200;  // 100 ms
    auto buffer = device_->CreateStreamBuffer(Desc(kBytes, &format_));
    ASSERT_NE(buffer, nullptr);
    void* p1;
    void* p2;
    uint32_t n1;
    uint32_t n2;
    ASSERT_EQ(buffer->Lock(0, kBytes, &p1, &n1, &p2, &n2), 1);
    auto* samples = static_cast<int16_t*>(p1);
    for (uint32_t i = 0; i < kBytes / 2; ++i) {
        // Runs from 1 to 1600, so a 0 in the file can only be silence and each value tells its
        // place in the buffer.
        samples[i] = static_cast<int16_t>(i + 1);  // never 0
    }
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), 1);
    ASSERT_TRUE(disk_.WaitForMore(1024));  // silence before Play
    buffer->Play();
    ASSERT_TRUE(disk_.WaitForMore(3 * kBytes));  // the buffer thrice
    // The destructor takes the buffer off the mixer's list while callbacks are still running.
    buffer.reset();  // released while it plays
    ASSERT_TRUE(disk_.WaitForMore(1024));  // silence after
    device_->CloseOutput();

    std::vector<uint8_t> raw = disk_.Output();
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    auto first = std::find_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, out.end());
    ASSERT_NE(first, out.begin()) << "silence before Play";
    size_t start = static_cast<size_t>(first - out.begin());
    size_t end = start;
    while (end < out.size() && out[end] != 0) {
        // The expected value restarts every 1600 samples: the sample at distance 1599 is 1600, and
        // the one at 1600 is 1 again.
        EXPECT_EQ(out[end], static_cast<int16_t>((end - start) % (kBytes / 2) + 1)) << end;
        ++end;
    }
    // end - start counts samples, not bytes: more than 3200 samples is more than two turns of the
    // 1600-sample buffer.
    EXPECT_GT(end - start, kBytes) << "looped at least once";
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(end), out.end(),
                            [](int16_t s) { return s == 0; }))
        << "silence after the release";
}

}  // namespace
