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

double RmsOf(const std::vector<int16_t>& samples) {
    double sum = 0.0;
    for (int16_t s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// How far below `reference` the difference of `heard` from it lies, in dB.
double SignalToDifferenceDb(const std::vector<int16_t>& reference,
                            const std::vector<int16_t>& heard) {
    double signal = 0.0;
    double difference = 0.0;
    for (size_t i = 0; i < std::min(reference.size(), heard.size()); ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        const double d = static_cast<double>(heard[i]) - reference[i];
        difference += d * d;
    }
    return 10.0 * std::log10(signal / std::max(difference, 1e-9));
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

    // At another rate every loop is converted afresh, as sox converts it.
    const std::string other = Work("other.wav");
    ASSERT_EQ(std::system(("sox -D '" + clip + "' -r 22050 '" + other + "' rate").c_str()), 0);
    MediaQueue resampled;
    ASSERT_EQ(resampled.AddSoundClip(other.c_str(), 70, 0, 2000), 1);
    EXPECT_GE(SignalToDifferenceDb(Samples(RunCommand("sox -D '" + other +
                                                      "' -r 16000 -t raw - rate repeat 1")),
                                   Samples(ReadSteps(resampled, 0, 2000))),
              50.0);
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

// The rate, the channels and the sample width say how a clip sounds; a byte
// rate or block alignment that disagrees with them is not the clip's fault.
TEST_F(MediaQueueTest, AClipWhoseByteRateOrBlockAlignIsOffPlaysAsItsFormatSays) {
    const Bytes data = SampleBytes(Ramp(16000, 100));
    const struct {
        const char* name;
        WaveSpec spec;
    } cases[] = {
        {"byte rate 32,001", {.bytesPerSecond = 32001}},
        {"byte rate 31,999", {.bytesPerSecond = 31999}},
        {"byte rate 0", {.bytesPerSecond = 0}},
        {"block align 3", {.blockAlign = 3}},
        {"block align 0", {.blockAlign = 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WaveFile("off.wav", MakeWave(c.spec, data));
        MediaQueue queue;
        ASSERT_EQ(queue.AddSoundClip(path.c_str(), 50, 0, 2000), 1);
        EXPECT_EQ(ReadAt(queue, 0).data, SampleBytes(Ramp(640, 100)));
        MediaQueue late;
        ASSERT_EQ(late.AddSoundClip(path.c_str(), 50, 0, 2000), 1);
        EXPECT_EQ(ReadAt(late, 1300).data, SampleBytes(Ramp(640, 100 + 300 * 16)))
            << "entered at its phase";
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
// as sox's own rate conversion hears them at 16 kHz mono: every 40 ms step
// full, the whole second in 16,000 samples, the difference 50 dB or more
// below the sound. Entered late, a clip continues as it would have played
// from its start.
TEST_F(MediaQueueTest, ClipsAtOtherRatesSoundAsSoxResamplesThem) {
    if (!HaveSox()) {
        GTEST_SKIP() << "sox is not installed";
    }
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
        ASSERT_EQ(std::system(("sox -D -n " + std::string(c.format) + " '" + path +
                               "' synth 1 sine 300-2500 vol 0.5").c_str()),
                  0);
        const std::string convert = " -r 16000 -c 1 -b 16 -e signed-integer -t raw - rate";
        const std::vector<int16_t> expected =
            Samples(RunCommand("sox -D '" + path + "'" + convert));
        ASSERT_EQ(expected.size(), 16000u);
        MediaQueue queue;
        ASSERT_EQ(queue.AddSoundClip(path.c_str(), 50, 0, 2000), 1);
        const std::vector<int16_t> heard = Samples(ReadSteps(queue, 0, 1000));
        ASSERT_EQ(heard.size(), 16000u);
        EXPECT_GE(SignalToDifferenceDb(expected, heard), 50.0);

        MediaQueue late;
        ASSERT_EQ(late.AddSoundClip(path.c_str(), 50, 0, 2000), 1);
        const std::vector<int16_t> entered = Samples(ReadSteps(late, 1300, 1500));
        const std::vector<int16_t> fromStart(heard.begin() + 4800, heard.begin() + 8000);
        EXPECT_GE(SignalToDifferenceDb(fromStart, entered), 50.0);
    }
}

// Tones above the speech's 8 kHz cannot be heard at 16 kHz: they are
// filtered out, not folded down to lower tones.
TEST_F(MediaQueueTest, TonesAboveEightKilohertzAreFilteredOut) {
    if (!HaveSox()) {
        GTEST_SKIP() << "sox is not installed";
    }
    struct Case {
        const char* format;
        int tone;
    };
    const Case cases[] = {
        {"-r 44100 -c 1", 11000},
        {"-r 22050 -c 1", 10000},
        {"-r 48000 -c 2", 8500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + ", " + std::to_string(c.tone) + " Hz");
        const std::string path = Work("tone.wav");
        ASSERT_EQ(std::system(("sox -D -n " + std::string(c.format) + " -b 16 '" + path +
                               "' synth 1 sine " + std::to_string(c.tone) + " vol 0.5").c_str()),
                  0);
        const std::vector<int16_t> clip = Samples(RunCommand("sox '" + path + "' -t raw -"));
        MediaQueue queue;
        ASSERT_EQ(queue.AddSoundClip(path.c_str(), 50, 0, 1000), 1);
        const std::vector<int16_t> heard = Samples(ReadSteps(queue, 0, 1000));
        ASSERT_EQ(heard.size(), 16000u);
        // Away from the tone's abrupt start and end.
        const double level = RmsOf(std::vector<int16_t>(clip.begin() + clip.size() / 10,
                                                        clip.end() - clip.size() / 10));
        const double left = RmsOf(std::vector<int16_t>(heard.begin() + 1600, heard.end() - 1600));
        EXPECT_LE(20.0 * std::log10(std::max(left, 1e-9) / level), -60.0);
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
