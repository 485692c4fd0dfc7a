// The library as a client meets it: this program has the header alone and
// links libPhonalyze.so; its model set and waves come from make_tone_set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Phonalyze.h"
#include "ScratchDir.h"
#include "Library/ToneClient.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using namespace toneclient;

const std::string kExpected = Expected();

TEST(PhonalyzeTest, BeforeInitialisation) {
    char text[16] = "unchanged";
    EXPECT_EQ(VREPhonalyze("any.wav"), VRE_ERR_NOT_INITIALIZED);
    const int16_t samples[4] = {};
    EXPECT_EQ(VREPhonalyzeSample(samples, 4), VRE_ERR_NOT_INITIALIZED);
    EXPECT_EQ(VREGetSyl(0, text), VRE_ERR_NOT_INITIALIZED);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(VREGetNumTotalSyl(), VRE_ERR_NOT_INITIALIZED);
    EXPECT_EQ(VREAbort(), VRE_ERR_NOT_INITIALIZED);
    EXPECT_EQ(VREGetNumResult(), 0);
    EXPECT_EQ(VREDestroy(), 0);
}

TEST(PhonalyzeTest, RunsAndTheirResults) {
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    const std::string wave = ToneWave(dir, "speech.wav", kPattern);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    ASSERT_EQ(VREInit(config.c_str()), 0);  // rebuilt; the second counts

    // The inventory: n syllables, then the markers; ids use their low 16 bits.
    ASSERT_EQ(VREGetNumTotalSyl(), 3);
    char text[16];
    const struct {
        unsigned id;
        int result;
        const char* text;
    } syllables[] = {{0, 0, "a"}, {2, 0, "bb"}, {3, 0, "<s>"}, {4, 0, "</s>"},
                     {5, VRE_ERR_BAD_SYLLABLE_ID, ""}, {65536 + 1, 0, "b"}};
    for (const auto& s : syllables) {
        text[0] = '\0';
        EXPECT_EQ(VREGetSyl(s.id, text), s.result) << s.id;
        EXPECT_STREQ(text, s.text) << s.id;
    }

    EXPECT_EQ(VREPhonalyze(wave.c_str()), 2);
    EXPECT_EQ(Text(Results()), kExpected);
    SyllableResult one[2] = {};
    EXPECT_EQ(VREGetResult(one, 1), 1);
    EXPECT_EQ(one[1].syllableId, 0);  // nothing past max
    EXPECT_EQ(VREGetResult(one, -1), 0);

    // Failures before the search keep the last results.
    EXPECT_EQ(VREPhonalyze(dir.File("missing.wav").c_str()), VRE_ERR_WAVE);
    EXPECT_EQ(Text(Results()), kExpected);

    // The same samples handed over directly; the temporary wave goes again,
    // and a wave of someone else's under the names it tries stays as it was.
    const std::string bytes = ScratchDir::Read(wave);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    std::vector<std::string> taken;
    for (int k = 0; k < 3; ++k) {
        char name[32];
        snprintf(name, sizeof name, "~~Tmp%03d.wav", int((time(nullptr) + k) % 1000));
        taken.push_back(dir.Write(name, "someone else's"));
    }
    const std::vector<std::string> before = dir.Entries();
    VREDestroy();
    ASSERT_EQ(VREInit(config.c_str()), 0);
    EXPECT_EQ(VREGetNumResult(), 2);  // results outlive the recognizer
    EXPECT_EQ(VREPhonalyzeSample(samples.data(), int(samples.size())), 2);
    EXPECT_EQ(Text(Results()), kExpected);
    for (const std::string& path : taken) EXPECT_EQ(ScratchDir::Read(path), "someone else's");

    // Bad sample blocks write nothing and fail as a wave.
    EXPECT_EQ(VREPhonalyzeSample(samples.data(), 0), VRE_ERR_WAVE);
    EXPECT_EQ(VREPhonalyzeSample(samples.data(), -1), VRE_ERR_WAVE);
    EXPECT_EQ(VREPhonalyzeSample(nullptr, 10), VRE_ERR_WAVE);
    EXPECT_EQ(VREPhonalyzeSample(samples.data(), 2147483630), VRE_ERR_WAVE);  // 32-bit sizes overflow
    EXPECT_EQ(Text(Results()), kExpected);
    std::vector<std::string> after = dir.Entries();
    std::sort(after.begin(), after.end());
    std::vector<std::string> expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);

    // Only silence: speech starts at once, but no syllable comes of it.
    EXPECT_EQ(VREPhonalyze(ToneWave(dir, "silence.wav", "40-").c_str()), VRE_ERR_NO_RESULT);
    EXPECT_EQ(VREGetNumResult(), 0);
    EXPECT_EQ(VREDestroy(), 0);
}

TEST(PhonalyzeTest, TheSameWaveGivesTheSameSyllablesWhateverRanBefore) {
    // A second of digital silence before the speech: compensated frames
    // whose energy lies below its range repeat the last output, which a fresh
    // recognizer does not have.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir, "noise-comp");
    const std::string wave = ToneWave(dir, "speech.wav", "100.10-10A10B10-");
    const std::string other = ToneWave(dir, "other.wav", "10-10A10-10B", 4);  // ends in the B tone
    ASSERT_EQ(VREInit(config.c_str()), 0);
    ASSERT_EQ(VREPhonalyze(wave.c_str()), 2);
    const std::string fresh = Text(Results());
    EXPECT_EQ(fresh, "0 " + std::to_string(110 + kSkip) + " " + std::to_string(119 + kSkip) +
                         "\n1 " + std::to_string(120 + kSkip) + " " + std::to_string(129 + kSkip) + "\n");
    ASSERT_EQ(VREPhonalyze(other.c_str()), 8);
    EXPECT_EQ(VREPhonalyze(wave.c_str()), 2);
    EXPECT_EQ(Text(Results()), fresh);
    EXPECT_EQ(VREDestroy(), 0);
}

TEST(PhonalyzeTest, AFailedNoiseMeasurementIsReportedAndInitialisationGoesOn) {
    // Every run measures the noise of its own recording, so the results are
    // those of a measurement that worked.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir, "noise-comp");
    const std::string wave = ToneWave(dir, "speech.wav", kPattern);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    ASSERT_EQ(VREPhonalyze(wave.c_str()), 2);
    const std::string expected = Text(Results());
    const std::string noiseLine = "NoiseComp " + dir.File("noise.wav");
    const std::string text = ScratchDir::Read(config);
    const struct {
        std::string mode, driver, report;
    } cases[] = {
        {dir.File("missing.wav"), "dummy", "[" + dir.File("missing.wav") + "] (code -1500)"},
        {"MIC", "no-such-driver", "[MIC] (code -1531)"},  // no capture device
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        dir.Write("config", text.substr(0, text.find(noiseLine)) + "NoiseComp " + c.mode +
                                text.substr(text.find(noiseLine) + noiseLine.size()));
        setenv("SDL_AUDIODRIVER", c.driver.c_str(), 1);
        CaptureStderr();
        EXPECT_EQ(VREInit(config.c_str()), 0);
        const std::string report = GetCapturedStderr();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
        EXPECT_NE(report.find("No noise recording from " + c.report), std::string::npos) << report;
        EXPECT_EQ(VREPhonalyze(wave.c_str()), 2);
        EXPECT_EQ(Text(Results()), expected);
    }
    EXPECT_EQ(VREDestroy(), 0);
}

// All hundred names of the temporary wave in the current folder: waves a
// killed recognizer left (a RIFF header, nobody holding them), or files of
// somebody else's.
void FillTemporaryNames(const ScratchDir& dir, bool stale) {
    const std::string header("RIFF\x2a\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\x3e\0\0\0\x7d\0\0"
                             "\x02\0\x10\0data\x06\0\0\0", 44);
    for (int k = 0; k <= 99; ++k) {
        char name[16];
        snprintf(name, sizeof name, "$HHHER%02d.WAV", k);
        dir.Write(name, stale ? header + "abcdef" : "somebody else's");
    }
}

TEST(PhonalyzeTest, StaleTemporaryWavesAreReused) {
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    const std::string wave = ToneWave(dir, "speech.wav", kPattern);
    FillTemporaryNames(dir, true);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    EXPECT_EQ(VREPhonalyze(wave.c_str()), 2);
    EXPECT_EQ(Text(Results()), kExpected);
    EXPECT_EQ(VREPhonalyze(wave.c_str()), 2);
    EXPECT_EQ(VREDestroy(), 0);
    // The one reused went with its run; the others wait for the next.
    EXPECT_NE(access(dir.File("$HHHER00.WAV").c_str(), F_OK), 0);
    EXPECT_EQ(ScratchDir::Read(dir.File("$HHHER01.WAV")).size(), 50u);
}

TEST(PhonalyzeTest, NoTemporaryWaveIsAFailedInitialisationWithItsReport) {
    // Before, initialisation went through and every run failed with -1007
    // and no word why.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    FillTemporaryNames(dir, false);
    CaptureStderr();
    EXPECT_EQ(VREInit(config.c_str()), VRE_ERR_NO_ACOUSTIC_MODEL);
    const std::string report = GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_NE(report.find("No temporary wave can be made in [" + dir.Path() + "]"), std::string::npos)
        << report;
    EXPECT_EQ(ScratchDir::Read(dir.File("$HHHER00.WAV")), "somebody else's");
    EXPECT_EQ(ScratchDir::Read(dir.File("$HHHER99.WAV")), "somebody else's");
}

TEST(PhonalyzeTest, BrokenModelSetsFailInitialisation) {
    const auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const struct {
        std::string variant;
        std::string from, to;  // an edit of the configuration
        int result;
    } cases[] = {
        {"good", "AcousticModel", "AcousticModels", VRE_ERR_NO_ACOUSTIC_MODEL},
        {"good", "Dimension 12", "Dimension 13", VRE_ERR_NO_ACOUSTIC_MODEL},  // front end refuses
        {"good", "Dimension 12", "Dimension 11", VRE_ERR_STATE},  // vector shorter than the states
        {"stream-dimension", "", "", VRE_ERR_STATE},
        {"no-B-triphone", "", "", VRE_ERR_TRIPHONE},
        {"no-triphones", "", "", VRE_ERR_TRIPHONE},
        {"good", "\nLexicon", "\nLexicons", VRE_ERR_NO_LEXICON},
        {"good", "/Lexicon\n", "/Missing\n", VRE_ERR_NO_LEXICON},  // a fatal report while loading
        {"good", "TreeLexicon", "TreeLexicons", VRE_ERR_NO_TREE_LEXICON},
        {"tree-cut-short", "", "", VRE_ERR_NO_TREE_LEXICON},
        {"tree-word-count", "", "", VRE_ERR_NO_TREE_LEXICON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant + " " + c.to);
        ScratchDir dir(true);
        const std::string config = ToneSet(dir, c.variant);
        if (!c.from.empty()) {
            dir.Write("config", replaced(ScratchDir::Read(config), c.from, c.to));
        }
        EXPECT_EQ(VREInit(config.c_str()), c.result);
        EXPECT_EQ(VREGetNumTotalSyl(), VRE_ERR_NOT_INITIALIZED);  // destroyed again
    }
    EXPECT_EQ(VREInit("/nonexistent/config"), VRE_ERR_NO_ACOUSTIC_MODEL);
}

TEST(PhonalyzeTest, TreeLexiconThatIsNoTreeIsRefusedWithOneReport) {
    // Before its shape was proven, shared paths took time exponential in
    // their length and a cycle a stack as deep as the file wanted.
    for (const std::string variant : {"tree-shared-paths", "tree-cycle"}) {
        SCOPED_TRACE(variant);
        ScratchDir dir(true);
        const std::string config = ToneSet(dir, variant);
        CaptureStderr();
        EXPECT_EQ(VREInit(config.c_str()), VRE_ERR_NO_TREE_LEXICON);
        const std::string report = GetCapturedStderr();
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
        EXPECT_NE(report.find("[" + dir.File("TreeLexicon") + "] is not a tree"), std::string::npos)
            << report;
        EXPECT_EQ(VREGetNumTotalSyl(), VRE_ERR_NOT_INITIALIZED);
    }
}

TEST(PhonalyzeTest, DeepTreesAndTrailingBytesAreAccepted) {
    for (const std::string variant : {"tree-deep-chain", "tree-trailing-bytes"}) {
        SCOPED_TRACE(variant);
        ScratchDir dir(true);
        const std::string config = ToneSet(dir, variant);
        ASSERT_EQ(VREInit(config.c_str()), 0);
        EXPECT_EQ(VREPhonalyze(ToneWave(dir, "speech.wav", kPattern).c_str()), 2);
        EXPECT_EQ(Text(Results()), kExpected);
        EXPECT_EQ(VREDestroy(), 0);
    }
}

TEST(PhonalyzeTest, PruningFromTheConfigurationKeepsTheAnswerOnClearSpeech) {
    // Settings under which every kind of pruning acts (the search's own
    // tests show each one doing so); below 0 the look-ahead beam leaves no
    // path at all.
    const struct {
        std::string settings;
        int result;
    } cases[] = {
        {"BeamWidthAs 0\nBeamWidthAsLm 6400\nExtraBeamWidth 0\nBeamWidthWordEnd 0\n"
         "MaxActiveState 0\nMaxWordTransition 0\n", 2},
        {"BeamWidthAs 0\nBeamWidthAsLm -1\nExtraBeamWidth 0\n", VRE_ERR_NO_RESULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ScratchDir dir(true);
        const std::string config = ToneSet(dir);
        dir.Write("config", ScratchDir::Read(config) + c.settings);
        ASSERT_EQ(VREInit(config.c_str()), 0);
        EXPECT_EQ(VREPhonalyze(ToneWave(dir, "speech.wav", kPattern).c_str()), c.result);
        if (c.result > 0) EXPECT_EQ(Text(Results()), kExpected);
        EXPECT_EQ(VREDestroy(), 0);
    }
}

// Runs f on a thread of its own and waits for its result; a call still
// blocked in opening a FIFO after the deadline is let go by opening the
// FIFO's other end, and fails the test.
template <typename F>
int WithinDeadline(const std::string& fifo, F f) {
    std::promise<int> promise;
    std::future<int> result = promise.get_future();
    std::thread call([&] { promise.set_value(f()); });
    const bool returned = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!returned) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
    }
    call.join();
    EXPECT_TRUE(returned) << "blocked on " << fifo;
    return result.get();
}

TEST(PhonalyzeTest, AFifoInPlaceOfAFileIsRefusedWithoutWaitingForAWriter) {
    const struct {
        std::string variant, file;  // the file made a FIFO
        bool run;                   // the recognition reads it, else the initialisation
        int result;
        std::string report;
    } cases[] = {
        {"good", "config", false, VRE_ERR_NO_ACOUSTIC_MODEL, "FatalError [Resource::Resource -1] : open file ["},
        {"good", "Phoneme", false, VRE_ERR_PHONEME_SET, "Error [PhonemeSet::PhonemeSet -1] : Fail to open ["},
        {"good", "Lexicon", false, VRE_ERR_NO_LEXICON, "fail to open ["},
        {"good", "TreeLexicon", false, VRE_ERR_NO_TREE_LEXICON, "Fail to open ["},
        {"noise-comp", "noise.wav", false, 0, "No noise recording from ["},
        {"good", "speech.wav", true, VRE_ERR_WAVE, "Error [VREPhonalyze -1007] : Wave ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir dir(true);
        const std::string config = ToneSet(dir, c.variant);
        const std::string fifo = dir.File(c.file);
        unlink(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        if (c.run) {
            ASSERT_EQ(VREInit(config.c_str()), 0);
        }
        CaptureStderr();
        const int result = WithinDeadline(fifo, [&] {
            return c.run ? VREPhonalyze(fifo.c_str()) : VREInit(config.c_str());
        });
        const std::string report = GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_NE(report.find(c.report + (c.report.empty() ? "" : fifo)), std::string::npos) << report;
        EXPECT_EQ(VREDestroy(), 0);
    }
}

TEST(PhonalyzeTest, RelativePathsInTheConfigurationNameFilesBesideIt) {
    // The configuration's folder is not the current one; absolute paths, as
    // in the other tests, stay as they are.
    ScratchDir dir;
    ScratchDir elsewhere(true);
    const std::string config = ToneSet(dir, "noise-comp");
    const std::string wave = ToneWave(dir, "speech.wav", kPattern);
    std::string text = ScratchDir::Read(config);
    for (const std::string& absolute : {dir.Path() + "/", dir.Path()}) {
        for (size_t at; (at = text.find(absolute)) != std::string::npos;) {
            text.replace(at, absolute.size(), absolute.back() == '/' ? "" : ".");
        }
    }
    ASSERT_NE(text.find("\nAcousticModel .\nLexicon Lexicon\nTreeLexicon TreeLexicon\n"), std::string::npos)
        << text;
    ASSERT_NE(text.find("\nNoiseComp noise.wav\n"), std::string::npos) << text;
    dir.Write("config", text);
    CaptureStderr();
    ASSERT_EQ(VREInit(config.c_str()), 0);
    const std::string report = GetCapturedStderr();
    EXPECT_EQ(report.find("No noise recording"), std::string::npos) << report;
    EXPECT_EQ(VREPhonalyze(wave.c_str()), 2);
    EXPECT_EQ(Text(Results()), kExpected);
    EXPECT_EQ(VREDestroy(), 0);
}

// A mono 16 kHz wave of the samples at the given width: 16-bit as they are,
// 8-bit unsigned and rounded.
std::string WaveAtWidth(const std::vector<int16_t>& samples, int bits) {
    std::string data;
    for (int16_t s : samples) {
        if (bits == 8) {
            data += char(uint8_t(std::clamp(std::lround(s / 256.0) + 128, 0L, 255L)));
        } else {
            data += char(s & 0xFF);
            data += char((s >> 8) & 0xFF);
        }
    }
    const auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const uint16_t align = uint16_t(bits / 8);
    return "RIFF" + u32(uint32_t(data.size()) + 36) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(16000) +
           u32(16000u * align) + u16(align) + u16(uint16_t(bits)) + "data" + u32(uint32_t(data.size())) + data;
}

TEST(PhonalyzeTest, EightBitSpeechIsHeardAsSixteenBitSpeech) {
    // The noise floor laid under every recording scales with the sample
    // width. Before, 8-bit samples got it at -24 dBFS and the tones (35
    // steps) were heard as nothing. The noise between them is a step or
    // less here: 8 bits hold no quieter speech.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    const std::string text = ScratchDir::Read(config);
    const size_t at = text.find("BitsPerSample 16");
    ASSERT_NE(at, std::string::npos);
    const std::string config8 = dir.Write("config8", text.substr(0, at) + "BitsPerSample 8" + text.substr(at + 16));
    const std::string bytes = ScratchDir::Read(ToneWave(dir, "speech.wav", kPattern));
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    for (const int bits : {16, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        ASSERT_EQ(VREInit((bits == 8 ? config8 : config).c_str()), 0);
        const std::string wave = WaveAtWidth(samples, bits);
        EXPECT_EQ(VREPhonalyze(dir.Write("width.wav", wave).c_str()), 2);
        EXPECT_EQ(Text(Results()), kExpected);
        // Samples handed over are the configuration's, whatever their header says.
        std::vector<int16_t> data((wave.size() - 44) / 2);
        memcpy(data.data(), wave.data() + 44, data.size() * 2);
        EXPECT_EQ(VREPhonalyzeSample(data.data(), int(data.size())), 2);
        EXPECT_EQ(Text(Results()), kExpected);
        EXPECT_EQ(VREDestroy(), 0);
    }
}

TEST(PhonalyzeTest, AWaveInAnotherFormatIsRefusedWithItsReport) {
    // Read as 16 kHz mono 16-bit, each of these gave syllables at the wrong
    // times, or the wrong ones, as a success. sox makes them from the tones;
    // from 24 bits or 3 channels on it writes the extensible format chunk,
    // which was refused without a word.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    const std::string wave = ToneWave(dir, "speech.wav", kPattern);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    ASSERT_EQ(VREPhonalyze(wave.c_str()), 2);
    const std::string takes = "the configuration takes channels 1, rate 16000, bits 16";
    const std::string converts = " (sox in.wav -c 1 -r 16000 -b 16 out.wav converts it).\n";
    const struct {
        const char* sox;  // the output's format
        std::string report;
    } cases[] = {
        {"-r 44100 -c 2", "channels 2, rate 44100, bits 16; " + takes},
        {"-r 22050", "channels 1, rate 22050, bits 16; " + takes},
        {"-c 2", "channels 2, rate 16000, bits 16; " + takes},
        {"-b 8", "channels 1, rate 16000, bits 8; " + takes},
        {"-b 24", "channels 1, rate 16000, bits 24 in an extensible format chunk; " + takes + " in a plain PCM one"},
        {"-b 32", "channels 1, rate 16000, bits 32 in an extensible format chunk; " + takes + " in a plain PCM one"},
        {"-c 3", "channels 3, rate 16000, bits 16 in an extensible format chunk; " + takes + " in a plain PCM one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sox);
        const std::string other = dir.File("other.wav");
        bool ok = false;
        RunTool("sox " + wave + " " + c.sox + " " + other, &ok);
        ASSERT_TRUE(ok);
        CaptureStderr();
        EXPECT_EQ(VREPhonalyze(other.c_str()), VRE_ERR_WAVE);
        EXPECT_EQ(GetCapturedStderr(), "Error [VREPhonalyze -1007] : Wave [" + other + "] has " + c.report + converts);
        EXPECT_EQ(Text(Results()), kExpected);  // the last run's records stay
    }
    // The format tag is not examined: 16 kHz mono 16-bit is taken as it is.
    std::string bytes = ScratchDir::Read(wave);
    bytes[20] = 3;
    EXPECT_EQ(VREPhonalyze(dir.Write("tagged.wav", bytes).c_str()), 2);
    EXPECT_EQ(Text(Results()), kExpected);
    EXPECT_EQ(VREDestroy(), 0);
}

// The chunks of a RIFF WAVE file in the order given.
std::string Riff(const std::string& chunks) {
    const uint32_t size = uint32_t(chunks.size()) + 4;
    return "RIFF" + std::string{char(size), char(size >> 8), char(size >> 16), char(size >> 24)} + "WAVE" + chunks;
}

std::string Chunk(const std::string& id, const std::string& contents) {
    const uint32_t n = uint32_t(contents.size());
    return id + std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + contents;
}

TEST(PhonalyzeTest, EveryRefusedWaveIsNamedWithTheReason) {
    // Before, each of these gave -1007 and nothing on standard error.
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    const std::string wave = ToneWave(dir, "speech.wav", kPattern);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    ASSERT_EQ(VREPhonalyze(wave.c_str()), 2);
    const std::string bytes = ScratchDir::Read(wave);
    const std::string fmt = Chunk("fmt ", bytes.substr(20, 16));
    const std::string data = Chunk("data", bytes.substr(44));
    // Mono 16 kHz 16-bit in the extensible format chunk, as recorders write
    // it, and in a chunk of 20 bytes of some other format.
    const auto tagged = [&](char low, char high) { return std::string{low, high} + bytes.substr(22, 14); };
    const std::string extensible = Chunk("fmt ", tagged('\xfe', '\xff') + std::string("\x16\0\x10\0\x04\0\0\0", 8) +
                                                     std::string("\x01\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 16));
    const std::string wide = Chunk("fmt ", tagged('\x02', '\0') + std::string("\x02\0\0\0", 4));
    bool ok = false;
    RunTool("sox " + wave + " -B " + dir.File("rifx.wav"), &ok);
    ASSERT_TRUE(ok);
    const std::string converts = " (sox in.wav -c 1 -r 16000 -b 16 out.wav converts it).";
    mkdir(dir.File("folder.wav").c_str(), 0700);
    const struct {
        std::string name, bytes;  // no bytes: the file as it stands
        std::string why;
    } cases[] = {
        {"rifx.wav", "", "is a big-endian RIFX file; the recognizer reads little-endian RIFF ones" + converts},
        {"data-first.wav", Riff(data + fmt), "has its data chunk before its format chunk" + converts},
        {"extensible.wav", Riff(extensible + data),
         "has channels 1, rate 16000, bits 16 in an extensible format chunk; the configuration takes channels 1, "
         "rate 16000, bits 16 in a plain PCM one" + converts},
        {"wide-format.wav", Riff(wide + data),
         "has channels 1, rate 16000, bits 16 in a format chunk of 20 bytes; the configuration takes channels 1, "
         "rate 16000, bits 16 in a plain PCM one" + converts},
        {"no-format.wav", Riff(Chunk("LIST", "info") + data), "has no format chunk."},
        {"cut.wav", bytes.substr(0, 30), "ends inside its format chunk."},
        {"no-data.wav", Riff(fmt + Chunk("LIST", "info")), "has no data chunk."},
        {"empty.wav", Riff(fmt + Chunk("data", "")), "holds no samples."},
        {"text.wav", "some text, no wave", "is not a RIFF WAVE file."},
        {"short.wav", "RIF", "is not a RIFF WAVE file."},
        {"missing.wav", "", "cannot be opened: No such file or directory."},
        {"folder.wav", "", "cannot be opened: it is a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.bytes.empty() ? dir.File(c.name) : dir.Write(c.name, c.bytes);
        CaptureStderr();
        EXPECT_EQ(VREPhonalyze(path.c_str()), VRE_ERR_WAVE);
        EXPECT_EQ(GetCapturedStderr(), "Error [VREPhonalyze -1007] : Wave [" + path + "] " + c.why + "\n");
        EXPECT_EQ(Text(Results()), kExpected);
    }
    // The same wave with its chunks in the usual order is heard.
    EXPECT_EQ(VREPhonalyze(dir.Write("ordered.wav", Riff(fmt + data)).c_str()), 2);
    EXPECT_EQ(VREDestroy(), 0);
    rmdir(dir.File("folder.wav").c_str());
}

TEST(PhonalyzeTest, AConfigurationThatBeginsWithAByteOrderMarkLoads) {
    // Windows editors begin a UTF-8 file with one, and end its lines with CR
    // LF. Before, the first key was not found: "WaveAudio.SampleRate is
    // missing" and -1000.
    ScratchDir dir(true);
    std::string text;
    for (char c : ScratchDir::Read(ToneSet(dir))) {
        if (c == '\n') text += '\r';
        text += c;
    }
    const std::string config = dir.Write("config", "\xEF\xBB\xBF" + text);
    CaptureStderr();
    EXPECT_EQ(VREInit(config.c_str()), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(VREPhonalyze(ToneWave(dir, "speech.wav", kPattern).c_str()), 2);
    EXPECT_EQ(Text(Results()), kExpected);
    EXPECT_EQ(VREDestroy(), 0);
}

TEST(PhonalyzeTest, ExportsNineNamesOnly) {
    bool ok = false;
    std::istringstream out(RunTool("nm -D --defined-only " PHONALYZE_LIBRARY, &ok));
    ASSERT_TRUE(ok);
    std::set<std::string> names;
    for (std::string line; std::getline(out, line);) {
        names.insert(line.substr(line.find_last_of(' ') + 1));
    }
    EXPECT_EQ(names, (std::set<std::string>{"VREAbort", "VREDestroy", "VREGetNumResult",
                                            "VREGetNumTotalSyl", "VREGetResult", "VREGetSyl",
                                            "VREInit", "VREPhonalyze", "VREPhonalyzeSample"}));
}

TEST(PhonalyzeTest, PythonClientReadsTheSameRecords) {
    ScratchDir dir(true);
    const std::string config = ToneSet(dir);
    const std::string wave = ToneWave(dir, "speech.wav", kPattern);
    ASSERT_EQ(VREInit(config.c_str()), 0);
    ASSERT_EQ(VREPhonalyze(wave.c_str()), 2);
    const std::string ours = Text(Results());
    VREDestroy();
    const std::string preload = SANITIZER_PRELOAD;
    const std::string env = preload.empty() ? "" : "LD_PRELOAD=" + preload + " ASAN_OPTIONS=detect_leaks=0 ";
    bool ok = false;
    const std::string theirs = RunTool(env + "python3 " PV_TEST_DATA_DIR "/Library/phonalyze_client.py " PHONALYZE_LIBRARY " " +
                                       config + " " + wave, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(theirs, ours);
    EXPECT_EQ(ours, kExpected);
}

}  // namespace
