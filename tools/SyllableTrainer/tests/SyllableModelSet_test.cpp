// The trained model set through libPhonalyze.so, as a client meets it: the
// held-out espeak-ng speech written by the trainer decodes to its syllables
// at the synthesiser's times, in every file form of the model.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Phonalyze.h"
#include "ScratchDir.h"

namespace {

constexpr int kShift = 160;
constexpr int kTolerance = 4;  // frames
const std::string kSet = PV_SYLLABLE_SET_DIR;
const std::string kWork = PV_SYLLABLE_WORK_DIR;
const std::string kConfig = kSet + "/Phonalyze.cfg";

struct Spoken {
    int id, start, end;  // stored frames
};

// A sample position as a stored frame: front-end frame k starts at sample
// k x shift, and the wait for speech puts stored frame f at front-end f + 1.
int StoredFrame(int sample) { return sample / kShift - 1; }

struct HeldOut {
    std::string wave;
    std::string voice;
    std::vector<Spoken> syllables;
};

std::vector<HeldOut> HeldOutSpeech() {
    std::vector<HeldOut> out;
    for (int i = 0;; ++i) {
        char base[16];
        snprintf(base, sizeof base, "/%02d", i);
        std::ifstream times(kWork + "/heldout" + base + ".txt");
        if (!times) break;
        HeldOut h;
        h.wave = kWork + "/heldout" + base + ".wav";
        int rate, id, start, end;
        times >> h.voice >> rate;
        h.voice += " at " + std::to_string(rate);
        while (times >> id >> start >> end) h.syllables.push_back({id, StoredFrame(start), StoredFrame(end - 1)});
        out.push_back(h);
    }
    return out;
}

std::vector<SyllableResult> Results() {
    std::vector<SyllableResult> r(size_t(std::max(VREGetNumResult(), 0)) + 1);
    r.resize(size_t(VREGetResult(r.data(), int(r.size()))));
    return r;
}

std::string Text(const std::vector<SyllableResult>& records) {
    std::ostringstream out;
    for (const SyllableResult& r : records) out << r.syllableId << " " << r.startFrame << " " << r.endFrame << "\n";
    return out.str();
}

std::string Recognise(const std::string& wave) {
    const int n = VREPhonalyze(wave.c_str());
    EXPECT_GT(n, 0) << wave;
    return n > 0 ? Text(Results()) : std::string();
}

// Records of every held-out wave under a configuration.
std::vector<std::string> RecogniseAll(const std::string& config, const std::vector<HeldOut>& speech) {
    std::vector<std::string> out;
    EXPECT_EQ(VREInit(config.c_str()), 0) << config;
    for (const HeldOut& h : speech) out.push_back(Recognise(h.wave));
    VREDestroy();
    return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class SyllableModelSet : public ::testing::Test {
protected:
    ScratchDir dir{true};  // the library's temporary waves go here
    std::vector<HeldOut> speech = HeldOutSpeech();
};

TEST_F(SyllableModelSet, HeldOutSpeechDecodesToItsSyllablesAtTheirTimes) {
    ASSERT_GE(speech.size(), 5u);
    std::vector<int> seen(45, 0);
    ASSERT_EQ(VREInit(kConfig.c_str()), 0);
    EXPECT_EQ(VREGetNumTotalSyl(), 45);
    for (const HeldOut& h : speech) {
        SCOPED_TRACE(h.wave + " (" + h.voice + ")");
        ASSERT_GT(VREPhonalyze(h.wave.c_str()), 0);
        const std::vector<SyllableResult> got = Results();
        std::vector<int> ids, spoken;
        for (const SyllableResult& r : got) ids.push_back(r.syllableId);
        for (const Spoken& s : h.syllables) spoken.push_back(s.id);
        EXPECT_EQ(ids, spoken);
        if (ids != spoken) continue;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].startFrame, h.syllables[i].start, kTolerance) << "syllable " << i;
            EXPECT_NEAR(got[i].endFrame, h.syllables[i].end, kTolerance) << "syllable " << i;
            ++seen[size_t(got[i].syllableId)];
        }
    }
    VREDestroy();
    for (int id = 0; id < 45; ++id) EXPECT_GT(seen[size_t(id)], 0) << "syllable " << id << " never heard";
}

// Every header form and layout of the genone and state files, and text and
// binary phone sets and triphones, load to the same model: the same records.
TEST_F(SyllableModelSet, EveryFileFormGivesTheSameRecords) {
    speech.resize(3);
    const std::vector<std::string> expected = RecogniseAll(kConfig, speech);
    for (const char* form : {"VersionedTextWIS", "VersionedTextWIG", "VersionedBinaryWIS",
                             "VersionedBinaryWIG", "WigBinary", "WigText", "WisBinary", "PlainText"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(RecogniseAll(kWork + "/forms/" + form + ".cfg", speech), expected);
    }
}

// The same samples handed over as a buffer, and a copy of the configuration
// with LF line ends, give the wave's records.
TEST_F(SyllableModelSet, SamplesAndAnLfConfigurationGiveTheWavesRecords) {
    speech.resize(2);
    const std::vector<std::string> expected = RecogniseAll(kConfig, speech);
    std::string lf;
    for (char c : ScratchDir::Read(kConfig)) {
        if (c != '\r') lf += c;
    }
    EXPECT_EQ(RecogniseAll(dir.Write("lf.cfg", lf), speech), expected);

    ASSERT_EQ(VREInit(kConfig.c_str()), 0);
    for (size_t i = 0; i < speech.size(); ++i) {
        const std::string bytes = ScratchDir::Read(speech[i].wave).substr(44);
        std::vector<int16_t> samples(bytes.size() / 2);
        memcpy(samples.data(), bytes.data(), samples.size() * 2);
        ASSERT_GT(VREPhonalyzeSample(samples.data(), int(samples.size())), 0);
        EXPECT_EQ(Text(Results()), expected[i]);
    }
    VREDestroy();
}

// The models decide what is heard: with the state lists of "b" and "m"
// exchanged, "ba" is heard as "ma" and "ma" as "ba".
TEST_F(SyllableModelSet, SwappedPhoneModelsSwapTheSyllables) {
    const std::string model = kWork + "/forms/PlainText";
    const std::string folder = dir.File("model");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const char* name : {"Phoneme", "Genone", "State"}) {
        std::ofstream(folder + "/" + name, std::ios::binary) << ScratchDir::Read(model + "/" + name);
    }
    std::istringstream in(ScratchDir::Read(model + "/Triphone"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t b = 0, m = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "Triphone b(*,*)") b = i + 1;
        if (lines[i] == "Triphone m(*,*)") m = i + 1;
    }
    ASSERT_TRUE(b > 0 && m > 0);
    std::swap(lines[b], lines[m]);
    std::string triphones;
    for (const std::string& line : lines) triphones += line + "\n";
    std::ofstream(folder + "/Triphone", std::ios::binary) << triphones;
    const std::string config = dir.Write(
        "swapped.cfg", Replace(ScratchDir::Read(kWork + "/forms/PlainText.cfg"), model + "\r", folder + "\r"));

    ASSERT_EQ(VREInit(config.c_str()), 0);
    char ba[8], ma[8];
    ASSERT_EQ(VREGetSyl(0, ba), 0);
    ASSERT_EQ(VREGetSyl(5, ma), 0);
    ASSERT_STREQ(ba, "ba");
    ASSERT_STREQ(ma, "ma");
    int checked = 0;
    for (const HeldOut& h : speech) {
        ASSERT_GT(VREPhonalyze(h.wave.c_str()), 0);
        const std::vector<SyllableResult> got = Results();
        ASSERT_EQ(got.size(), h.syllables.size()) << h.wave;
        for (size_t i = 0; i < got.size(); ++i) {
            if (h.syllables[i].id == 0 || h.syllables[i].id == 5) {
                EXPECT_EQ(got[i].syllableId, 5 - h.syllables[i].id) << h.wave << " syllable " << i;
                ++checked;
            }
        }
    }
    VREDestroy();
    EXPECT_GE(checked, 4);
}

// "MIC" measures the noise from the capture device (here SDL's disk driver
// reading the noise wave's samples); every run recomputes the compensation
// from its own recording, so the records are those of the noise-wave mode.
TEST_F(SyllableModelSet, MicrophoneCompensationGivesTheNoiseWaveRecords) {
    speech.resize(2);
    const std::vector<std::string> expected = RecogniseAll(kConfig, speech);
    const std::string raw = dir.Write("noise.raw", ScratchDir::Read(kSet + "/Noise.wav").substr(44));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
    const std::string config =
        dir.Write("mic.cfg", Replace(ScratchDir::Read(kConfig), "NoiseComp " + kSet + "/Noise.wav", "NoiseComp MIC"));
    ASSERT_NE(ScratchDir::Read(config).find("NoiseComp MIC\r\n"), std::string::npos);
    EXPECT_EQ(RecogniseAll(config, speech), expected);
}

// Training is deterministic: a second run writes the same bytes, but for the
// configurations, which name their own folders.
TEST(SyllableTrainer, SameInputsGiveByteIdenticalFiles) {
    ScratchDir scratch;
    bool ok = false;
    RunTool("ASAN_OPTIONS=detect_leaks=0 " + std::string(SYLLABLE_TRAINER) + " " + scratch.File("set") + " " +
                scratch.File("work") + " 2>&1",
            &ok);
    ASSERT_TRUE(ok);
    std::vector<std::pair<std::string, std::string>> files;  // (ours, the build's)
    for (const char* name : {"Noise.wav", "Syllable.lex", "Syllable.tree", "Model/Phoneme", "Model/Genone",
                             "Model/State", "Model/Triphone"}) {
        files.push_back({scratch.File("set/") + name, kSet + "/" + name});
    }
    for (const char* form : {"VersionedTextWIS", "VersionedTextWIG", "VersionedBinaryWIS", "VersionedBinaryWIG",
                             "WigBinary", "WigText", "WisBinary", "PlainText", "Scaled128"}) {
        for (const char* name : {"Phoneme", "Genone", "State", "Triphone"}) {
            const std::string file = std::string(form == std::string("Scaled128") ? "" : "forms/") + form + "/" + name;
            files.push_back({scratch.File("work/") + file, kWork + "/" + file});
        }
    }
    for (const char* name : {"heldout/00.wav", "heldout/00.txt", "Bench.wav", "Bench.txt"}) {
        files.push_back({scratch.File("work/") + name, kWork + "/" + name});
    }
    for (const auto& [ours, built] : files) {
        const std::string bytes = ScratchDir::Read(ours);
        EXPECT_FALSE(bytes.empty()) << ours;
        EXPECT_TRUE(bytes == ScratchDir::Read(built)) << ours;
    }
    RunTool("rm -rf " + scratch.File("set") + " " + scratch.File("work"));
}

}  // namespace
