/*
 * Checks noise compensation on cepstral frames: how the mean of a noise recording is measured, and
 * how it is mixed with a running mean and subtracted from later frames. The tests write a wave and
 * a small config, let InitFeature load and measure the wave through a WaveAudio, then read
 * NoiseMean or push hand-made vectors through PostProcessFeature. Expected values come from a
 * plain Mfcc, from the blending formula written out, or from a second fresh calculator. The
 * pre-emphasis memory is static and outlives a calculator, so measurements that are compared must
 * start from the same memory.
 */
#include "MfccMean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Resource.h"
#include "ScratchDir.h"
#include "WaveAudio.h"
#include "WaveFile.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The noise line goes last, so it lands in the Feature section, and it must bring its own newline.
// An empty string leaves the NoiseComp key out, which is a case of its own in NoiseCompModes.
std::string Config(const std::string& noiseLine) {
    return "Resource SigProc\nWindowSize 400\nWindowShift 160\nNumMelFilter 24\nNumCpestrum 13\n"
           "Resource Feature\n" +
           noiseLine;
}

// Returns the path so that a call can stand where a file name is needed. The byte count is twice
// the sample count, and the wave is closed before it is returned, so its header is complete when
// InitFeature loads it.
std::string MakeWave(const std::string& path, const std::vector<int16_t>& samples) {
    WaveFile wave;
    EXPECT_EQ(wave.Create(path.c_str(), MakePcmFormat(1, 16, 16000)), 0);
    EXPECT_EQ(wave.Write(samples.data(), static_cast<uint32_t>(samples.size() * 2)), 0);
    EXPECT_EQ(wave.Close(), 0);
    return path;
}

// 3,000 samples at the DC offset 40, then 3,000 of noise around it (in
// pairs +v, -v, so that the mean stays 40).
std::vector<int16_t> HalfSilentNoise() {
    std::vector<int16_t> s(6000, 40);
    uint32_t state = 12345;
    for (int i = 3000; i < 6000; i += 2) {
        // A fixed seed and unsigned wrap-around give the same noise on each run, so tests that
        // build it separately can compare their results.
        state = state * 1103515245u + 12345u;
        // The remainder lies in 0..8000, so v lies in -4000..4000 and 40 + v stays between -3960
        // and 4040, well inside 16 bits.
        const int v = static_cast<int>((state >> 16) % 8001) - 4000;
        s[i] = static_cast<int16_t>(40 + v);
        s[i + 1] = static_cast<int16_t>(40 - v);
    }
    return s;
}

class MfccMeanTest : public ::testing::Test {
protected:
    ScratchDir dir_{true};
    // The file name is the same on each call, so a test initialises one calculator before it asks
    // for the config of the next.
    std::unique_ptr<Resource> Res(const std::string& text) {
        return std::make_unique<Resource>(dir_.Write("cfg", text).c_str());
    }
};

// Frames whose c0 is not above 0 count, but add nothing.
TEST_F(MfccMeanTest, NoiseMeanOverAllCountedFrames) {
    const std::vector<int16_t> noise = HalfSilentNoise();
    const std::string path = MakeWave(dir_.File("noise.wav"), noise);
    WaveAudio audio(16000, 16);
    ASSERT_EQ(audio.InitResult(), 0);
    auto res = Res(Config("NoiseComp " + path + "\n"));
    MfccMean mfcc;
    // The memory is static: a sample left by an earlier test would otherwise enter the first
    // frame. It is reset again before the plain calculator runs.
    _Feature::ResetPreEmphasis();
    ASSERT_EQ(mfcc.InitFeature(16000, res.get(), 13, &audio), 0);
    EXPECT_TRUE(mfcc.IsNoiseCompOn());
    EXPECT_EQ(mfcc.DcOffset(), 40);
    // 5600 / 160 + 1 = 36 frames. The last one starts at sample 5600 and ends exactly at 6000, so
    // no partial frame is involved.
    const int frames = (6000 - 400) / 160 + 1;
    EXPECT_EQ(mfcc.NoiseFrames(), frames);

    // The same frames through a plain calculator.
    auto plainRes = Res(Config(""));
    Mfcc plain;
    ASSERT_EQ(plain.InitFeature(16000, plainRes.get(), 13, nullptr), 0);
    // No WaveAudio is passed to this calculator, so the offset has to be set by hand. Without it
    // the silent half would not be zero after the offset is removed, and its frames could not be
    // compared.
    plain.SetDcOffset(40);
    _Feature::ResetPreEmphasis();
    std::vector<double> sum(13, 0.0);
    int added = 0;
    for (int f = 0; f < frames; ++f) {
        float c[13];
        // The frames must run in order, because each one leaves behind the sample that
        // pre-emphasis needs at the start of the next.
        plain.ComputeFromSamples(noise.data() + f * 160, 400, c);
        // Frames 0 to 16 lie wholly in the silent half (16 * 160 + 400 = 2960), so their c0 is far
        // below 0 and they are left out of the sum.
        if (c[0] > 0) {
            ++added;
            for (int i = 0; i < 13; ++i) sum[i] += c[i];
        }
    }
    // Both kinds of frame must occur. If no frame or every frame were added, dividing by the added
    // frames could not be told from dividing by the counted ones.
    ASSERT_GT(added, 0);
    ASSERT_LT(added, frames);
    for (int i = 0; i < 13; ++i) {
        // The divisor is the number of counted frames, not of added ones. The tolerance has a
        // relative part for large coefficients and a fixed part for those near 0.
        EXPECT_NEAR(mfcc.NoiseMean()[i], sum[i] / frames, 1e-3 * std::fabs(sum[i] / frames) + 1e-3)
            << i;
    }
}

TEST_F(MfccMeanTest, NoCountedFrameLeavesTheMeanZero) {
    // One sample short of the 400-sample window, so not a single frame fits. The mean must then
    // stay 0 and not come from a division by zero frames.
    const std::string path = MakeWave(dir_.File("short.wav"), std::vector<int16_t>(399, 1000));
    WaveAudio audio(16000, 16);
    auto res = Res(Config("NoiseComp " + path + "\n"));
    MfccMean mfcc;
    ASSERT_EQ(mfcc.InitFeature(16000, res.get(), 13, &audio), 0);
    EXPECT_EQ(mfcc.NoiseFrames(), 0);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(mfcc.NoiseMean()[i], 0.0f) << i;
    }
}

TEST_F(MfccMeanTest, CompensationBlendsNoiseAndRunningMean) {
    const std::string path = MakeWave(dir_.File("noise.wav"), HalfSilentNoise());
    WaveAudio audio(16000, 16);
    auto res = Res(Config("NoiseComp " + path + "\n"));
    MfccMean mfcc;
    ASSERT_EQ(mfcc.InitFeature(16000, res.get(), 13, &audio), 0);
    // This pointer is still read after Reset below: a reset clears the running mean but keeps the
    // measured noise mean.
    const float* noise = mfcc.NoiseMean();

    float first[13], second[13], out[13];
    for (int i = 0; i < 13; ++i) {
        // c0 is 500 here and 300 in the second vector, both inside the energy range, so both are
        // compensated and not skipped.
        first[i] = 500.0f - 10 * i;
        second[i] = 300.0f + 3 * i;
    }
    mfcc.Reset();
    ASSERT_EQ(mfcc.PostProcessFeature(first, out), 0);
    for (int i = 0; i < 13; ++i) {
        // n = 0: the running mean is the frame itself.
        EXPECT_NEAR(out[i], first[i] - (50.0f / 51 * noise[i] + 1.0f / 51 * first[i]), 1e-3) << i;
    }
    float previous[13];
    // PostProcessFeature writes into out again, so the last output has to be copied before the
    // next call.
    std::copy(out, out + 13, previous);
    float loud[13] = {1000.5f};  // c0 above the energy range: the last output again
    ASSERT_EQ(mfcc.PostProcessFeature(loud, out), 0);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(out[i], previous[i]);
    }
    // n = 2 now: a = 2/3, w = 50/53.
    ASSERT_EQ(mfcc.PostProcessFeature(second, out), 0);
    for (int i = 0; i < 13; ++i) {
        // The skipped loud frame raised n but did not enter the running mean, which is still
        // first. For i = 0 the new mean is 2/3 * 500 + 1/3 * 300 = 433.3.
        const float running = 2.0f / 3 * first[i] + 1.0f / 3 * second[i];
        EXPECT_NEAR(out[i], second[i] - (50.0f / 53 * noise[i] + 3.0f / 53 * running), 1e-3) << i;
    }
}

// Nothing of an earlier recording reaches the next: a restart forgets the
// last output, and the compensation vector of a recording is the one a fresh
// calculator measures in it, whatever DC offset and pre-emphasis went before.
TEST_F(MfccMeanTest, ARestartForgetsTheRecordingBefore) {
    std::vector<int16_t> other = HalfSilentNoise();
    // Halving and shifting moves the DC offset from 40 to 20 - 700 = -680 and changes the level,
    // so anything carried over from this recording would show in the comparison.
    for (int16_t& v : other) v = static_cast<int16_t>(v / 2 - 700);
    const std::string otherPath = MakeWave(dir_.File("other.wav"), other);
    const std::string path = MakeWave(dir_.File("noise.wav"), HalfSilentNoise());
    WaveAudio audio(16000, 16);
    _Feature::ResetPreEmphasis();
    MfccMean fresh;
    auto freshRes = Res(Config("NoiseComp " + path + "\n"));
    ASSERT_EQ(fresh.InitFeature(16000, freshRes.get(), 13, &audio), 0);

    MfccMean used;
    auto usedRes = Res(Config("NoiseComp " + otherPath + "\n"));
    ASSERT_EQ(used.InitFeature(16000, usedRes.get(), 13, &audio), 0);
    float in[13] = {400.0f, 9.0f, -3.0f}, out[13] = {};
    ASSERT_EQ(used.PostProcessFeature(in, out), 0);
    // A last output that is not 0 must exist first, or the check after Reset would prove nothing.
    ASSERT_NE(out[1], 0.0f);
    ASSERT_EQ(audio.LoadWaveFile(path.c_str()), 0);
    // Pre-emphasis is not reset here, unlike before the fresh calculator. Exact equality therefore
    // requires the measurement to clear that memory itself and to take the offset from the newly
    // loaded wave.
    ASSERT_EQ(used.ComputeCompensationVector(&audio), 0);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(used.NoiseMean()[i], fresh.NoiseMean()[i]) << i;

    used.Reset();
    fresh.Reset();
    // -7200 is the c0 of a fully silent frame: 24 filters at a log energy of -300.
    const float silent[13] = {-7200.0f};  // below the energy range: the last output again
    float usedOut[13], freshOut[13];
    ASSERT_EQ(used.PostProcessFeature(silent, usedOut), 0);
    ASSERT_EQ(fresh.PostProcessFeature(silent, freshOut), 0);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(usedOut[i], freshOut[i]) << i;
}

// Four settings of the key: switched off, missing, live recording without an audio object, and a
// wave that cannot be opened. Only the third makes the initialisation fail.
TEST_F(MfccMeanTest, NoiseCompModes) {
    float in[13] = {5, 4, 3};
    float out[13] = {};
    {
        auto res = Res(Config("NoiseComp NOTHING\n"));
        MfccMean mfcc;
        ASSERT_EQ(mfcc.InitFeature(16000, res.get(), 13, nullptr), 0);
        EXPECT_FALSE(mfcc.IsNoiseCompOn());
        mfcc.PostProcessFeature(in, out);
        // With compensation off the vector passes through unchanged.
        EXPECT_EQ(out[1], 4.0f);
    }
    {
        auto res = Res(Config(""));
        MfccMean mfcc;
        CaptureStderr();
        ASSERT_EQ(mfcc.InitFeature(16000, res.get(), 13, nullptr), 0);
        EXPECT_EQ(GetCapturedStderr(),
                  "Error [Feature::ProcessNoiseComp -1] : Resource [Feature.NoiseComp] is missing. "
                  "Default [NOTHING] is used.\n");
        EXPECT_FALSE(mfcc.IsNoiseCompOn());
    }
    {
        auto res = Res(Config("NoiseComp MIC\n"));
        MfccMean mfcc;
        CaptureStderr();
        EXPECT_EQ(mfcc.InitFeature(16000, res.get(), 13, nullptr), -1);
        EXPECT_EQ(GetCapturedStderr(),
                  "Error [MfccMean::ProcessNoiseComp -1] : WaveAudio object = NULL\n\n");
    }
    {
        WaveAudio audio(16000, 16);
        auto res = Res(Config("NoiseComp " + dir_.File("absent.wav") + "\n"));
        MfccMean mfcc;
        CaptureStderr();
        // Reported, and the initialisation goes on: each run measures its own.
        EXPECT_EQ(mfcc.InitFeature(16000, res.get(), 13, &audio), 0);
        EXPECT_EQ(GetCapturedStderr(), "Error [MfccMean::ProcessNoiseComp -1] : No noise recording from [" +
                                           dir_.File("absent.wav") +
                                           "] (code -1500); each recognition compensates from its "
                                           "own recording.\n");
        // The mode stays on although nothing was measured, so that a mean can still be computed
        // later from another recording.
        EXPECT_TRUE(mfcc.IsNoiseCompOn());
        EXPECT_EQ(mfcc.NoiseFrames(), 0);
    }
}

}  // namespace
