/*
 * Checks the two word stores: Lexicon, read from a text list of spellings and pronunciations, and
 * TreeLexicon, loaded from a binary file whose leaves carry word ids. Each test puts its input in
 * a ScratchDir, constructs the object and compares its answers. A constructor returns no code, so
 * a failed load shows in the text on standard error, in the fatal flag and in an object that
 * answers as empty. That flag outlives the object, so tests that raise it clear it before and
 * after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lexicon.h"
#include "PhonemeSet.h"
#include "Report.h"
#include "ScratchDir.h"
#include "TreeLexicon.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(LexiconTest, TwoTokenLinesBecomeSyllablesInFileOrder) {
    ScratchDir dir;
    // Three of the eight lines become entries: ba is 0, bi is 1 and a is 2. A line counts only
    // with exactly two tokens; a tab does not separate them, while two spaces act as one. The
    // second ba has two tokens but repeats a spelling, so it is reported and the first
    // pronunciation stays. The last line needs no newline.
    const std::string path = dir.Write("lex",
                                       "ba b_a\r\n"
                                       "skipped\n"
                                       "three tokens here\n"
                                       "tab\tseparated\n"
                                       "\n"
                                       "bi  b_i\n"
                                       "ba b_a_again\n"
                                       "a a");
    CaptureStderr();
    Lexicon lexicon(path.c_str());
    EXPECT_EQ(GetCapturedStderr(), "Error [Lexicon::Lexicon -1] : Duplicate entry [ba]\n");
    ASSERT_EQ(lexicon.Count(), 3);
    char text[64];
    const struct {
        int id;
        const char* text;
    } cases[] = {{0, "ba"}, {1, "bi"}, {2, "a"}, {3, "<s>"}, {4, "</s>"}};
    for (const auto& c : cases) {
        EXPECT_EQ(lexicon.GetSyllable(c.id, text), 0);
        EXPECT_STREQ(text, c.text);
        // Without a buffer the call returns the spelling's length, so a caller can size one first.
        EXPECT_EQ(lexicon.GetSyllable(c.id, nullptr), int(strlen(c.text)));
    }
    EXPECT_EQ(lexicon.GetSyllable(5, text), -1);
    EXPECT_EQ(lexicon.GetSyllable(-1, nullptr), -1);
    EXPECT_STREQ(lexicon.GetEntry(0)->pronunciation, "b_a");  // the CR is gone
    EXPECT_STREQ(lexicon.GetEntry(1)->pronunciation, "b_i");
}

TEST(LexiconTest, TheSyllableAfterTheLastIdIsRefused) {
    ScratchDir dir;
    std::string text;
    // This writes s0 to s65533, one line too many. With 65533 syllables the last id is 65532, and
    // the two markers that follow take 65533 and 65534, still within 16 bits.
    for (int i = 0; i < kMaxSyllables + 1; ++i) text += "s" + std::to_string(i) + " p\n";
    CaptureStderr();
    Lexicon lexicon(dir.Write("lex", text).c_str());
    EXPECT_EQ(GetCapturedStderr(),
              "Error [Lexicon::Lexicon -1] : Lexicon is full. Word [s65533] is not added.\n");
    EXPECT_EQ(lexicon.Count(), kMaxSyllables);
    char spelling[16];
    lexicon.GetSyllable(65532, spelling);
    EXPECT_STREQ(spelling, "s65532");
    EXPECT_EQ(lexicon.GetEntry(65532)->id, 65532);
}

TEST(LexiconTest, MissingFileIsFatal) {
    ClearFatalReport();
    CaptureStderr();
    Lexicon lexicon("/nonexistent/lex");
    EXPECT_EQ(GetCapturedStderr(),
              "FatalError [Lexicon::LoadOrthographyPool -1] : fail to open [/nonexistent/lex]\n");
    EXPECT_TRUE(FatalReported());
    ClearFatalReport();
    EXPECT_EQ(lexicon.Count(), 0);
}

// The folder must be declared before the phoneme set: members are initialised in order of
// declaration, and the set's initialiser writes its file into that folder.
struct TreeFiles {
    ScratchDir dir;
    PhonemeSet phones{dir.Write("Phoneme", "SIL\na\nb\ni\n").c_str()};
    // Has the Python script write the named variant and returns its path. A failed script marks
    // the test as failed but does not stop it, so the path comes back even if no file was made.
    std::string Make(const std::string& variant) {
        const std::string out = dir.File(variant + ".tree");
        bool ok = false;
        RunTool("python3 " PV_TEST_DATA_DIR "/Lexicon/make_tree_lexicon.py " + out + " " + variant,
                &ok);
        EXPECT_TRUE(ok) << variant;
        return out;
    }
};

TEST(TreeLexiconTest, PythonWrittenTreeAnswersItsQueries) {
    TreeFiles f;
    ASSERT_EQ(f.phones.Count(), 4);
    TreeLexicon tree(f.Make("good").c_str(), &f.phones);
    ASSERT_TRUE(tree.IsLoaded());
    EXPECT_EQ(tree.NumInternalNodes(), 3);
    EXPECT_EQ(tree.NumLeafNodes(), 4);
    EXPECT_EQ(tree.NumWords(), 5);
    EXPECT_EQ(tree.MaxInternalChildren(), 2);
    EXPECT_EQ(tree.MaxLeafChildren(), 2);

    uint16_t phones[4], nodes[4];
    // Children come back in the order of the file, not sorted by phone. The two arrays run in
    // parallel: phone 2 leads to node 1 and phone 1 to node 2, which GetInternalPhone confirms
    // below.
    ASSERT_EQ(tree.GetInternalChildren(0, phones, nodes), 2);
    EXPECT_EQ(std::vector<uint16_t>(phones, phones + 2), (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(std::vector<uint16_t>(nodes, nodes + 2), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(tree.GetInternalChildNodes(1, nodes), 0);
    // Leaves are numbered apart from internal nodes, so node 1 has no internal child yet has
    // leaves 1 and 2.
    ASSERT_EQ(tree.GetLeafChildren(1, phones, nodes), 2);
    EXPECT_EQ(std::vector<uint16_t>(phones, phones + 2), (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(std::vector<uint16_t>(nodes, nodes + 2), (std::vector<uint16_t>{1, 2}));
    ASSERT_EQ(tree.GetLeafChildNodes(2, nodes), 1);
    EXPECT_EQ(nodes[0], 3);
    EXPECT_EQ(tree.GetLeafChildNodes(3, nodes), 0);  // outside the tree

    const uint16_t* ids = nullptr;
    int count = -1;
    // This call sets a pointer and a count instead of filling a buffer. Leaf 1 holds words 0 and
    // 4, two words that share one path.
    EXPECT_EQ(tree.GetLeafWords(1, &ids, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 4);
    tree.GetLeafWords(3, &ids, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], 3);

    EXPECT_EQ(tree.GetInternalPhone(0), f.phones.GetSilenceId());
    EXPECT_EQ(tree.GetInternalPhone(1), 2);
    EXPECT_EQ(tree.GetInternalPhone(2), 1);
    EXPECT_EQ(tree.GetLeafPhone(2), 3);
    EXPECT_EQ(tree.GetLeafPhone(3), 2);
    // Leaves are 0 to 3. A phone lookup outside them answers -1, where a child lookup answers a
    // count of 0.
    EXPECT_EQ(tree.GetLeafPhone(4), -1);
}

TEST(TreeLexiconTest, WhatFollowsTheAnnouncedArraysIsIgnored) {
    TreeFiles f;
    // A file longer than its header announces is accepted; a shorter one is refused, as the
    // cut-short case below shows.
    TreeLexicon tree(f.Make("trailing-bytes").c_str(), &f.phones);
    ASSERT_TRUE(tree.IsLoaded());
    EXPECT_EQ(tree.NumInternalNodes(), 3);
    EXPECT_EQ(tree.NumLeafNodes(), 4);
    const uint16_t* ids = nullptr;
    int count = 0;
    tree.GetLeafWords(3, &ids, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], 3);
}

TEST(TreeLexiconTest, BrokenTreesAreRefusedAndLeaveNothing) {
    TreeFiles f;
    // The first rows break ranges and ids, the next two the size: the header's counts must not
    // call for more bytes than the file holds. The rest have valid links that form no tree. A
    // cycle cut off from the root can give each of its nodes a single parent, so counting parents
    // does not find it; checking what the root reaches does.
    const struct {
        const char* variant;
        std::string report;
    } cases[] = {
        {"node-out-of-range", "The internal links of [%] are out of range."},
        {"range-past-array", "The leaf child ranges of [%] are out of range."},
        {"ranges-out-of-order", "The word ranges of [%] are out of range."},
        {"word-out-of-range", "The word ids of [%] are out of range."},
        {"cut-short", "[%] holds 96 bytes, its header announces 98."},
        {"leaf-count-too-large", "[%] holds 98 bytes, its header announces 170."},
        {"leaf-two-parents", "[%] is not a tree: leaf [2] has 2 parents."},
        {"shared-paths", "[%] is not a tree: internal node [1] has 2 parents."},
        {"chain-back", "[%] is not a tree: internal node [1] has 2 parents."},
        {"chain-back-to-root", "[%] is not a tree: a link leads back to the root."},
        {"unreached-cycle", "[%] is not a tree: internal node [2] is not reached from the root."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        const std::string path = f.Make(c.variant);
        std::string report = c.report;
        // The path is known only once the file is made, so it takes the place of the % here.
        report.replace(report.find('%'), 1, path);
        // Cleared for each case; otherwise the flag left by the case before would satisfy the
        // check below.
        ClearFatalReport();
        CaptureStderr();
        TreeLexicon tree(path.c_str(), &f.phones);
        EXPECT_EQ(GetCapturedStderr(), "FatalError [TreeLexicon::TreeLexicon -1] : " + report + "\n");
        EXPECT_TRUE(FatalReported());
        EXPECT_FALSE(tree.IsLoaded());
        EXPECT_EQ(tree.NumInternalNodes(), 0);
        EXPECT_EQ(tree.NumLeafNodes(), 0);
        uint16_t nodes[4];
        // Even the root, which a loaded tree has, must answer with no children after a refusal.
        EXPECT_EQ(tree.GetInternalChildNodes(0, nodes), 0);
    }
    ClearFatalReport();
    CaptureStderr();
    // 65536 is the first count that 16 bits cannot hold. Its report names another source than the
    // cases above, so it stands outside their table.
    TreeLexicon huge(f.Make("huge-word-count").c_str(), &f.phones);
    EXPECT_EQ(GetCapturedStderr(),
              "FatalError [TreeLexicon -1] : sizeof(WordID) == 2 but fNumWord = 65536\n");
    ClearFatalReport();
}

}  // namespace
