#include "MediaQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

std::vector<int16_t> Samples(const Bytes& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    return samples;
}

// The largest normalised correlation of `a` with `b` shifted by up to `lag`
// samples either way: 1 for the same sound, near 0 for unrelated ones.
double BestCorrelation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int lag) {
    double best = -1.0;
    for (int shift = -lag; shift <= lag; ++shift) {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = static_cast<size_t>(lag); i + static_cast<size_t>(lag) < n; ++i) {
            const double x = a[i];
            const double y = b[static_cast<size_t>(static_cast<ptrdiff_t>(i) + shift)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        if (aa > 0.0 && bb > 0.0) {
            best = std::max(best, ab / std::sqrt(aa * bb));
        }
    }
    return best;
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
    Bytes pieces = ReadSteps(queue, 0, 2480);
    Piece last = ReadAt(queue, 2480);  // cut at the span's end
    EXPECT_EQ(last.data.size(), 640u);
    pieces.insert(pieces.end(), last.data.begin(), last.data.end());
    EXPECT_EQ(pieces, RunCommand("sox '" + clip + "' -t raw - repeat 2 trim 0 2.5"));
    Piece after = ReadAt(queue, 2520);
    EXPECT_EQ(after.result, 1);
    EXPECT_TRUE(after.data.empty());

    // Entered late, the clip starts at the phase its start time gives.
    MediaQueue late;
    ASSERT_EQ(late.AddSoundClip(clip.c_str(), 80, 0, 2500), 1);
    EXPECT_EQ(ReadAt(late, 1300, 0).volume, 80);  // opens the clip, reads nothing
    EXPECT_EQ(ReadSteps(late, 1300, 1700), RunCommand("sox '" + clip + "' -t raw - trim 0.3 0.4"));
}

// A clip sounds only within its span: one whose end has passed is dropped
// unheard, however many of them a late clock finds, and one due only while
// an earlier clip sounds is never heard after its span.
TEST_F(MediaQueueTest, AClipIsHeardOnlyWithinItsSpan) {
    const std::string a = RampClip("a.wav", 16000, 1);
    const std::string b = RampClip("b.wav", 16000, 20001);
    const std::string c = RampClip("c.wav", 16000, -30000);

    // Clips that ended before a play range starts give it nothing; the one
    // due then is heard at once.
    MediaQueue late;
    ASSERT_EQ(late.AddSoundClip(a.c_str(), 10, 0, 500), 1);
    ASSERT_EQ(late.AddSoundClip(b.c_str(), 20, 0, 300), 1);
    ASSERT_EQ(late.AddSoundClip(a.c_str(), 30, 200, 800), 1);
    ASSERT_EQ(late.AddSoundClip(c.c_str(), 40, 1000, 1000), 1);
    Piece first = ReadAt(late, 1000);
    EXPECT_EQ(first.volume, 40);
    EXPECT_EQ(first.data, SampleBytes(Ramp(640, -30000)));

    // b inside a: a is the first due clip, so b is not heard in its span,
    // and after a's span neither is.
    MediaQueue nested;
    ASSERT_EQ(nested.AddSoundClip(a.c_str(), 50, 0, 410), 1);
    ASSERT_EQ(nested.AddSoundClip(b.c_str(), 60, 120, 180), 1);
    Bytes heard;
    for (int32_t clock = 0; clock < 800; clock += 40) {
        Piece piece = ReadAt(nested, clock);
        EXPECT_EQ(piece.result, 1);
        EXPECT_EQ(piece.volume, piece.data.empty() ? 0 : 50) << "clock " << clock;
        heard.insert(heard.end(), piece.data.begin(), piece.data.end());
    }
    EXPECT_EQ(heard, SampleBytes(Ramp(410 * 16, 1))) << "a alone, up to its end";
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

// Clips of other widths and channel counts become the speech's 16-bit mono
// samples: unsigned 8-bit centred on 0x80, the top 16 bits of wider samples,
// channels averaged.
TEST_F(MediaQueueTest, ClipsOfOtherWidthsAndChannelsBecomeSixteenBitMono) {
    struct Case {
        const char* name;
        WaveSpec spec;
        Bytes data;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {"8-bit", {.bits = 8}, {0x80, 0x81, 0x7F, 0xFF, 0x00}, {0, 256, -256, 32512, -32768}},
        {"24-bit", {.bits = 24}, {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF}, {0x1234, -1}},
        {"32-bit", {.bits = 32}, {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80}, {0x1234, -32768}},
        {"stereo", {.channels = 2}, SampleBytes({1000, 3000, -1000, -3001}), {2000, -2000}},
        {"four channels of 8 bits", {.channels = 4, .bits = 8}, {0x90, 0x90, 0x70, 0x70}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WaveFile("clip.wav", MakeWave(c.spec, c.data));
        MediaQueue queue;
        ASSERT_EQ(queue.AddSoundClip(path.c_str(), 50, 0, 1000), 1);
        EXPECT_EQ(ReadAt(queue, 0).data, SampleBytes(c.expected));
    }
}

// Clips at other rates and in other layouts, as sox writes them, are heard
// as sox hears them at 16 kHz mono: every 40 ms step full, the whole second
// in 16,000 samples, the same sound within a sample's lag. Entered late, a
// clip continues as it would have played from its start.
TEST_F(MediaQueueTest, ClipsAtOtherRatesSoundAsSoxResamplesThem) {
    if (!HaveSox()) {
        GTEST_SKIP() << "sox is not installed";
    }
    const std::string synth = " synth 1 sine 150-3000 vol 0.5";
    const std::string reference = Work("reference.wav");
    ASSERT_EQ(std::system(("sox -D -n -r 16000 -c 1 -b 16 '" + reference + "'" + synth).c_str()), 0);
    const std::vector<int16_t> expected = Samples(RunCommand("sox '" + reference + "' -t raw -"));
    ASSERT_EQ(expected.size(), 16000u);
    struct Case {
        const char* name;
        const char* format;
    };
    const Case cases[] = {
        {"44.1 kHz stereo", "-r 44100 -c 2 -b 16"},
        {"48 kHz stereo of 32 bits", "-r 48000 -c 2 -b 32"},
        {"22,050 Hz of 24 bits", "-r 22050 -c 1 -b 24"},
        {"11,025 Hz of 8 bits", "-r 11025 -c 1 -b 8 -e unsigned-integer"},
        {"8 kHz", "-r 8000 -c 1 -b 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Work("clip.wav");
        ASSERT_EQ(std::system(("sox -D -n " + std::string(c.format) + " '" + path + "'" + synth).c_str()), 0);
        MediaQueue queue;
        ASSERT_EQ(queue.AddSoundClip(path.c_str(), 50, 0, 2000), 1);
        const std::vector<int16_t> heard = Samples(ReadSteps(queue, 0, 1000));
        ASSERT_EQ(heard.size(), 16000u);
        EXPECT_GT(BestCorrelation(heard, expected, 2), 0.98);

        MediaQueue late;
        ASSERT_EQ(late.AddSoundClip(path.c_str(), 50, 0, 2000), 1);
        const std::vector<int16_t> entered = Samples(ReadSteps(late, 1300, 1500));
        EXPECT_GT(BestCorrelation(entered, std::vector<int16_t>(heard.begin() + 4800, heard.begin() + 8000), 1),
                  0.999);
    }
}

// A clip under 1 ms has no phase: it is entered at its start.
TEST_F(MediaQueueTest, AClipUnderAMillisecondIsEnteredAtItsStart) {
    const std::string tiny = RampClip("tiny.wav", 10, 7);
    MediaQueue queue;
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
