/*
 * Tests a speech front end from configuration and wave file to feature vectors, along with the
 * endpoint detector, queue and buffer table it comes with. The larger tests write a configuration
 * and a synthetic wave, let Feature read both, and pull frames with GetFeatureVector until it
 * stops returning 0. The first successful start costs one call that returns -1, which the loops
 * and counts allow for. Delta values are recomputed here from the delivered MFCC values rather
 * than compared with stored numbers. The smaller tests drive one helper class each, with values
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "Feature.h"
#include "Resource.h"
#include "ScratchDir.h"
#include "WaveFile.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Builds a complete configuration from a list of feature names and a list of their dimensions,
// matched by position. SigProc and Pitch both hold WindowSize and WindowShift, which matters to
// callers that edit the text. Anything in extra lands in the Feature section unless it opens a
// section of its own.
std::string Config(const std::string& features, const std::string& dims,
                   const std::string& extra = "") {
    return "Resource WaveAudio\nSampleRate 16000\nBitsPerSample 16\n"
           "Resource SigProc\nWindowSize 400\nWindowShift 160\nNumMelFilter 24\nNumCpestrum 13\n"
           "Resource Pitch\nWindowSize 512\nWindowShift 160\nDownSampleOrder 1\n"
           "Resource Feature\nFeature " + features + "\nDimension " + dims +
           "\nDeltaShift 2\nNoiseComp NOTHING\n" + extra;
}

// A changing, speech-like signal: two tones under a slow swell, with noise.
std::vector<int16_t> Signal(int count) {
    std::vector<int16_t> s(count);
    // A fixed seed and a linear congruential step give the same noise on every run. The unsigned
    // arithmetic wraps at 2^32 by definition.
    uint32_t noise = 12345;
    for (int i = 0; i < count; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = i / 16000.0;
        // Ranges from 0.10 to 1.00 three times a second, so the signal never falls quite silent.
        const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * 3.0 * t);
        // The second tone rises: its phase grows with 900 t + 400 t^2, so its frequency is 900 +
        // 800 t, from 900 Hz at the start to 2500 Hz after two seconds.
        const double v = swell * (6000 * std::sin(2 * M_PI * 310 * t) +
                                  3000 * std::sin(2 * M_PI * (900 + 400 * t) * t)) +
                         int(noise >> 22) - 512;
        // The top 10 bits of the noise less 512 give -512 to 511. With both tones at their peak
        // the sum stays within about 9512 either way, so the cast cannot overflow.
        s[i] = static_cast<int16_t>(v);
    }
    return s;
}

// Writes mono 16-bit samples at 16000 Hz and returns the path. Write takes a length in bytes,
// hence two for each sample. The wave is closed before the path is returned, so the reader finds a
// finished file.
std::string MakeWave(const ScratchDir& dir, const std::vector<int16_t>& samples) {
    const std::string path = dir.File("speech.wav");
    WaveFile wave;
    EXPECT_EQ(wave.Create(path.c_str(), MakePcmFormat(1, 16, 16000)), 0);
    if (!samples.empty()) {
        EXPECT_EQ(wave.Write(samples.data(), static_cast<uint32_t>(samples.size() * 2)), 0);
    }
    EXPECT_EQ(wave.Close(), 0);
    return path;
}

// Bundles a scratch folder with a Feature set up from a configuration in it. The folder is a
// member, so it exists before the constructor's body writes to it and outlives the Feature that
// the destructor deletes.
struct FrontEnd {
    ScratchDir dir{true};
    Feature* feature = nullptr;
    explicit FrontEnd(const std::string& config) {
        // The second argument true gives the Feature a wave source, which LoadWaveFile needs;
        // NoWaveSource below passes false.
        feature = new Feature(new Resource(dir.Write("cfg", config).c_str()), true);
        // The recognizer's conditions: start at once, end only after a long pause.
        feature->SetStartCondition(0, 1.01f);
        feature->SetEndCondition(1000, 1.02f);
        feature->SetInitialFrames(50);
    }
    ~FrontEnd() { delete feature; }
};

TEST(FeatureTest, MfccWithDeltasDeliversEveryFrameAsRegressions) {
    FrontEnd f(Config("MFCC,DMFCC,DDMFCC", "12,12,12"));
    ASSERT_EQ(f.feature->InitResult(), 0);
    // Each vector holds MFCC at 0 to 11, DMFCC at 12 to 23 and DDMFCC at 24 to 35, the order of
    // the configuration.
    ASSERT_EQ(f.feature->TotalDimension(), 36);
    const int samples = 32000;
    ASSERT_EQ(f.feature->LoadWaveFile(MakeWave(f.dir, Signal(samples)).c_str()), 0);

    std::vector<std::vector<float>> frames;  // frame k at index k
    std::vector<float> v(36);
    int position = -1;
    // The first call finds the start at once and discards frame 0.
    EXPECT_EQ(f.feature->GetFeatureVector(0, v.data(), &position), -1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(f.feature->State(), Feature::kInSpeech);
    EXPECT_EQ(f.feature->GetFeatureVector(0, v.data(), &position), 0);
    // Positions count samples: one window shift of 160 for each frame.
    EXPECT_EQ(position, 160);
    std::vector<float> first(36);
    // Looking back two calls finds frame 0, delivered as speech.
    EXPECT_EQ(f.feature->GetFeatureVector(2, first.data(), &position), 0);
    EXPECT_EQ(position, 0);
    // Frame 0 was fetched after frame 1 but goes in first, so that the index equals the frame
    // number in the checks below.
    frames.push_back(first);
    frames.push_back(v);
    for (;;) {
        const int r = f.feature->GetFeatureVector(0, v.data(), &position);
        if (r != 0) break;
        // The size before the push is the number of the frame just delivered.
        EXPECT_EQ(position, int(frames.size()) * 160);
        frames.push_back(v);
    }
    // Whole windows only: (32000 - 400) / 160 + 1 frames.
    ASSERT_EQ(int(frames.size()), (samples - 400) / 160 + 1);
    EXPECT_EQ(position, (int(frames.size()) - 1) * 160);
    // Asking again after the end fails again and leaves the position on the last frame.
    EXPECT_EQ(f.feature->GetFeatureVector(0, v.data(), &position), -1);
    EXPECT_EQ(position, (int(frames.size()) - 1) * 160);

    // DMFCC of frame k: (2 (m[k+2] - m[k-2]) + (m[k+1] - m[k-1])) / 10, the
    // first and last frame repeated beyond the data.
    const int n = int(frames.size());
    // Clamping the index repeats the edge frames: for k = 0 both k - 1 and k - 2 become 0, which
    // leaves (2 (m[2] - m[0]) + (m[1] - m[0])) / 10.
    const auto mfcc = [&](int k, int i) { return frames[std::clamp(k, 0, n - 1)][i]; };
    // 0, 1, n - 2 and n - 1 reach beyond the data and rely on the repeated frames; 2 is the first
    // frame with all its neighbours.
    for (int k : {0, 1, 2, 50, 120, n - 2, n - 1}) {
        for (int i = 0; i < 12; ++i) {
            const double expected =
                (2.0 * (mfcc(k + 2, i) - mfcc(k - 2, i)) + (mfcc(k + 1, i) - mfcc(k - 1, i))) / 10.0;
            // The tolerance grows with the value, because the front end works in float and the
            // check in double.
            EXPECT_NEAR(frames[k][12 + i], expected, 1e-4 * (1 + std::fabs(expected)))
                << "frame " << k << " value " << i;
        }
    }
    // DDMFCC is the same regression over the DMFCC values (inside the data).
    const int k = 60;
    for (int i = 0; i < 12; ++i) {
        const auto d = [&](int j) { return frames[j][12 + i]; };
        const double expected = (2.0 * (d(k + 2) - d(k - 2)) + (d(k + 1) - d(k - 1))) / 10.0;
        EXPECT_NEAR(frames[k][24 + i], expected, 1e-4 * (1 + std::fabs(expected)));
    }
    // The frames differ: the values are real analyses, not one repeated vector.
    EXPECT_NE(frames[10][0], frames[40][0]);
}

TEST(FeatureTest, DeltaAloneCreatesItsMfccWithoutAQueue) {
    // The name is in lower case on purpose: feature names are matched without regard to case.
    FrontEnd f(Config("dmfcc", "1"));
    ASSERT_EQ(f.feature->InitResult(), 0);
    EXPECT_EQ(f.feature->TotalDimension(), 1);
    const FeaturePack& pack = f.feature->Pack();
    // A delta needs an MFCC to work on, so a second entry is added after the requested one. It
    // gets one dimension and does not count towards the total, which stays at 1.
    ASSERT_EQ(pack.Count(), 2);
    EXPECT_EQ(pack.Entry(0).type, FT_DMFCC);
    EXPECT_EQ(pack.Entry(1).type, FT_MFCC);
    EXPECT_EQ(pack.Entry(1).dimension, 1);
    ASSERT_EQ(f.feature->LoadWaveFile(MakeWave(f.dir, Signal(8000)).c_str()), 0);
    // The second element lies behind the only value to be delivered and shows any write beyond it.
    float v[2] = {0, 12345};
    int position = 0, delivered = 0;
    // Takes the call that finds the start and returns -1; the loop after it would otherwise stop
    // at once.
    f.feature->GetFeatureVector(0, v, &position);
    while (f.feature->GetFeatureVector(0, v, &position) == 0) ++delivered;
    // 48 frames give 46 deltas and the 4 flush passes 4 more; the first call
    // discarded one.
    EXPECT_EQ(delivered, 46 + 4 - 1);
    EXPECT_EQ(v[1], 12345);  // one value only
}

TEST(FeatureTest, WaveShorterThanAWindowGivesNoFrame) {
    FrontEnd f(Config("MFCC", "12"));
    ASSERT_EQ(f.feature->InitResult(), 0);
    // One sample less than the window of 400.
    ASSERT_EQ(f.feature->LoadWaveFile(MakeWave(f.dir, Signal(399)).c_str()), 0);
    std::vector<float> v(12);
    int position = -1;
    EXPECT_EQ(f.feature->GetFeatureVector(0, v.data(), &position), -1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(f.feature->State(), Feature::kEndOfData);
    // The end is lasting: further calls give the same answer. Position is preset to -1 each time
    // to show that every call writes it.
    for (int i = 0; i < 3; ++i) {
        position = -1;
        EXPECT_EQ(f.feature->GetFeatureVector(0, v.data(), &position), -1);
        EXPECT_EQ(position, 0);
    }
}

TEST(FeatureTest, NoWaveSource) {
    ScratchDir dir;
    // Without a wave source the initialisation still succeeds; the lack shows only when a vector
    // is requested.
    Feature feature(new Resource(dir.Write("cfg", Config("MFCC", "12")).c_str()), false);
    EXPECT_EQ(feature.InitResult(), 0);
    float v[12];
    int position = 0;
    CaptureStderr();
    EXPECT_EQ(feature.GetFeatureVector(0, v, &position), FEATURE_ERR_NO_SOURCE);
    EXPECT_EQ(GetCapturedStderr(), "Error [Feature::GetFeatureVector -2101] : fWaudio is NULL and No "
                                   "feature file is specified.\n");
    // Loading does not create the missing source.
    EXPECT_EQ(feature.LoadWaveFile("/nonexistent.wav"), -1);
}

// Changes the first match only and returns the edited copy. A pattern that is not found fails the
// test, since the case would otherwise no longer cover the setting it names.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

TEST(FeatureTest, SettingsOutOfRangeFailTheInitialisation) {
    // The valid starting point: 12 + 12 + 1 + 1 + 13 = 39 values. Most cases spoil one setting in
    // it, so the report can be traced to that setting.
    const std::string good = Config("MFCC,DMFCC,PITCH,STE,GAIN", "12,12,1,1,13");
    const std::string tag = "Error [Feature::InitFeatureEx -1] : ";
    // Keys found in both SigProc and Pitch are picked by the text that follows: WindowShift 160
    // before NumMel is the one of SigProc, before Down the one of Pitch. Some limits depend on
    // other settings. DMFCC may have no more values than the MFCC named beside it, 6 in one case,
    // and only 1 if none is named. A pitch window of 600 needs the next power of two, 1024, while
    // the 400 of SigProc needs 512.
    const struct {
        std::string config, report;
    } cases[] = {
        {Replaced(good, "SampleRate 16000", "Rate 16000"), "Error [Feature::InitFeature -1] : Resource [WaveAudio.SampleRate] is missing.\n"},
        {Replaced(good, "BitsPerSample 16", "Bits 16"), "Error [Feature::InitFeature -1] : Resource [WaveAudio.BitsPerSample] is missing.\n"},
        {Replaced(good, "SampleRate 16000", "SampleRate 0"), tag + "Resource [WaveAudio.SampleRate] must be above 0.\n"},
        {Replaced(good, "BitsPerSample 16", "BitsPerSample 12"), tag + "Resource [WaveAudio.BitsPerSample] must be 8 or 16.\n"},
        // Sizes have a floor and a ceiling: a shift of 2^30 overflowed the read position.
        {Replaced(good, "WindowSize 400", "WindowSize 0"), tag + "Resource [SigProc.WindowSize] must lie in 1 .. 1048576.\n"},
        {Replaced(good, "WindowSize 400", "WindowSize 1048577"), tag + "Resource [SigProc.WindowSize] must lie in 1 .. 1048576.\n"},
        {Replaced(good, "WindowShift 160\nNumMel", "WindowShift 0\nNumMel"), tag + "Resource [SigProc.WindowShift] must lie in 1 .. 1048576.\n"},
        {Replaced(Config("MFCC", "12"), "WindowShift 160\nNumMel", "WindowShift 1073741824\nNumMel"), tag + "Resource [SigProc.WindowShift] must lie in 1 .. 1048576.\n"},
        {Replaced(good, "NumMelFilter 24", "NumMelFilter 0"), tag + "Resource [SigProc.NumMelFilter] must lie in 1 .. 1024.\n"},
        {Replaced(good, "NumMelFilter 24", "NumMelFilter 1025"), tag + "Resource [SigProc.NumMelFilter] must lie in 1 .. 1024.\n"},
        {Replaced(good, "NumCpestrum 13", "NumCpestrum 31"), tag + "Resource [SigProc.NumCpestrum] must lie in 1 .. 30.\n"},
        {Replaced(good, "WindowShift 160\nDown", "WindowShift 0\nDown"), tag + "Resource [Pitch.WindowShift] must lie in 1 .. 1048576.\n"},
        {Replaced(good, "WindowShift 160\nDown", "WindowShift 2147483647\nDown"), tag + "Resource [Pitch.WindowShift] must lie in 1 .. 1048576.\n"},
        {Replaced(good, "WindowSize 512", "WindowSize 2000000"), tag + "Resource [Pitch.WindowSize] must lie in 1 .. 1048576.\n"},
        {Replaced(good, "DeltaShift 2", "DeltaShift 65"), tag + "Resource [Feature.DeltaShift] must lie in 1 .. 64.\n"},
        {Replaced(good, "WindowSize 512", "WindowSize 600"), tag + "Resource [Pitch.WindowSize] needs an FFT of 1024 points, larger than the 512 of [SigProc.WindowSize].\n"},
        {Config("MFCC", "13"), tag + "Resource [Feature.Dimension] gives MFCC 13 values; it takes 1 .. 12.\n"},
        {Config("GAIN", "14"), tag + "Resource [Feature.Dimension] gives GAIN 14 values; it takes 1 .. 13.\n"},
        {Config("MFCC,DMFCC", "6,7"), tag + "Resource [Feature.Dimension] gives DMFCC 7 values; it takes 1 .. 6.\n"},
        {Config("DMFCC", "12"), tag + "Resource [Feature.Dimension] gives DMFCC 12 values; it takes 1 .. 1.\n"},
        {Config("PITCH,MFCC", "2,12"), tag + "Resource [Feature.Dimension] gives PITCH 2 values; it takes 1 .. 1.\n"},
        {Config("MFCC,STE", "12,0"), tag + "Resource [Feature.Dimension] gives STE 0 values; it takes 1 .. 1.\n"},
        {Config("MFCC,DMFCC,mfcc", "6,6,12"), tag + "Resource [Feature.Feature] names MFCC twice.\n"},
        {Config("MFCC,DMFCC", "12"), "Error [Feature::GetFeatureAttr() -1] : Feature name and dimension not match.\n\n"},
        // A blank after the comma: " DMFCC" is no feature name.
        {Config("MFCC, DMFCC", "12,12"), "Error [Feature::CreateFeatureObjectAndDataType() -1] : Feature type [-1] is not supported.\n\n"},
        {Config("RASTA", "12"), "Error [Feature::CreateFeatureObjectAndDataType() -1] : Feature type [12] is not supported.\n\n"},
        {Replaced(good, "Resource Pitch\nWindowSize 512\nWindowShift 160", "Resource Pitch\nWindowSize 512\nWindowShift 80"),
         "Error [Feature::CreateFeatureObjectAndDataType() -1] : Inconsistency frame distance of pitch\n\n"},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, as all cases share the same checks.
        SCOPED_TRACE(c.report);
        ScratchDir dir;
        // Has to start before the construction, because the constructor itself reads the settings
        // and writes the report.
        CaptureStderr();
        Feature feature(new Resource(dir.Write("cfg", c.config).c_str()), false);
        // Compared whole, so a bad setting must give exactly one report and no further ones in its
        // wake.
        EXPECT_EQ(GetCapturedStderr(), c.report);
        EXPECT_NE(feature.InitResult(), 0);
    }
    ScratchDir dir;
    // The unspoiled configuration must pass, or the failures above would prove nothing.
    Feature feature(new Resource(dir.Write("cfg", good).c_str()), false);
    EXPECT_EQ(feature.InitResult(), 0);
    EXPECT_EQ(feature.TotalDimension(), 39);
    // The larger of the two window sizes, 400 for SigProc and 512 for Pitch.
    EXPECT_EQ(feature.LargestWindow(), 512);
}

TEST(EndpointDetectorTest, StartAndEndTests) {
    EndpointDetector d;
    // A null feature is accepted, and the detector then works with its default conditions.
    d.RegisterFeature(nullptr);
    EXPECT_EQ(d.StartCount(), 5);
    EXPECT_FLOAT_EQ(d.StartFactor(), 1.2f);
    d.SetStartCondition(2, 1.5f);
    d.SetEndCondition(2, 3.0f);
    EXPECT_EQ(d.EndFactor(), 2.0f);  // above 2.0 stored as 2.0
    // Starts the tests afresh but keeps the conditions set just above, as the results below depend
    // on them.
    d.Reset();
    // 10 sets the minimum; 16 and 17 lie above 1.5 x 10; the second fires.
    EXPECT_FALSE(d.DetectStart(10.0f));
    // Above the limit of 15, but only the first such value, and the start count asks for 2.
    EXPECT_FALSE(d.DetectStart(16.0f));
    EXPECT_TRUE(d.DetectStart(17.0f));
    EXPECT_EQ(d.Minimum(), 10.0f);
    // The end test holds off for start count + 20 frames, then counts values
    // below 2.0 x the minimum the start test left.
    for (int i = 0; i < 22; ++i) EXPECT_FALSE(d.DetectEnd(1.0f)) << i;
    // The hold-off of 2 + 20 = 22 calls is over, so this value is the first to count against the
    // limit of 20.
    EXPECT_FALSE(d.DetectEnd(1.0f));
    EXPECT_FALSE(d.DetectEnd(25.0f));  // resets the counter
    EXPECT_FALSE(d.DetectEnd(19.0f));
    // 25 was above the limit and set the count back to 0, so it takes two more values below 20 to
    // reach the end count of 2.
    EXPECT_TRUE(d.DetectEnd(19.0f));
    // Still 10 although 1.0 was passed many times: the end test does not lower the minimum.
    EXPECT_EQ(d.Minimum(), 10.0f);
}

TEST(FeatureQueueTest, PreservedVectorsStayReadableBehindTheReadIndex) {
    FeatureQueue q;
    CaptureStderr();
    EXPECT_EQ(q.InsertData(nullptr), -1);
    // The arguments are blocks, preserved blocks and values per vector. Preserving all 4 of 4 is
    // refused too, although the message speaks of more than the maximum.
    EXPECT_EQ(q.InitFeatureQueue(4, 4, 1), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "Error [FeatureQueue::InsertData() -1] : Object hasn't initialized.\n\n"
              "Error [FeatureQueue::InitFeatureQueue() -1] : Number of blocks preserved is greater "
              "than max. blocks count.\n\n");
    ASSERT_EQ(q.InitFeatureQueue(6, 2, 2), 0);
    float v[2];
    // 6 blocks, 2 preserved: an insert needs more than 3 free blocks.
    for (float x : {1.0f, 2.0f, 3.0f}) {
        v[0] = x;
        v[1] = -x;
        EXPECT_EQ(q.InsertData(v), 0);
    }
    // The three inserts found 6, 5 and 4 blocks free. Now only 3 are left, which is not more than
    // 3, so the fourth is refused.
    EXPECT_EQ(q.InsertData(v), -1);
    EXPECT_EQ(q.LookBack(1, v), -1);  // nothing read yet
    ASSERT_EQ(q.GetData(v), 0);
    ASSERT_EQ(q.GetData(v), 0);
    EXPECT_EQ(v[0], 2.0f);
    // LookBack counts from the vector read last: 1 is that vector, 2 the one before it, here the
    // first one inserted.
    ASSERT_EQ(q.LookBack(2, v), 0);
    EXPECT_EQ(v[1], -1.0f);
    EXPECT_EQ(q.LookBack(3, v), -1);  // beyond the preserved
    // Peeking counts forward from the next unread vector and does not consume it. Only the third
    // is unread, so an offset of 1 finds nothing.
    ASSERT_EQ(q.PeekData(0, v), 0);
    EXPECT_EQ(v[0], 3.0f);
    EXPECT_EQ(q.PeekData(1, v), -1);
    q.Clear();
    EXPECT_EQ(q.Queued(), 0);
    // Clearing drops the preserved vectors as well as the unread ones.
    EXPECT_EQ(q.LookBack(1, v), -1);
}

TEST(BufferTest, TableLimitsAndUnknownIds) {
    Buffer buffers;
    // Room for two ids. Growing id 3 reuses its entry, so id 5 still fits and id 6 is the one
    // refused.
    ASSERT_EQ(buffers.InitBuffer(2), 0);
    EXPECT_EQ(buffers.CreateBuffer(3, 4, 8), 0);
    EXPECT_EQ(buffers.CreateBuffer(3, 4, 16), 0);  // the same id grows
    EXPECT_EQ(buffers.ElementCount(3), 16);
    EXPECT_EQ(buffers.CreateBuffer(5, 4, 8), 0);
    CaptureStderr();
    EXPECT_EQ(buffers.CreateBuffer(6, 4, 8), -1);
    // An unknown id gives a null pointer along with the report, so callers have to check the
    // result.
    EXPECT_EQ(buffers.GetData(7), nullptr);
    EXPECT_EQ(GetCapturedStderr(),
              "Error [Buffer::CreateBuffer() -1] : Too many buffers defined.\n\n"
              "Error [Buffer::GetIndex() -1] : TypeID not exist [7]\n\n");
}

}  // namespace
