#include "MediaQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ShowTestSupport.h"
#include "SoxSupport.h"
#include "WaveBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Piece {
    int32_t result;
    Bytes data;
    int32_t volume;
};

// Sets the queue's clock to `clock` and reads `ms` of due sound.
Piece ReadAt(MediaQueue& queue, int32_t clock, int32_t ms = 40) {
    queue.AdvanceClock(clock - queue.GetClock());
    std::unique_ptr<int16_t[]> buffer;
    uint32_t size = 1;
    Piece piece{};
    piece.result = queue.ReadDueSound(ms, buffer, size, piece.volume);
    if (!buffer) {
        EXPECT_EQ(size, 0u);
    } else {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer.get());
        piece.data.assign(bytes, bytes + size);
    }
    MediaQueue::FreeSoundBuffer(buffer);
    return piece;
}

// The pieces read in 40 ms steps with the clock at each step's start.
Bytes ReadSteps(MediaQueue& queue, int32_t from, int32_t to) {
    Bytes all;
    for (int32_t clock = from; clock < to; clock += 40) {
        Piece piece = ReadAt(queue, clock);
        EXPECT_EQ(piece.result, 1) << "clock " << clock;
        EXPECT_EQ(piece.data.size(), 1280u) << "clock " << clock;
        all.insert(all.end(), piece.data.begin(), piece.data.end());
    }
    return all;
}

std::vector<int16_t> Ramp(int count, int first) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(static_cast<int16_t>(first + i));
    }
    return samples;
}

class MediaQueueTest : public TempFolderTest {
protected:
    std::string WaveFile(const std::string& name, const Bytes& bytes) {
        std::string path = Work(name);
        WriteBytes(path, bytes);
        return path;
    }

    // 16 kHz mono 16-bit samples first, first + 1, ...
    std::string RampClip(const std::string& name, int count, int first) {
        return WaveFile(name, MakeWave({}, SampleBytes(Ramp(count, first))));
    }

    // A 1000 ms sweep made by sox; empty without sox.
    std::string SoxClip() {
        if (!HaveSox()) {
            return "";
        }
        std::string path = Work("sweep.wav");
        std::string command = "sox -n -r 16000 -c 1 -b 16 -e signed-integer '" + path +
                              "' synth 1 sine 300-900 >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? path : "";
    }
};

}  // namespace

TEST(MediaQueuePictures, DuePicturesOneACallNeverTheLastOneAgain) {
    MediaQueue queue;
    ASSERT_EQ(queue.AddImage("a.jpg", 0), 1);
    ASSERT_EQ(queue.AddImage("b.jpg", 0), 1);
    ASSERT_EQ(queue.AddImage("B.JPG", 10), 1);
    char path[kMaxPath] = "";
    EXPECT_EQ(queue.PopDueImage(path), 1);
    EXPECT_STREQ(path, "a.jpg");
    EXPECT_EQ(queue.PopDueImage(path), 1);
    EXPECT_STREQ(path, "b.jpg");
    EXPECT_EQ(queue.PopDueImage(path), 0);  // B.JPG is not due
    queue.AdvanceClock(10);
    EXPECT_EQ(queue.PopDueImage(path), 0);  // taken, but the same as b.jpg
    EXPECT_STREQ(path, "b.jpg");
    ASSERT_EQ(queue.AddImage("c.jpg", 10), 1);  // B.JPG is gone: c.jpg is next
    EXPECT_EQ(queue.PopDueImage(path), 1);
    EXPECT_STREQ(path, "c.jpg");

    // A picture not yet due holds back the due ones behind it.
    ASSERT_EQ(queue.AddImage("late.jpg", 100), 1);
    ASSERT_EQ(queue.AddImage("early.jpg", 0), 1);
    EXPECT_EQ(queue.PopDueImage(path), 0);
    queue.AdvanceClock(90);
    EXPECT_EQ(queue.PopDueImage(path), 1);
    EXPECT_STREQ(path, "late.jpg");
    EXPECT_EQ(queue.PopDueImage(path), 1);
    EXPECT_STREQ(path, "early.jpg");

    // After Reset nothing has been handed out: an empty path equals that.
    queue.Reset();
    EXPECT_EQ(queue.GetClock(), 0);
    ASSERT_EQ(queue.AddImage("", 0), 1);
    ASSERT_EQ(queue.AddImage("early.jpg", 0), 1);
    EXPECT_EQ(queue.PopDueImage(path), 0);
    EXPECT_EQ(queue.PopDueImage(path), 1);
}

TEST(MediaQueuePaths, PathsMustFitTheirRecord) {
    MediaQueue queue;
    const std::string longest(kMaxPath - 1, 'p');
    EXPECT_EQ(queue.AddImage(longest.c_str(), 0), 1);
    EXPECT_EQ(queue.AddImage((longest + "p").c_str(), 0), 0);
    EXPECT_EQ(queue.AddImage(nullptr, 0), 0);
    EXPECT_EQ(queue.AddSoundClip(longest.c_str(), 50, 0, 10), 1);
    EXPECT_EQ(queue.AddSoundClip((longest + "p").c_str(), 50, 0, 10), 0);
    char path[kMaxPath];
    ASSERT_EQ(queue.PopDueImage(path), 1);
    EXPECT_EQ(path, longest);
    EXPECT_EQ(queue.PopDueImage(path), 0);
}

TEST_F(MediaQueueTest, AShortClipLoopsThroughItsSpanAsSoxRepeatsIt) {
    std::string clip = SoxClip();
    if (clip.empty()) {
        GTEST_SKIP() << "sox is not installed";
    }
    MediaQueue queue;
    ASSERT_EQ(queue.AddSoundClip(clip.c_str(), 70, 0, 2500), 1);
    Bytes pieces = ReadSteps(queue, 0, 2560);  // the read at 2520 is the last
    EXPECT_EQ(pieces, RunCommand("sox '" + clip + "' -t raw - repeat 2 trim 0 2.56"));
    Piece after = ReadAt(queue, 2560);
    EXPECT_EQ(after.result, 1);
    EXPECT_TRUE(after.data.empty());

    // Entered late, the clip starts at the phase its start time gives.
    MediaQueue late;
    ASSERT_EQ(late.AddSoundClip(clip.c_str(), 80, 0, 2500), 1);
    EXPECT_EQ(ReadAt(late, 1300, 0).volume, 80);  // opens the clip, reads nothing
    EXPECT_EQ(ReadSteps(late, 1300, 1700), RunCommand("sox '" + clip + "' -t raw - trim 0.3 0.4"));
}

TEST_F(MediaQueueTest, UnplayableClipsMakeWayForTheNextOne) {
    const std::string good = RampClip("good.wav", 16000, 100);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing", Work("missing.wav")},
        {"not PCM", WaveFile("float.wav", MakeWave({.formatTag = 3}, Bytes(64, 1)))},
        {"no data chunk", WaveFile("nodata.wav", MakeWave({.withData = false}, {}))},
        {"zero byte rate", WaveFile("zero.wav", MakeWave({.bytesPerSecond = 0}, Bytes(64, 1)))},
        {"empty data", WaveFile("empty.wav", MakeWave({}, {}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaQueue queue;
        ASSERT_EQ(queue.AddSoundClip(c.path.c_str(), 10, 0, 1000), 1);
        ASSERT_EQ(queue.AddSoundClip(good.c_str(), 60, 0, 1000), 1);
        Piece broken = ReadAt(queue, 0);
        EXPECT_EQ(broken.result, 1);
        EXPECT_TRUE(broken.data.empty());
        Piece next = ReadAt(queue, 0);
        EXPECT_EQ(next.result, 1);
        EXPECT_EQ(next.volume, 60);
        EXPECT_EQ(next.data, SampleBytes(Ramp(640, 100)));
    }
}

TEST_F(MediaQueueTest, ClipsAreEnteredAndReadInWholeBlocks) {
    // 11,025 frames a second of two 16-bit channels: 44.1 bytes a ms, so a
    // 10 ms skip or step would end inside a frame.
    Bytes frames;
    for (int i = 0; i < 1000; ++i) {
        PutLe(frames, static_cast<uint16_t>(i), 2);
        PutLe(frames, static_cast<uint16_t>(-i), 2);
    }
    const std::string stereo =
        WaveFile("stereo.wav", MakeWave({.channels = 2, .rate = 11025}, frames));
    MediaQueue queue;
    ASSERT_EQ(queue.AddSoundClip(stereo.c_str(), 50, 0, 1000), 1);
    Piece first = ReadAt(queue, 10, 10);
    ASSERT_EQ(first.data.size(), 440u);  // 110 frames
    EXPECT_EQ(first.data, Bytes(frames.begin() + 440, frames.begin() + 880));
    Piece second = ReadAt(queue, 20, 10);
    EXPECT_EQ(second.data, Bytes(frames.begin() + 880, frames.begin() + 1320));

    // A clip under 1 ms has no phase: it is entered at its start.
    const std::string tiny = RampClip("tiny.wav", 10, 7);
    queue.Reset();
    ASSERT_EQ(queue.AddSoundClip(tiny.c_str(), 50, 0, 1000), 1);
    EXPECT_EQ(ReadAt(queue, 500).data, SampleBytes(Ramp(10, 7)));
    EXPECT_EQ(ReadAt(queue, 540).data, SampleBytes(Ramp(10, 7)));
}

TEST_F(MediaQueueTest, ClearingTheQueuesClosesTheOpenClip) {
    const std::string first = RampClip("first.wav", 16000, 0);
    const std::string second = RampClip("second.wav", 16000, 20000);
    MediaQueue queue;
    ASSERT_EQ(queue.AddSoundClip(first.c_str(), 50, 0, 1000), 1);
    EXPECT_EQ(ReadAt(queue, 0).data, SampleBytes(Ramp(640, 0)));
    queue.ClearQueues();
    EXPECT_TRUE(ReadAt(queue, 40).data.empty());
    ASSERT_EQ(queue.AddSoundClip(second.c_str(), 50, 40, 1000), 1);
    EXPECT_EQ(ReadAt(queue, 40).data, SampleBytes(Ramp(640, 20000)));
}

TEST_F(MediaQueueTest, AClipEndingPastTheLargestTimeIsHeldThere) {
    const std::string clip = RampClip("clip.wav", 16000, 0);
    const int32_t late = std::numeric_limits<int32_t>::max() - 100;
    MediaQueue queue;
    ASSERT_EQ(queue.AddSoundClip(clip.c_str(), 50, late, 1000), 1);
    EXPECT_TRUE(ReadAt(queue, late - 1).data.empty());  // not yet due
    EXPECT_EQ(ReadAt(queue, late).data.size(), 1280u);
    EXPECT_EQ(ReadAt(queue, late + 40).data.size(), 1280u);  // still queued
}
