/*
 * Checks the signal chain from samples to features: Fft, frame preparation, Mfcc, Pitch,
 * SmoothedPitch and Delta. Most tests initialise a calculator from one shared config text, feed it
 * input whose result can be worked out by hand, and compare stage by stage. Mfcc passes a frame
 * through PrepareFrame, PowerSpectrum and ComputeFeature, and Pitch searches a cepstrum for its
 * strongest peak. Pre-emphasis memory is static, so tests that depend on it reset it first, while
 * smoothing and delta keep a history of their own that Reset clears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Delta.h"
#include "Fft.h"
#include "Mfcc.h"
#include "Pitch.h"
#include "Resource.h"
#include "ScratchDir.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// SigProc and Pitch both have a WindowSize and a WindowShift, and the Resource line above a key
// decides whose it is. The spelling NumCpestrum is the one the code looks up: MissingOrBadKeysFail
// shows that NumCepstrum counts as missing.
const char kConfig[] =
    "Resource SigProc\n"
    "WindowSize 400\n"
    "WindowShift 160\n"
    "NumMelFilter 24\n"
    "NumCpestrum 13\n"
    "Resource Pitch\n"
    "WindowSize 512\n"
    "WindowShift 160\n"
    "DownSampleOrder 1\n"
    "Resource Feature\n"
    "DeltaShift 2\n";

struct Config {
    // Must stay declared before resource: members are initialised in this order, and the
    // initialiser of resource already writes a file into dir.
    ScratchDir dir;
    std::unique_ptr<Resource> resource;
    explicit Config(const std::string& text = kConfig)
        : resource(std::make_unique<Resource>(dir.Write("cfg", text).c_str())) {}
};

// The sizes cover the trivial length 1, exact powers of two and lengths that must be rounded up. 5
// becomes 8 and 400 becomes 512, so the size is below twice the window.
TEST(FftTest, MatchesADirectTransform) {
    for (int window : {1, 2, 5, 8, 400}) {
        Fft fft;
        ASSERT_EQ(fft.InitFFT(window), 0);
        const int n = fft.Size();
        EXPECT_GE(n, window);
        EXPECT_LT(n, 2 * std::max(window, 1));
        std::vector<std::complex<double>> x(n);
        for (int i = 0; i < n; ++i) {
            // Real and imaginary parts follow different, unsymmetrical curves, so swapped parts, a
            // wrong sign of the exponent or a wrong bin order would show.
            x[i] = {std::sin(0.37 * i * i) * 100, std::cos(1.3 * i) * 50};
            fft.Real()[i] = static_cast<float>(x[i].real());
            fft.Imag()[i] = static_cast<float>(x[i].imag());
        }
        // Works in place: Real and Imag now hold the spectrum, and the input survives only in x.
        fft.Forward();
        for (int k = 0; k < n; ++k) {
            std::complex<double> sum;
            for (int i = 0; i < n; ++i) {
                // The exponent is negative and the sum is not divided by n, so Forward must not
                // scale its result either. The product starts with a double, so k * i / n is not
                // an integer division.
                sum += x[i] * std::polar(1.0, -2 * M_PI * k * i / n);
            }
            // The tolerance grows with the length, since rounding errors add up over more terms:
            // 0.008 for 8 points, 0.512 for 512.
            EXPECT_NEAR(fft.Real()[k], sum.real(), 1e-3 * n) << window << " " << k;
            EXPECT_NEAR(fft.Imag()[k], sum.imag(), 1e-3 * n) << window << " " << k;
        }
    }
    Fft fft;
    ASSERT_EQ(fft.InitFFT(400), 0);
    EXPECT_EQ(fft.Size(), 512);
    EXPECT_EQ(fft.Log2Size(), 9);
}

TEST(FramePreparationTest, DcOffsetPreEmphasisAndWindow) {
    Config config;
    Mfcc mfcc;
    ASSERT_EQ(mfcc.InitFeature(16000, config.resource.get(), 13, nullptr), 0);
    _Feature::ResetPreEmphasis();
    // Removing an offset of -100 adds 100, so sample i becomes 3 * i - 400 in the expectations
    // below.
    mfcc.SetDcOffset(-100);
    std::vector<int16_t> x(400);
    for (int i = 0; i < 400; ++i) {
        x[i] = static_cast<int16_t>(i * 3 - 500);
    }
    x[0] = 32700;  // 32800 without the offset: wraps when it is remembered
    std::vector<float> y(400);
    mfcc.PrepareFrame(x.data(), 400, y.data());
    const float* w = mfcc.HammingWeights();
    EXPECT_FLOAT_EQ(w[0], 0.08f);
    EXPECT_FLOAT_EQ(w[399], 0.08f);
    // The first sample has no predecessor after the reset, so it is only windowed. It is used at
    // its full 32800, not wrapped to 16 bits.
    EXPECT_FLOAT_EQ(y[0], 32800.0f * w[0]);
    // Here the wrap matters: 32800 is remembered as 32800 - 65536 = -32736, so the value before
    // the window is -397 + 0.975 * 32736 = 31520.6.
    EXPECT_FLOAT_EQ(y[1], static_cast<float>((3 - 400) - 0.975 * static_cast<int16_t>(32800)) * w[1]);
    EXPECT_FLOAT_EQ(y[200], static_cast<float>((600 - 400) - 0.975 * (597 - 400)) * w[200]);
    // The memory is the DC-free sample that ends the frame shift.
    EXPECT_EQ(_Feature::PreEmphasisMemory(), 159 * 3 - 400);
    // Only 240 samples are left for this frame. Its first value is 80 - 0.975 * 77 = 4.925 before
    // the window, which shows that the memory was carried over.
    mfcc.PrepareFrame(x.data() + 160, 400 - 160, y.data());
    EXPECT_FLOAT_EQ(y[0], static_cast<float>((160 * 3 - 400) - 0.975 * (159 * 3 - 400)) * w[0]);
    // The buffer still held the frame before, so the tail has to be overwritten with zeros and not
    // just left alone.
    EXPECT_EQ(y[300], 0.0f);  // zero-filled up to the window
}

TEST(MfccTest, SilentFrame) {
    Config config;
    Mfcc mfcc;
    ASSERT_EQ(mfcc.InitFeature(16000, config.resource.get(), 13, nullptr), 0);
    _Feature::ResetPreEmphasis();
    mfcc.SetDcOffset(7);
    std::vector<int16_t> x(400, 7);
    std::vector<float> y(512), power(256), cep(512), c(13);
    mfcc.PrepareFrame(x.data(), 400, y.data());
    mfcc.PowerSpectrum(y.data(), 400, power.data());
    // Takes no input but the output buffer: it works on the spectrum that PowerSpectrum left in
    // the calculator, so that call must come first. A constant log spectrum transforms into a
    // single value at index 0.
    mfcc.RealCepstrum(cep.data());
    EXPECT_EQ(cep[0], -32.0f);  // every log bin -32
    for (int i = 1; i < 512; ++i) {
        ASSERT_EQ(cep[i], 0.0f) << i;
    }
    ASSERT_EQ(mfcc.ComputeFeature(power.data(), c.data()), 0);
    for (int j = 0; j < 24; ++j) {
        // An empty filter gets the floor -300 in place of the logarithm of 0.
        EXPECT_EQ(mfcc.FilterEnergies()[j], -300.0) << j;
    }
    // c0 is the plain sum over the filters, 24 * -300 = -7200. In the higher coefficients the
    // equal energies cancel in the cosine sum, up to rounding.
    EXPECT_FLOAT_EQ(c[0], -300.0f * 24);
    EXPECT_NEAR(c[5], 0.0f, 1e-3);
}

TEST(MfccTest, FilterbankSpansZeroToNyquistWithEqualAreas) {
    Config config;
    Mfcc mfcc;
    ASSERT_EQ(mfcc.InitFeature(16000, config.resource.get(), 13, nullptr), 0);
    ASSERT_EQ(mfcc.NumFilters(), 24);
    // 16000 Hz over 512 points gives 31.25 Hz, so the 256 bins reach up to 8000 Hz.
    EXPECT_EQ(mfcc.BinWidth(), 31.25f);
    EXPECT_EQ(mfcc.Filter(0).low, 0.0f);
    EXPECT_EQ(mfcc.Filter(0).firstBin, 0);
    EXPECT_EQ(mfcc.Filter(23).high, 8000.0f);
    const float lastWidth = mfcc.Filter(23).high - mfcc.Filter(23).low;
    for (int j = 0; j < 24; ++j) {
        const MelFilter& f = mfcc.Filter(j);
        if (j > 0) {
            // Neighbours share their edges: a filter starts at the centre of the one before and
            // peaks where that one ends, so no frequency in between is left out.
            EXPECT_EQ(f.low, mfcc.Filter(j - 1).centre);
            EXPECT_EQ(f.centre, mfcc.Filter(j - 1).high);
        }
        // A triangle has the area peak * width / 2. With the width of the last filter as the
        // common area, that filter peaks at 2 and one half as wide peaks at 4.
        EXPECT_FLOAT_EQ(f.peak * (f.high - f.low) / 2, lastWidth);
        // The power spectrum has 256 values, and a filter reaching past bin 255 would read beyond
        // it.
        EXPECT_LE(f.firstBin + f.count, 256);
        for (int k = 0; k < f.count; ++k) {
            EXPECT_GE(f.weights[k], 0.0f);
            EXPECT_LE(f.weights[k], f.peak);
        }
    }
}

TEST(MfccTest, ToneLightsTheFilterAroundIt) {
    Config config;
    Mfcc mfcc;
    ASSERT_EQ(mfcc.InitFeature(16000, config.resource.get(), 13, nullptr), 0);
    const MelFilter& target = mfcc.Filter(10);
    std::vector<int16_t> x(400);
    for (int i = 0; i < 400; ++i) {
        // An amplitude of 8000 stays inside 16 bits. The frequency is the exact centre of filter
        // 10, so its neighbours get only what leaks in from the side.
        x[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * target.centre * i / 16000));
    }
    std::vector<float> c(13);
    _Feature::ResetPreEmphasis();
    ASSERT_EQ(mfcc.ComputeFromSamples(x.data(), 400, c.data()), 0);
    const double* e = mfcc.FilterEnergies();
    EXPECT_EQ(std::max_element(e, e + 24) - e, 10);
}

TEST(MfccTest, MissingOrBadKeysFail) {
    struct Case {
        const char* config;
        const char* report;
    } cases[] = {
        {"Resource SigProc\nWindowShift 160\nNumMelFilter 24\nNumCpestrum 13\n",
         "Resource [SigProc.WindowSize] is missing."},
        {"Resource SigProc\nWindowSize 400\nWindowShift 160\nNumMelFilter 24\nNumCepstrum 13\n",
         "Resource [SigProc.NumCpestrum] is missing."},
        {"Resource SigProc\nWindowSize 400\nWindowShift 0\nNumMelFilter 24\nNumCpestrum 13\n",
         "Invalid analysis"},
    };
    for (const Case& c : cases) {
        Config config(c.config);
        Mfcc mfcc;
        CaptureStderr();
        EXPECT_EQ(mfcc.InitFeature(16000, config.resource.get(), 13, nullptr), -1);
        EXPECT_NE(GetCapturedStderr().find(c.report), std::string::npos) << c.report;
    }
}

TEST(PitchTest, SoxSawtoothOf200Hz) {
    Config config;
    bool ok = false;
    // 0.1 seconds at 16000 Hz are 1600 samples or 3200 bytes, raw and without a header.
    const std::string raw = RunTool(
        "sox -q -n -r 16000 -b 16 -c 1 -e signed -t raw - synth 0.1 sawtooth 200 vol 0.5", &ok);
    ASSERT_TRUE(ok);
    ASSERT_GE(raw.size(), 1024u);
    std::vector<int16_t> x(512);
    // Skips the first 200 samples and takes the next 512, one full pitch window.
    memcpy(x.data(), raw.data() + 400, 1024);
    Pitch pitch;
    ASSERT_EQ(pitch.InitFeature(16000, config.resource.get(), 1, nullptr), 0);
    EXPECT_EQ(pitch.GetDimension(), 1);
    // The dimension is 1, yet a second value is written, the height of the peak, so the buffer
    // needs room for two.
    float out[2] = {};
    _Feature::ResetPreEmphasis();
    ASSERT_EQ(pitch.ComputeFromSamples(x.data(), 512, out), 0);
    // The period of 200 Hz is 16000 / 200 = 80 samples, a whole number, so the result can be
    // compared exactly.
    EXPECT_EQ(out[0], 200.0f);  // quefrency 80
    EXPECT_GT(out[1], 0.0f);
}

TEST(PitchTest, SearchRangeAndTies) {
    Config config;
    Pitch pitch;
    ASSERT_EQ(pitch.InitFeature(16000, config.resource.get(), 1, nullptr), 0);
    std::vector<float> cep(512, 0.0f);
    float out[2];
    cep[31] = 9.0f;   // below 32: too high a pitch
    cep[228] = 9.0f;  // 228 is outside (exclusive end)
    // The magnitude is what counts: this negative peak wins the tie with +2 at index 150 and gives
    // 16000 / 100 = 160 Hz, with a reported height of 2.
    cep[100] = -2.0f;
    cep[150] = 2.0f;  // a tie: the first one stays
    pitch.ComputeFeature(cep.data(), out);
    EXPECT_EQ(out[0], 160.0f);
    EXPECT_EQ(out[1], 2.0f);
    // 227 is the last index searched, which makes 16000 / 227 = 70.5 Hz the lowest pitch that can
    // be found.
    cep[227] = 2.5f;
    pitch.ComputeFeature(cep.data(), out);
    EXPECT_FLOAT_EQ(out[0], 16000.0f / 227);
}

TEST(PitchTest, SmoothingIsMedianThenMean) {
    Config config;
    SmoothedPitch smooth;
    ASSERT_EQ(smooth.InitFeature(16000, config.resource.get(), 1, nullptr), 0);
    // The outlier 1000 is dropped by the median of 300, 200 and 1000, which is 300. The mean then
    // takes the last three medians, 100, 200 and 300, and gives 200.
    const float raw[] = {100, 300, 200, 1000, 210};
    // Medians: 100, min(100,300)=100, 200, 300, 210; means of the last 3.
    const float expected[] = {100, 100, 400.0f / 3, 200, 710.0f / 3};
    for (int i = 0; i < 5; ++i) {
        float out = 0;
        smooth.PostProcessFeature(&raw[i], &out);
        EXPECT_FLOAT_EQ(out, expected[i]) << i;
    }
    // Clears the history of both stages: the next value is its own median and mean.
    smooth.Reset();
    float out = 0;
    smooth.PostProcessFeature(&raw[4], &out);
    EXPECT_EQ(out, 210.0f);
}

TEST(DeltaTest, WeightsAndWarmUp) {
    Config config;
    Delta delta;
    ASSERT_EQ(delta.InitFeature(16000, config.resource.get(), 2, nullptr), 0);
    // For shift 2 the weight is k / (2 * (1 + 4)) = k / 10, with k falling from 2 to -2. Index 0
    // belongs to the newest vector.
    const float weights[] = {0.2f, 0.1f, 0.0f, -0.1f, -0.2f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(delta.Weight(i), weights[i]);
    }
    // f_t = (t^2, 10): the first output is delta(0) with f_0 repeated before it.
    float out[2];
    auto feed = [&](int t) {
        const float in[2] = {static_cast<float>(t * t), 10.0f};
        return delta.ComputeFeature(in, out);
    };
    EXPECT_EQ(feed(0), -1);
    EXPECT_EQ(feed(1), -1);
    ASSERT_EQ(feed(2), 0);
    // 0.8 + 0.1 = 0.9. The two missing vectors before the start are copies of f_0, so their
    // weights add to -0.3.
    EXPECT_FLOAT_EQ(out[0], 0.2f * 4 + 0.1f * 1 - 0.3f * 0);
    // The weights add up to 0, so a constant coefficient has no slope.
    EXPECT_NEAR(out[1], 0.0f, 1e-6);
    ASSERT_EQ(feed(3), 0);
    // This is delta(1): the window now holds f_3 to f_0 and one copy of f_0, giving 1.8 + 0.4 =
    // 2.2.
    EXPECT_FLOAT_EQ(out[0], 0.2f * 9 + 0.1f * 4 - 0.1f * 0 - 0.2f * 0);
    for (int t = 4; t < 12; ++t) {
        ASSERT_EQ(feed(t), 0);
        // Central slope of t^2 at t - 2 over 5 frames.
        EXPECT_NEAR(out[0], 2.0f * (t - 2), 1e-4) << t;
    }
    // The output lags two vectors behind the input, so the deltas of the last inputs are still
    // owed when the input ends.
    EXPECT_TRUE(delta.NeedsFlush());
    delta.Reset();
    EXPECT_EQ(feed(0), -1);
}

TEST(DeltaTest, MissingShiftDefaultsToTwo) {
    Config config("Resource Feature\n");
    Delta delta;
    CaptureStderr();
    EXPECT_EQ(delta.InitFeature(16000, config.resource.get(), 3, nullptr), 0);
    EXPECT_EQ(GetCapturedStderr(),
              "Error [Delta::InitDelta() -1] : Resource [Feature.DeltaShift] is missing. Default "
              "[2] is used.\n\n");
    EXPECT_EQ(delta.Shift(), 2);
    // The warm-up stays 3 vectors with a wider shift.
    Config wide("Resource Feature\nDeltaShift 4\n");
    Delta delta4;
    ASSERT_EQ(delta4.InitFeature(16000, wide.resource.get(), 1, nullptr), 0);
    // The divisor is 2 * (1 + 4 + 9 + 16) = 60.
    EXPECT_FLOAT_EQ(delta4.Weight(0), 4.0f / 60);
    float in = 1, out = 0;
    EXPECT_EQ(delta4.ComputeFeature(&in, &out), -1);
    EXPECT_EQ(delta4.ComputeFeature(&in, &out), -1);
    EXPECT_EQ(delta4.ComputeFeature(&in, &out), 0);
    EXPECT_NEAR(out, 0.0f, 1e-6);
}

}  // namespace
