/*
 * Checks that the acoustic model loaders read equivalent files alike and reject damaged ones with
 * an exact message and an empty result. A small model in memory is turned into file bytes, written
 * to a scratch directory and loaded in dependency order: genones before states, and states and
 * phonemes before triphones. Good models are then scored on fixed frames and compared with each
 * other and with a direct calculation. Scoring goes through caches in both the genones and the
 * states, so these must be reset between frames. Error tests capture stderr around the load and
 * compare the whole text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AcousticModelWriter.h"
#include "GenoneMgr.h"
#include "ModelHeader.h"
#include "PhonemeSet.h"
#include "ScratchDir.h"
#include "StateMgr.h"
#include "Triphone.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Two genones (2 and 1 dimensions) shared by two states of two streams. The
// second weights sit on both sides of the pruning threshold.
TestModel SmallModel() {
    // Both states use genone 0 for dimensions 0 and 1 and genone 1 for dimension 2, so sharing and
    // caching can be observed. Weights appear in the genones and in the streams, because a file of
    // either weighting is made from the same model.
    TestModel m;
    TestGenone g0;
    g0.dimStart = 0;
    g0.weights = {0.6f, 0.0002f, 0.39979f};
    // Several variances are powers of two, so their values and inverses are exact in a float and
    // can be compared with plain equality: 0.25 gives 4.
    g0.gaussians = {{{0.5f, -1.25f}, {1.0f, 0.5f}},
                    {{2.0f, 0.0f}, {0.25f, 2.0f}},
                    {{-0.75f, 1.5f}, {3.0f, 0.125f}}};
    TestGenone g1;
    g1.dimStart = 2;
    g1.weights = {0.99979f, 0.00021f};
    g1.gaussians = {{{0.1f}, {0.7f}}, {{-3.0f}, {1.5f}}};
    m.genones = {g0, g1};
    TestState s0;
    s0.streams = {{2, 1.0f, 0, {0.5f, 0.25f, 0.25f}}, {1, 0.5f, 1, {0.5f, 0.5f}}};
    TestState s1;
    s1.streams = {{2, 0.8f, 0, {0.1f, 0.00021f, 0.89979f}}, {1, 1.0f, 1, {0.0002f, 0.9998f}}};
    m.states = {s0, s1};
    return m;
}

// The states point into the genones. Members are destroyed in reverse order, so declaring genones
// first makes them outlive the states.
struct LoadedModel {
    std::unique_ptr<GenoneMgr> genones;
    std::unique_ptr<StateMgr> states;
};

LoadedModel Load(const ScratchDir& dir, const std::string& genoneBytes,
                 const std::string& stateBytes) {
    LoadedModel m;
    // Genones must be loaded first: the state loader receives the manager, checks its own header
    // against it and resolves genone ids through it.
    m.genones = std::make_unique<GenoneMgr>(dir.Write("Genone", genoneBytes).c_str());
    m.states = std::make_unique<StateMgr>(dir.Write("State", stateBytes).c_str(), m.genones.get());
    return m;
}

std::vector<double> Scores(LoadedModel& m, const std::vector<std::vector<float>>& frames) {
    std::vector<double> scores;
    for (const std::vector<float>& x : frames) {
        // The caches do not notice a new vector. Without both resets the second frame would return
        // the first frame's values.
        m.genones->ResetCache();
        m.states->ResetCache();
        for (int s = 0; s < m.states->Count(); ++s) {
            double v = 0;
            m.states->GetState(s)->LogLikelihood(x.data(), &v);
            // Results are ordered by frame, then state: with two states, frame 1 of state 0 is at
            // index 2.
            scores.push_back(v);
        }
    }
    return scores;
}

// Log density of a diagonal Gaussian in double precision, with 2 pi rounded to 6.28318. x must
// already point at the genone's first dimension. For x = 0.2, mean 0.1 and variance 0.7 the parts
// are 0.178 - 0.919 - 0.007, about -0.748.
double DirectLogDensity(const TestGaussian& g, const float* x) {
    double sum = 0, logVar = 0;
    for (size_t i = 0; i < g.mean.size(); ++i) {
        sum += (x[i] - g.mean[i]) * (x[i] - g.mean[i]) / g.var[i];
        logVar += std::log(double(g.var[i]));
    }
    return -0.5 * logVar - 0.5 * g.mean.size() * std::log(6.28318) - 0.5 * sum;
}

// Plain log-sum-exp over the weights above the threshold.
double DirectMixture(const TestGenone& g, const std::vector<float>& w, const float* x) {
    double p = 0;
    for (size_t k = 0; k < w.size(); ++k) {
        // The comparison is strict and made in float, so a weight of exactly 0.0002f is left out.
        // The remaining weights are not rescaled to sum to 1; the loaded mixtures are expected to
        // behave the same way.
        if (w[k] > 0.0002f) p += w[k] * std::exp(DirectLogDensity(g.gaussians[k], x));
    }
    return std::log(p);
}

// Each frame has three values: the first two feed genone 0 and the third feeds genone 1.
const std::vector<std::vector<float>> kFrames = {{0.3f, -1.0f, 0.2f}, {1.7f, 0.4f, -2.5f}};

// The weighting is stored beside the form because the versioned forms can be written either way.
struct FormCase {
    TestForm form;
    bool wig;
};

TEST(AcousticModelTest, EveryHeaderFormLoadsTheSameModel) {
    const TestModel model = SmallModel();
    const std::vector<FormCase> wig = {{TestForm::kVersionedText, true},
                                       {TestForm::kVersionedBinary, true},
                                       {TestForm::kWigBinary, true},
                                       {TestForm::kWigText, true}};
    const std::vector<FormCase> wis = {{TestForm::kVersionedText, false},
                                       {TestForm::kVersionedBinary, false},
                                       {TestForm::kWisBinary, false},
                                       {TestForm::kPlainText, false}};
    // The groups are compared separately: WIG scores use the genones' weights and WIS scores the
    // streams', which differ in this model, so the two sets of scores are not interchangeable.
    for (const auto& group : {wig, wis}) {
        std::vector<double> reference;
        for (const FormCase& c : group) {
            SCOPED_TRACE(testing::Message() << "form " << int(c.form) << " wig " << c.wig);
            ScratchDir dir;
            CaptureStderr();
            LoadedModel m = Load(dir, GenoneFile(model, c.form, c.wig), StateFile(model, c.form, c.wig));
            EXPECT_EQ(GetCapturedStderr(), "");
            ASSERT_EQ(m.genones->Count(), 2);
            ASSERT_EQ(m.states->Count(), 2);
            EXPECT_EQ(m.genones->IsWig(), c.wig);
            // The binary flag has to be set even for the older headers, which store no flags; the
            // loader must derive it from the tag.
            EXPECT_EQ(m.genones->Flags() & kModelBinary, FormIsBinary(c.form) ? kModelBinary : 0);

            const Genone* g0 = m.genones->GetGenone(0);
            EXPECT_EQ(g0->Dimension(), 2);
            EXPECT_EQ(m.genones->GetGenone(1)->DimStart(), 2);
            EXPECT_EQ(g0->GetGaussian(2)->Variance()[1], 0.125f);
            EXPECT_EQ(g0->GetGaussian(1)->InverseVariance()[0], 4.0f);
            // The mean vector must start on a 16-byte boundary.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(g0->GetGaussian(0)->Mean()) % 16, 0u);
            const State* s1 = m.states->GetState(1);
            EXPECT_EQ(s1->StreamStart(1), 2);
            EXPECT_EQ(s1->StreamWeight(0), 0.8f);
            EXPECT_EQ(s1->GetGenone(1), m.genones->GetGenone(1));
            // 0.0002 is dropped, 0.00021 kept.
            const Mixture& pruned = c.wig ? g0->Weights() : s1->StreamMixture(0);
            // The weight 0.00021 sits in genone 1 for WIG files but in stream 0 of state 1 for WIS
            // files, so the mixture to inspect depends on the weighting.
            const Mixture& kept = c.wig ? m.genones->GetGenone(1)->Weights() : s1->StreamMixture(0);
            if (c.wig) {
                ASSERT_EQ(pruned.count, 2);
                // Pruning closes the gap but keeps the original Gaussian numbers: of 0, 1 and 2
                // the middle one is dropped, so slot 1 now refers to Gaussian 2.
                EXPECT_EQ(pruned.index[1], 2);
                EXPECT_EQ(kept.count, 2);
            } else {
                EXPECT_EQ(s1->StreamMixture(1).count, 1);
                ASSERT_EQ(kept.count, 3);
                EXPECT_EQ(kept.logWeight[1], std::log(0.00021f));
            }

            const std::vector<double> scores = Scores(m, kFrames);
            // The first form of each group is checked against the direct calculation and becomes
            // the reference; the later forms need only equal it.
            if (reference.empty()) {
                reference = scores;
                // Against a direct evaluation of the mixtures (LogAdd's table is coarse).
                for (size_t f = 0; f < kFrames.size(); ++f) {
                    for (size_t s = 0; s < model.states.size(); ++s) {
                        double expected = 0;
                        for (const TestStream& st : model.states[s].streams) {
                            const TestGenone& g = model.genones[st.genone];
                            // The direct density takes no start dimension, so the frame pointer is
                            // advanced here by the genone's dimStart: 0 for genone 0, 2 for genone
                            // 1.
                            const float* xs = kFrames[f].data() + (st.genone == 0 ? 0 : 2);
                            // A state's score is the sum of its streams' log likelihoods, each
                            // multiplied by the stream weight. In state 0 the second stream counts
                            // half.
                            expected += st.weight * DirectMixture(g, c.wig ? g.weights : st.weights, xs);
                        }
                        EXPECT_NEAR(scores[f * 2 + s], expected, 2e-3);
                    }
                }
            } else {
                EXPECT_EQ(scores, reference);  // bit-identical
            }
        }
    }
}

TEST(AcousticModelTest, CrLfTextLoadsAsLf) {
    const TestModel model = SmallModel();
    ScratchDir dir;
    LoadedModel lf = Load(dir, GenoneFile(model, TestForm::kPlainText, false),
                          StateFile(model, TestForm::kPlainText, false));
    std::string states = StateFile(model, TestForm::kPlainText, false), crlf;
    // StateFile writes LF only, so its line ends are converted here, while GenoneFile takes the
    // line end as an argument.
    for (char c : states) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    LoadedModel dos = Load(dir, GenoneFile(model, TestForm::kPlainText, false, 0, "\r\n"), crlf);
    ASSERT_EQ(dos.states->Count(), 2);
    EXPECT_EQ(Scores(dos, kFrames), Scores(lf, kFrames));
}

TEST(AcousticModelTest, MismatchedFilesDiscardTheStates) {
    const TestModel model = SmallModel();
    // The first pair differs in weighting; the second agrees in weighting but not in rate code.
    // The rate message names the state file's code first, then the genone file's. Text against
    // binary is no mismatch in itself.
    struct Case {
        std::string genone, state, report;
    } cases[] = {
        {GenoneFile(model, TestForm::kWisBinary, false), StateFile(model, TestForm::kWigText, true),
         "Error [StateMgr::ReadState -1] : Weighting type mismatched\n\n"},
        {GenoneFile(model, TestForm::kVersionedText, true, 0x2000),
         StateFile(model, TestForm::kVersionedBinary, true, 0x1000),
         "Error [StateMgr::ReadState -1] : Sampling rate mismatched [0x1000, 0x2000]\n\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        CaptureStderr();
        LoadedModel m = Load(dir, c.genone, c.state);
        EXPECT_EQ(GetCapturedStderr(), c.report);
        // A mismatch costs only the states; the genones loaded before it stay usable.
        EXPECT_EQ(m.genones->Count(), 2);
        EXPECT_EQ(m.states->Count(), 0);
    }
    // A code of 0 on either side never mismatches.
    ScratchDir dir;
    LoadedModel m = Load(dir, GenoneFile(model, TestForm::kVersionedText, true, 0),
                         StateFile(model, TestForm::kVersionedBinary, true, 0x1000));
    EXPECT_EQ(m.states->Count(), 2);
}

TEST(AcousticModelTest, CachesEvaluateSharedGaussiansOncePerFrame) {
    const TestModel model = SmallModel();
    for (bool wig : {true, false}) {
        ScratchDir dir;
        const TestForm form = wig ? TestForm::kWigBinary : TestForm::kWisBinary;
        LoadedModel m = Load(dir, GenoneFile(model, form, wig), StateFile(model, form, wig));
        ASSERT_EQ(m.states->Count(), 2);
        State* s0 = m.states->GetState(0);
        State* s1 = m.states->GetState(1);
        double first = 0, again = 0, other = 0, fresh = 0;
        // Fills the caches with densities for frame 0; the calls below pass frame 1 on purpose, to
        // show that the vector is ignored while the caches are filled.
        s0->LogLikelihood(kFrames[0].data(), &first);
        EXPECT_TRUE(m.genones->GetGenone(0)->GetGaussian(0)->IsCached());
        // Asked again in the same frame, with another vector: the cached value.
        s0->LogLikelihood(kFrames[1].data(), &again);
        EXPECT_EQ(again, first);
        // The second state reuses the first frame's Gaussian densities.
        s1->LogLikelihood(kFrames[1].data(), &other);
        // Each manager clears its own caches, so both calls are needed before state 1 can be
        // evaluated afresh.
        m.genones->ResetCache();
        m.states->ResetCache();
        EXPECT_FALSE(m.genones->GetGenone(0)->GetGaussian(0)->IsCached());
        EXPECT_FALSE(m.genones->GetGenone(0)->IsCached());
        EXPECT_FALSE(s0->IsCached());
        s1->LogLikelihood(kFrames[0].data(), &fresh);
        // other was requested with frame 1 but computed from the densities cached for frame 0, so
        // it must equal a fresh evaluation of frame 0 exactly.
        EXPECT_EQ(other, fresh);
    }
}

// Broken files, each a copy of a good one with one fault.
TEST(AcousticModelTest, BrokenModelFilesLeaveNothingLoaded) {
    const TestModel model = SmallModel();
    const std::string wigBin = GenoneFile(model, TestForm::kWigBinary, true);
    const std::string wisText = GenoneFile(model, TestForm::kPlainText, false);
    const std::string goodStates = StateFile(model, TestForm::kPlainText, false);
    // Changes the first match only, and may change the length. The check on the position catches a
    // search text that the writer no longer produces, which would otherwise leave the case without
    // its fault.
    const auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Overwrites in place, so later offsets stay valid. Callers give the byte count explicitly
    // because the patches contain NULs, which would end an ordinary C string.
    const auto patched = [](std::string s, size_t at, const std::string& bytes) {
        return s.replace(at, bytes.size(), bytes);
    };
    TestModel nanMean = model, zeroVar = model, badGenoneRef = model;
    nanMean.genones[1].gaussians[0].mean[0] = NAN;
    zeroVar.genones[0].gaussians[1].var[1] = 0.0f;
    // Writing 5 here would make StateFile index past the two genones. The value 0 makes the line
    // read "GenoneID 0 0", which occurs in state 1 alone and can be replaced in the text.
    badGenoneRef.states[1].streams[1].genone = 0;  // made out of range below

    // Binary cases patch WIG offsets: the count at 16, the first id at 20, the Gaussian count at
    // 26, where bytes 01 04 read as 1025, one above the limit. Text cases rely on the first match:
    // "Dimension 1" skips genone 0, whose dimension is 2, and hits genone 1.
    struct Case {
        const char* name;
        std::string genone;
        std::string report;
    } genoneCases[] = {
        {"short header", "NumGen", "Error [GenoneMgr::GenoneMgr -1] : Fail to get header\n"},
        {"unknown weighting", replaced(GenoneFile(model, TestForm::kVersionedText, true), "VREAMVer 100", "VREAMVer 300"),
         "Error [GenoneMgr::GenoneMgr -1] : Unknown weighting mode 0x300\n\n"},
        {"no version", replaced(GenoneFile(model, TestForm::kVersionedText, true), "VREAMVer 100", "VREAMVer ??"),
         "Error [GenoneMgr::GenoneMgr -1] : Fail to get version\n\n"},
        {"data offset past the end", patched(GenoneFile(model, TestForm::kVersionedBinary, true), 8, std::string("\xff\xff\0\0", 4)),
         "Error [GenoneMgr::GenoneMgr -1] : Fail to get VerHeader\n\n"},
        {"huge count", patched(wigBin, 16, std::string("\xff\xff\x00\x00", 4)),
         "Error [GenoneMgr::LoadWIGBinary -1] : Fail to get NumGenone\n"},
        {"wrong id", patched(wigBin, 20, std::string("\x07\0\0\0", 4)),
         "Error [GenoneMgr::LoadWIGBinary -1] : GenoneID [0] error\n"},
        {"too many Gaussians", patched(wigBin, 26, std::string("\x01\x04", 2)),
         "Error [GenoneMgr::LoadWIGBinary -1] : numGauss = 1025 exceed kMaxNumGaussPerGenone = 1024\n"},
        {"cut in the variances", wigBin.substr(0, wigBin.size() - 2),
         "Error [GenoneMgr::LoadWIGBinary -1] : data corrupted at number of var in GenoneID [1]\n\n"},
        {"text dimension too large", replaced(wisText, "Dimension 1", "Dimension 300"),
         "Error [Genone::Genone -1] : dim = 300 exceed kMaxDim = 256\n\n"},
        {"text count keyword", replaced(wisText, "NumGenone", "NumGenome"),
         "Error [GenoneMgr::LoadWISText -1] : Fail to get NumGenone\n"},
        {"text mean missing", replaced(wisText, "Mean 0.100000001", "Means 0.1"),
         "Error [GenoneMgr::LoadWISText -1] : data corrupted at [Mean].\n\n"},
        {"text too few values", replaced(wisText, "Var 1 0.5", "Var 1"),
         "Error [GenoneMgr::LoadWISText -1] : data corrupted at number of var.\n\n"},
        {"text cut short", wisText.substr(0, wisText.rfind("Var")),
         "Error [GenoneMgr::LoadWISText -1] : data corrupted at line number [Var].\n\n"},
        {"NaN mean", GenoneFile(nanMean, TestForm::kPlainText, false),
         "Error [Genone::SetMean -1] : mean [0] of gauss [0] is not a finite number.\n\n"},
        {"zero variance", GenoneFile(zeroVar, TestForm::kWigBinary, true),
         "Error [Genone::SetMean -1] : var [1] of gauss [1] is not a finite number above 0.\n\n"},
        {"weight count", replaced(GenoneFile(model, TestForm::kWigText, true), "GaussWeight 0.999790013 ", "GaussWeight "),
         "Error [GenoneMgr::LoadWIGText -1] : data corrupted at number of Gaussian of [GaussWeight].\n\n"},
    };
    for (const Case& c : genoneCases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        CaptureStderr();
        GenoneMgr genones(dir.Write("Genone", c.genone).c_str());
        EXPECT_EQ(GetCapturedStderr(), c.report);
        // The set must be empty even when the fault is in the last genone, as in the cut file,
        // where genone 0 was complete.
        EXPECT_EQ(genones.Count(), 0);
    }

    std::string badRef = StateFile(badGenoneRef, TestForm::kPlainText, false);
    badRef = replaced(badRef, "GenoneID 0 0", "GenoneID 0 5");
    // Here the genone field of Case holds the state file. Adding "StreamWeight 0.8" to the search
    // picks state 1, since both states have the same DimStream line; 3 + 1 then contradicts its
    // dimension of 3. The binary file cut at 60 bytes ends inside the first stream's weights,
    // which occupy bytes 52 to 63.
    Case stateCases[] = {
        {"stream dimensions", replaced(goodStates, "DimStream 2 1\nStreamWeight 0.8", "DimStream 3 1\nStreamWeight 0.8"),
         "Error [State::State -1] : fDimension [3] != streamDim [4]\n\n"},
        {"genone that does not exist", badRef,
         "Error [StateMgr::LoadWISText -1] : GenoneID [5] of State 1 does not exist\n"},
        {"item name", replaced(goodStates, "StreamWeight", "StreamWeights"),
         "Error [StateMgr::ReadItemLine -1] : Required Item [StreamWeight] != Read Item [StreamWeights]\n"},
        {"item count", replaced(goodStates, "DimStream 2 1", "DimStream 2"),
         "Error [StateMgr::ReadItemLine -1] : Required numItem [2] != Read numItem [1]\n"},
        {"state id", replaced(goodStates, "StateID 1", "StateID 2"),
         "Error [StateMgr::LoadWISText -1] : StateID [1] error\n\n"},
        {"stream count", replaced(goodStates, "NumStream 2", "NumStream 17"),
         "Error [StateMgr::LoadWISText -1] : numStream [17] exceeds limit [16]\n"},
        {"weights of the wrong count", replaced(goodStates, "NumGaussian 3 2", "NumGaussian 2 2"),
         "Error [State::SetStream -1] : In stream [0], numGauss=2 != genone's Gauss Number [3]\n\n"},
        {"binary cut short", StateFile(model, TestForm::kWisBinary, false).substr(0, 60),
         "Error [StateMgr::LoadWISBinary -1] : GaussWeight data corrupted in State 0\n"},
        {"binary count", patched(StateFile(model, TestForm::kWigBinary, true), 16, std::string("\0\0\0\x10", 4)),
         "Error [StateMgr::LoadWIGBinary -1] : fail to get NumState\n"},
    };
    for (const Case& c : stateCases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // The expected message tells which weighting the state file has. A genone file of the
        // other weighting would be reported as a mismatch before the intended fault is reached.
        const bool wig = c.report.find("WIG") != std::string::npos;
        GenoneMgr genones(dir.Write("Genone", wig ? wigBin : wisText).c_str());
        ASSERT_EQ(genones.Count(), 2);
        // Capture begins after the genones are loaded, so the text compared comes from the state
        // loader alone.
        CaptureStderr();
        StateMgr states(dir.Write("State", c.genone).c_str(), &genones);
        EXPECT_EQ(GetCapturedStderr(), c.report);
        EXPECT_EQ(states.Count(), 0);
    }
}

TEST(PhonemeSetTest, TextAndBinaryGiveSortedIds) {
    ScratchDir dir;
    ModelBytes binary;
    binary.bytes.append("VREACOUSTICS\0\0\0\0", 16);
    binary.Put<int32_t>(4);
    for (const char* name : {"t", "SIL", "aa", "B"}) {
        binary.Put<uint8_t>(uint8_t(strlen(name)));
        // A binary entry is a length byte, the name and a closing NUL that the length does not
        // count; SIL takes five bytes with the length 3.
        binary.bytes.append(name, strlen(name) + 1);
    }
    // The text mixes CRLF, a second word after a name, blank lines and a last line without a line
    // end; none of these may change the four names read.
    for (const std::string& bytes : {std::string("t\r\nSIL extra\naa\n\n  \nB"), binary.bytes}) {
        PhonemeSet phones(dir.Write("Phoneme", bytes).c_str());
        ASSERT_EQ(phones.Count(), 4);
        // Ids follow byte order, not file order, so capitals precede small letters: B, SIL, aa, t
        // become 0 to 3.
        EXPECT_EQ(phones.GetPhonemeId("B"), 0);
        EXPECT_EQ(phones.GetPhonemeId("SIL"), 1);
        EXPECT_EQ(phones.GetPhonemeId("aa"), 2);
        EXPECT_EQ(phones.GetPhonemeId("t"), 3);
        EXPECT_EQ(phones.GetSilenceId(), 1);
        // The wildcard resolves to a reserved id although no file lists it, and it is not included
        // in Count.
        EXPECT_EQ(phones.GetPhonemeId("*"), kAnyPhoneId);
        EXPECT_EQ(phones.GetPhonemeId("x"), -1);
        char name[kMaxPhonemeName + 1];
        EXPECT_EQ(phones.GetPhoneme(kAnyPhoneId, name), 0);
        EXPECT_STREQ(name, "*");
        EXPECT_EQ(phones.GetPhoneme(2, name), 0);
        EXPECT_STREQ(name, "aa");
        CaptureStderr();
        // With four phonemes the last id is 3, so 4 is the first one out of range.
        EXPECT_EQ(phones.GetPhoneme(4, name), -1);
        EXPECT_EQ(GetCapturedStderr(),
                  "Error [PhonemeSet::GetPhoneme -1] : Phoneme ID is out of range.\n");
    }
}

TEST(PhonemeSetTest, BrokenFilesLeaveAnEmptySet) {
    ScratchDir dir;
    // The length 27 includes the literal's own closing NUL. After a complete SIL entry the second
    // one announces five characters but only that one byte follows, so phoneme 1 is reported.
    std::string cutName("VREACOUSTICS\0\0\0\0\x02\0\0\0\x03SIL\0\x05", 27);
    std::string lateNul("VREACOUSTICS\0\0\0\0\x01\0\0\0\x03SILx", 24);
    std::string many;
    // Ids 0 to 2048 make 2049 names, one more than the limit. The set also lacks SIL, but the
    // count is what gets reported.
    for (int i = 0; i < 2049; ++i) many += "p" + std::to_string(i) + "\n";
    const std::string path = dir.File("missing");
    struct Case {
        std::string bytes, report;
    } cases[] = {
        {"aa\nbb\n", "Error [PhonemeSet::PhonemeSet -1] : Silence [SIL] is missing in the phoneme set file [" + dir.File("Phoneme") + "].\n"},
        {cutName, "Error [PhonemeSet::PhonemeSet -1] : Phoneme 1 data corupted.\n"},
        {lateNul, "Error [PhonemeSet::PhonemeSet -1] : Phoneme 0 data corupted.\n"},
        {many, "Error [PhonemeSet::PhonemeSet -1] : Phoneme number exceeds 2048.\n"},
        {"SIL\n" + std::string(40, 'x') + "\n", "Error [PhonemeSet::PhonemeSet -1] : Phoneme 1 data corupted.\n"},
    };
    for (const Case& c : cases) {
        CaptureStderr();
        PhonemeSet phones(dir.Write("Phoneme", c.bytes).c_str());
        EXPECT_EQ(GetCapturedStderr(), c.report);
        EXPECT_EQ(phones.Count(), 0);
    }
    CaptureStderr();
    PhonemeSet none(path.c_str());
    EXPECT_EQ(GetCapturedStderr(), "Error [PhonemeSet::PhonemeSet -1] : Fail to open [" + path + "].\n\n");
}

// Phonemes sort to SIL = 0, a = 1, b = 2, and there are two states, 0 and 1; the triphone tables
// below depend on these numbers. Members are declared in dependency order, so the states are
// destroyed before the genones they refer to.
struct TriphoneFixture {
    ScratchDir dir;
    TestModel model = SmallModel();
    std::unique_ptr<PhonemeSet> phones;
    std::unique_ptr<GenoneMgr> genones;
    std::unique_ptr<StateMgr> states;
    TriphoneFixture() {
        phones = std::make_unique<PhonemeSet>(dir.Write("Phoneme", "SIL\nb\na\n").c_str());
        genones = std::make_unique<GenoneMgr>(dir.Write("Genone", GenoneFile(model, TestForm::kWisBinary, false)).c_str());
        states = std::make_unique<StateMgr>(dir.Write("State", StateFile(model, TestForm::kWisBinary, false)).c_str(), genones.get());
    }
    // The returned manager is given plain pointers to the fixture's states and phonemes, so the
    // fixture has to outlive it.
    std::unique_ptr<TriphoneMgr> Load(const std::string& bytes) {
        return std::make_unique<TriphoneMgr>(dir.Write("Triphone", bytes).c_str(), states.get(), phones.get());
    }
};

TEST(TriphoneTest, TextAndBinaryTablesFindTheirTriphones) {
    TriphoneFixture f;
    ModelBytes binary;
    binary.bytes.append("VREACOUSTICS\0\0\0\0", 16);
    binary.Put<int32_t>(2);
    // Each list is left, centre, right, number of states, then the state ids, while the text form
    // puts the centre first. So 2, 1, 0, 2, 1, 0 is a(b,SIL) with states 1 and 0, and 2047 stands
    // for the wildcard.
    for (const auto& t : {std::vector<int>{2047, 1, 2047, 1, 1}, std::vector<int>{2, 1, 0, 2, 1, 0}}) {
        binary.Put<int16_t>(int16_t(t[0]));
        binary.Put<int16_t>(int16_t(t[1]));
        binary.Put<int16_t>(int16_t(t[2]));
        binary.Put<int32_t>(t[3]);
        for (int k = 0; k < t[3]; ++k) binary.Put<int32_t>(t[4 + k]);
    }
    const std::string text =
        "NumTriphone 2\r\nTriphone a(*,*)\r\nStates 1\r\nTriphone a(b,SIL)\nStates 1 0\n";
    for (const std::string& bytes : {text, binary.bytes}) {
        std::unique_ptr<TriphoneMgr> t = f.Load(bytes);
        ASSERT_EQ(t->Count(), 2);
        EXPECT_EQ(t->FindTriphone("a(*,*)"), 0);
        EXPECT_EQ(t->FindTriphone("a(b,SIL)"), 1);
        // The stored a(*,*) does not answer for this context: lookup is exact, and a caller
        // wanting a wildcard entry must ask for it by name.
        EXPECT_EQ(t->FindTriphone("a(SIL,b)"), -1);
        EXPECT_EQ(t->FindTriphone("a(x,b)"), -1);
        EXPECT_EQ(t->FindTriphone("a"), -1);
        const Triphone* p = t->GetTriphone("a(b,SIL)");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->numStates, 2);
        // The triphone shares the state manager's objects and keeps the order of the table, here
        // state 1 before state 0.
        EXPECT_EQ(p->states[0], f.states->GetState(1));
        EXPECT_EQ(p->states[1], f.states->GetState(0));
        EXPECT_EQ(t->Flags() & 0xF0, bytes == text ? 0 : kModelBinary);
    }
}

TEST(TriphoneTest, BrokenTablesLeaveNothingLoaded) {
    TriphoneFixture f;
    const char* tag = "Error [TriphoneMgr::TriphoneMgr -1] : ";
    // Reports are given without the common prefix and final line end, which are added in the
    // comparison. State 2 is the first id that does not exist, as the fixture has two states. In
    // the case that announces two triphones and supplies one, the entry already read must be
    // dropped as well.
    struct Case {
        std::string bytes, report;
    } cases[] = {
        {"NumTriphone 1\nTriphone a(*,x)\nStates 0\n", "Unrecognized Phoneme [x]."},
        {"NumTriphone 1\nTriphone a(*)\nStates 0\n", "Triphone [a(*)] is not written centre(left,right)."},
        {"NumTriphone 1\nTriphone a(*,*)\nStates 0 2\n", "State [2] of Triphone 0 does not exist"},
        {"NumTriphone 1\nTriphone a(*,*)\nStatus 0\n", "States corrupted."},
        {"NumTriphone 2\nTriphone a(*,*)\nStates 0\n", "read triphone number [1] != desired number [2]."},
        {"NumTriphone 1\nTriphone " + std::string(600, 'a') + "(*,*)\nStates 0\n",
         "Triphone [] is not written centre(left,right)."},
        {"NumTriphones 1\n", "[NumTriphone] error.\n"},
        {std::string("VREACOUSTICS\0\0\0\0\x01\0\0\0\x05\0\0\0\xff\x07\x01\0\0\0\0\0\0\0", 32),
         "Triphone 0 data corupted"},
    };
    for (const Case& c : cases) {
        CaptureStderr();
        std::unique_ptr<TriphoneMgr> t = f.Load(c.bytes);
        EXPECT_EQ(GetCapturedStderr(), tag + c.report + "\n");
        EXPECT_EQ(t->Count(), 0);
    }
}

}  // namespace
