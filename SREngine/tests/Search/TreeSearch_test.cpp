#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Feature.h"
#include "GenoneMgr.h"
#include "Lexicon.h"
#include "LookAhead.h"
#include "PhonemeSet.h"
#include "Resource.h"
#include "ScratchDir.h"
#include "StateMgr.h"
#include "ToneFixture.h"
#include "TreeLexicon.h"
#include "TreeSearch.h"
#include "Triphone.h"
#include "TrigramLM.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

struct Entry {
    int word, start, end;
    bool operator==(const Entry& o) const { return word == o.word && start == o.start && end == o.end; }
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{" << e.word << ", " << e.start << ", " << e.end << "}";
}

std::string Frames(char c, int n) { return std::string(n, c); }

// The recognizer's objects over the tone model, driven as a run drives them.
struct ToneSearch {
    ScratchDir dir{true};
    std::unique_ptr<Feature> feature;
    std::unique_ptr<PhonemeSet> phones;
    std::unique_ptr<GenoneMgr> genones;
    std::unique_ptr<StateMgr> states;
    std::unique_ptr<TriphoneMgr> triphones;
    std::unique_ptr<Lexicon> lexicon;
    std::unique_ptr<TreeLexicon> tree;
    TrigramLM lm;
    std::unique_ptr<TreeSearch> search;

    // unigram: every syllable's log probability, or perWord[w] for the first
    // ones; below 0 each word costs WeightLM x it.
    explicit ToneSearch(const TreeSearchParameters& p = {}, const std::string& triphoneFile = "",
                        float unigram = 0.0f, const std::vector<float>& perWord = {}) {
        tone::ModelSet set = tone::Estimated(dir.Path());
        if (!triphoneFile.empty()) set.triphones = triphoneFile;
        tone::WriteModelSet(dir.Path(), set);
        const std::string folder = dir.Path();
        feature = std::make_unique<Feature>(new Resource(dir.Write("cfg", tone::FrontEndConfig()).c_str()), true);
        feature->SetStartCondition(0, 1.01f);
        feature->SetEndCondition(1000, 1.02f);
        feature->SetInitialFrames(50);
        phones = std::make_unique<PhonemeSet>((folder + "/Phoneme").c_str());
        genones = std::make_unique<GenoneMgr>((folder + "/Genone").c_str());
        states = std::make_unique<StateMgr>((folder + "/State").c_str(), genones.get());
        triphones = std::make_unique<TriphoneMgr>((folder + "/Triphone").c_str(), states.get(), phones.get());
        lexicon = std::make_unique<Lexicon>((folder + "/Lexicon").c_str());
        tree = std::make_unique<TreeLexicon>((folder + "/TreeLexicon").c_str(), phones.get());
        for (int w = 0; w <= lexicon->Count() + 1; ++w) {
            lm.Bigram()->SetUnigram(w, w < int(perWord.size()) ? perWord[w] : unigram, 0.0f);
        }
        search = std::make_unique<TreeSearch>(feature.get(), triphones.get(), tree.get(), &lm);
        search->SetParameters(p);
    }

    // Search frames of the pattern; the two lead frames go to the wait.
    std::vector<Entry> Run(const std::string& pattern, int capacity = 1000, int* result = nullptr) {
        const std::string wave = dir.File("in.wav");
        remove(wave.c_str());
        EXPECT_TRUE(tone::WriteWave(wave, tone::Samples(Frames('-', tone::kLeadFrames) + pattern)));
        EXPECT_EQ(feature->LoadWaveFile(wave.c_str()), 0);
        std::vector<float> v(tone::kDimension);
        int position = 0, skipped = 0;
        while (feature->GetFeatureVector(0, v.data(), &position) == -1) ++skipped;
        EXPECT_EQ(skipped, 1);
        EXPECT_EQ(search->InitializeDecode(-1, lexicon->Count()), 0);
        std::vector<int32_t> ids(capacity + 1, -7), starts(capacity + 1), ends(capacity + 1);
        std::vector<float> scores(capacity + 1);
        int count = -1;
        const int r = search->Decode(ids.data(), starts.data(), ends.data(), scores.data(), capacity, &count);
        if (result) *result = r;
        EXPECT_EQ(ids[capacity], -7) << "written past the capacity";
        EXPECT_EQ(search->Frame(), int(pattern.size()) - 1);
        search->EndDecode();
        std::vector<Entry> out;
        for (int i = 0; i < count; ++i) out.push_back({ids[i], starts[i], ends[i]});
        return out;
    }
};

constexpr int kSentenceStart = 3;  // three syllables

TEST(TreeSearchDecodeTest, TimeModuloOneAndTwo) {
    // 'b' (1) is recognised for the B tone, never its later homophone 'bb'
    // (2): equal word ends keep the first.
    const std::string pattern = Frames('-', 10) + Frames('A', 10) + Frames('B', 10) + Frames('-', 10);
    // Ends in B after an even frame: with modulo 2 only the final word-end step finds it.
    const std::string evenEnd = Frames('-', 10) + Frames('A', 10) + Frames('B', 11);
    for (int modulo : {1, 2}) {
        SCOPED_TRACE(modulo);
        TreeSearchParameters p;
        p.timeModulo = modulo;
        ToneSearch s(p);
        EXPECT_EQ(s.Run(pattern), (std::vector<Entry>{{0, 10, 19}, {1, 20, 29}}));
        EXPECT_EQ(s.Run(evenEnd), (std::vector<Entry>{{0, 10, 19}, {1, 20, 30}}));
    }
}

TEST(TreeSearchDecodeTest, OnlyTheRootMovesItsWordStartInItsLastState) {
    // Leaf 0 is "a"; with one state, every frame of A passes through its last state.
    ToneSearch s({}, "NumTriphone 3\nTriphone A(*,*)\nStates 0\nTriphone B(*,*)\nStates 1 1\n"
                     "Triphone SIL(*,*)\nStates 2\n");
    EXPECT_EQ(s.Run(Frames('-', 10) + Frames('A', 10) + Frames('-', 5)),
              (std::vector<Entry>{{0, 10, 19}}));
}

TEST(TreeSearchDecodeTest, MaxDurationCutsLongModelsButLeafZero) {
    TreeSearchParameters p;
    p.maxDuration = 4;
    ToneSearch s(p, "", -1.0f);  // fewer words are better
    // B (leaf 1) lasts at most 4 frames a word: its 8 frames become several b.
    const std::vector<Entry> b = s.Run(Frames('-', 3) + Frames('B', 8) + Frames('-', 3));
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b.front().start, 3);
    EXPECT_EQ(b.back().end, 10);
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i].word, 1);
        EXPECT_LE(b[i].end - b[i].start + 1, 4) << i;
        if (i > 0) EXPECT_EQ(b[i].start, b[i - 1].end + 1);
    }
    // Leaf 0 ("a") may stay in its last state as long as the tone lasts.
    const std::vector<Entry> a = s.Run(Frames('-', 3) + Frames('A', 8) + Frames('-', 3));
    EXPECT_EQ(a, (std::vector<Entry>{{0, 3, 10}}));
}

TEST(TreeSearchDecodeTest, TheRootExpandsAtAnyDurationFromAnActiveLastState) {
    // "a", a gap of silence, "b", with MinDuration 4. The root (silence)
    // is held to no duration: "b" follows a word end at once, as connected
    // speech does (before, it waited MinDuration frames in the root and "a"
    // ran on into the gap). While its last state is inactive the root
    // enters nothing: a two-state silence passes to its last state first.
    // Its first state moves no word start, so there only the words and
    // their ends are checked.
    const std::string twoStateSilence = "NumTriphone 3\nTriphone A(*,*)\nStates 0 0\nTriphone B(*,*)\n"
                                        "States 1 1\nTriphone SIL(*,*)\nStates 2 2\n";
    const struct {
        const char* kind;
        std::string triphones;
        int gap;
    } cases[] = {
        {"no gap: the root's duration 0", "", 0},
        {"below MinDuration", "", 2},
        {"at MinDuration", "", 4},
        {"after a frame with an inactive last state", twoStateSilence, 1},
        {"two states, below MinDuration", twoStateSilence, 3},
    };
    TreeSearchParameters p;
    p.minDuration = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ToneSearch s(p, c.triphones);
        const int b = 16 + c.gap;
        std::vector<Entry> path =
            s.Run(Frames('-', 10) + Frames('A', 6) + Frames('-', c.gap) + Frames('B', 6) + Frames('-', 6));
        if (!c.triphones.empty()) {
            for (Entry& e : path) e.start = -1;
            EXPECT_EQ(path, (std::vector<Entry>{{0, -1, 15}, {1, -1, b + 5}}));
        } else {
            EXPECT_EQ(path, (std::vector<Entry>{{0, 10, 15}, {1, b, b + 5}}));
        }
    }
}

TEST(TreeSearchDecodeTest, LongSilenceBecomesOneSentenceStartRecord) {
    // Restarts after 21 frames at 31 and again at 52: the second merges into the first.
    const std::string pattern = Frames('-', 5) + Frames('A', 6) + Frames('-', 50) + Frames('B', 6) + Frames('-', 5);
    ToneSearch s;
    EXPECT_EQ(s.Run(pattern),
              (std::vector<Entry>{{0, 5, 10}, {kSentenceStart, 11, 52}, {1, 61, 66}}));
    // Short arrays take the path's first entries.
    int result = -1;
    EXPECT_EQ(s.Run(pattern, 2, &result), (std::vector<Entry>{{0, 5, 10}, {kSentenceStart, 11, 52}}));
    EXPECT_EQ(result, 0);
    // A silence from the start links to no record: nothing to report.
    EXPECT_EQ(s.Run(Frames('-', 45), 1000, &result), std::vector<Entry>{});
    EXPECT_EQ(result, 0);
}

TEST(TreeSearchDecodeTest, CallsOutsideADecoding) {
    ToneSearch s;
    int32_t id[1], start[1], end[1];
    float score[1];
    int count = 5;
    CaptureStderr();
    EXPECT_EQ(s.search->Decode(id, start, end, score, 1, &count), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error [TreeSearch::Decode -1] : Please Call InitializeDecode() first.\n");
    EXPECT_EQ(count, 0);
    s.search->Abort();  // returns at once
    // No vectors at all: the start record is the best end, an empty path.
    ASSERT_EQ(s.search->InitializeDecode(-1, 3), 0);
    count = 5;
    EXPECT_EQ(s.search->Decode(id, start, end, score, 1, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.search->EndDecode(), 0);
}

// Pruning on clear tones: a syllable "a", then "b".
const std::string kClear = Frames('-', 10) + Frames('A', 10) + Frames('B', 10) + Frames('-', 10);
const std::vector<Entry> kClearPath = {{0, 10, 19}, {1, 20, 29}};

TreeSearchParameters Beams(float acoustic, float lookAhead, float extra) {
    TreeSearchParameters p;
    p.beamWidthAs = acoustic;
    p.beamWidthAsLm = lookAhead;
    p.extraBeamWidth = extra;
    return p;
}

TEST(TreeSearchPruningTest, NarrowerBeamsKeepFewerStatesAndTheAnswer) {
    ToneSearch wide;
    ASSERT_EQ(wide.Run(kClear), kClearPath);
    const TreeSearchCounts all = wide.search->Counts();
    ASSERT_GT(all.statesKept, 0);
    // With the flat unigram base and total scores agree: a state stays within
    // the wider of the acoustic and look-ahead beams, and within the
    // look-ahead beam widened by the extra beam.
    const struct {
        const char* kind;
        TreeSearchParameters p;
        bool prunes;
    } cases[] = {
        {"acoustic and look-ahead", Beams(20, 20, 1e6f), true},
        {"look-ahead and extra", Beams(1e6f, 5, 5), true},
        {"all three at 0", Beams(0, 0, 0), true},
        {"acoustic alone", Beams(0, 1e6f, 1e6f), false},
        {"look-ahead alone", Beams(1e6f, 0, 1e6f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ToneSearch s(c.p);
        EXPECT_EQ(s.Run(kClear), kClearPath);
        if (c.prunes) {
            EXPECT_LT(s.search->Counts().statesKept, all.statesKept);
            EXPECT_LT(s.search->Counts().mostStatesKept, all.mostStatesKept);
        } else {
            EXPECT_EQ(s.search->Counts().statesKept, all.statesKept);
        }
    }
}

TEST(TreeSearchPruningTest, TheLookAheadBeamPrunesAPathTheLanguageModelDisfavours) {
    // "b" and "bb" at -3 with WeightLM 10: entering their leaf lowers the
    // total 30 below the path it leaves, the acoustic score not at all.
    const std::vector<float> unigrams = {0.0f, -3.0f, -3.0f};
    const struct {
        const char* kind;
        TreeSearchParameters p;
        bool kept;
    } cases[] = {
        {"defaults", {}, true},
        {"look-ahead 20", Beams(1e6f, 20, 0), false},
        {"look-ahead 40", Beams(1e6f, 40, 0), true},
        {"look-ahead 20, extra 20", Beams(1e6f, 20, 20), true},
        // Within the acoustic beam a state needs only the look-ahead beam
        // widened by the extra one.
        {"look-ahead 20, extra and acoustic wide", Beams(1e6f, 20, 1e6f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ToneSearch s(c.p, "", 0.0f, unigrams);
        const std::vector<Entry> path = s.Run(kClear);
        if (c.kept) {
            EXPECT_EQ(path, kClearPath);
        } else {
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(path.front(), (Entry{0, 10, 19}));
            for (const Entry& e : path) EXPECT_EQ(e.word, 0) << e;
        }
    }
}

TEST(TreeSearchPruningTest, MaxActiveStateNarrowsTheLookAheadBeam) {
    // The acoustic beam admits no state by itself: the look-ahead beam
    // decides. The tones' states lie thousands apart.
    TreeSearchParameters p = Beams(0, 5500, 1e6f);
    ToneSearch wide(p);
    ASSERT_EQ(wide.Run(kClear), kClearPath);
    const TreeSearchCounts beam = wide.search->Counts();
    // At the limit no frame is over it: nothing narrows.
    p.maxActiveState = beam.mostStatesKept;
    ToneSearch atLimit(p);
    EXPECT_EQ(atLimit.Run(kClear), kClearPath);
    EXPECT_EQ(atLimit.search->Counts().statesKept, beam.statesKept);
    // Below it every frame narrows, down to 0.64 of the beam.
    p.maxActiveState = 0;
    ToneSearch narrowed(p);
    EXPECT_EQ(narrowed.Run(kClear), kClearPath);
    EXPECT_LT(narrowed.search->Counts().statesKept, beam.statesKept);
    EXPECT_LT(narrowed.search->Counts().mostStatesKept, beam.mostStatesKept);
}

TEST(TreeSearchPruningTest, WordEndPruningHasOnlyTheRootTokenAndKeepsIt) {
    // Tokens are keyed by their node alone, so every word end goes into the
    // one root token, which holds the best of them: the score word-end
    // pruning measures against. Neither the narrowest word-end beam nor a
    // limit of no word transitions can remove it.
    ToneSearch wide;
    ASSERT_EQ(wide.Run(kClear), kClearPath);
    TreeSearchParameters p;
    p.beamWidthWordEnd = 0;
    p.maxWordTransition = 0;
    p.extraBeamWidth = 0;
    ToneSearch narrow(p);
    EXPECT_EQ(narrow.Run(kClear), kClearPath);
    EXPECT_EQ(narrow.search->Counts().statesKept, wide.search->Counts().statesKept);
}

TEST(LookAheadTest, SingleWordsAndTransitions) {
    ScratchDir dir;
    // 0 "a" (A), 1 "ab" (A B), 2 "b" (B), 3 "bb" (B): node 1 (A) holds "ab" alone.
    const std::vector<tone::Word> words = {{"a", {tone::kA}}, {"ab", {tone::kA, tone::kB}},
                                           {"b", {tone::kB}}, {"bb", {tone::kB}}};
    PhonemeSet phones(dir.Write("Phoneme", "SIL\nA\nB\n").c_str());
    TreeLexicon tree(dir.Write("Tree", tone::TreeLexiconBytes(words)).c_str(), &phones);
    ASSERT_TRUE(tree.IsLoaded());
    ASSERT_EQ(tree.NumInternalNodes(), 2);
    for (float flat : {0.0f, 1.0f}) {
        TrigramLM lm;
        const float p[] = {-1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f};
        for (int w = 0; w < 6; ++w) lm.Bigram()->SetUnigram(w, flat ? 0.0f : p[w], 0.0f);
        LookAhead la(&tree, &lm);
        ASSERT_EQ(la.InitializeWordLookAhead(), 0);
        ASSERT_EQ(la.InitializeUnigramLookAhead(), 0);
        EXPECT_EQ(la.NodeSingleWord(0), kNoSingleWord);
        EXPECT_EQ(la.NodeSingleWord(1), 1);
        SearchToken root{}, inner{};
        root.node = 0;
        inner.node = 1;
        // Leaves in order of creation: 0 A ("a"), 1 B below node 1 ("ab"), 2 B ("b", "bb").
        const struct {
            bool leaf;
            const SearchToken* from;
            int child;
            uint16_t single;
            float delta;
        } cases[] = {
            {false, &root, 1, 1, -1.0f},  // into "ab" alone: word score - root look-ahead
            {true, &root, 0, 0, 0.0f},
            {true, &root, 2, kNoSingleWord, -2.0f},
            {true, &inner, 1, 1, 0.0f},   // below a single word nothing changes
        };
        for (const auto& c : cases) {
            float delta = 99.0f;
            const uint16_t single = c.leaf ? la.LeafTransition(*c.from, c.child, &delta)
                                           : la.InternalTransition(*c.from, c.child, &delta);
            EXPECT_EQ(single, c.single);
            EXPECT_EQ(delta, flat ? 0.0f : c.delta) << c.child;
        }
        EXPECT_EQ(la.GetNodeLookAhead(0), flat ? 0.0f : -1.0f);
        CaptureStderr();
        EXPECT_EQ(la.InitializeWordLookAhead(), -1);
        EXPECT_EQ(GetCapturedStderr(),
                  "FatalError [LookAhead::InitializeWordLookAhead -1] : Tables are not reset to NULL.\n");
    }
}

TEST(LookAheadTest, TheDeepestTreeIsWalkedWithoutRecursion) {
    // 65,536 internal nodes in one chain, one leaf at its end listing syllable 0.
    ScratchDir dir;
    const std::string path = dir.File("deep.tree");
    bool ok = false;
    RunTool("python3 " PV_TEST_DATA_DIR "/Lexicon/make_tree_lexicon.py " + path + " deep-chain", &ok);
    ASSERT_TRUE(ok);
    PhonemeSet phones(dir.Write("Phoneme", "SIL\na\nb\ni\n").c_str());
    TreeLexicon tree(path.c_str(), &phones);
    ASSERT_TRUE(tree.IsLoaded());
    ASSERT_EQ(tree.NumInternalNodes(), 65536);
    TrigramLM lm;
    for (int w = 0; w < 7; ++w) lm.Bigram()->SetUnigram(w, w == 0 ? -2.0f : -1.0f, 0.0f);
    LookAhead la(&tree, &lm);
    ASSERT_EQ(la.InitializeWordLookAhead(), 0);
    ASSERT_EQ(la.InitializeUnigramLookAhead(), 0);
    for (int node : {0, 1, 65535}) {
        EXPECT_EQ(la.NodeSingleWord(node), 0) << node;
        EXPECT_EQ(la.GetNodeLookAhead(node), -2.0f) << node;
    }
    EXPECT_EQ(la.LeafSingleWord(0), 0);
}

}  // namespace
