/*
 * Exercises the unigram table of BigramLM, both standing alone and reached through TrigramLM.
 * Scores go in by word id with SetUnigram; ComputeAvgMinMaxUnigram then goes over the table,
 * returning 0 when it is filled and -1 with one line on standard error when entries are empty or
 * there are none. Standard error is captured around that call, so the text must match to the
 * letter.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Memory.h"
#include "TrigramLM.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(LanguageModelTest, FlatUnigramOfALexicon) {
    const int syllables = 600;
    auto lm = std::make_unique<TrigramLM>();
    BigramLM* bigram = lm->Bigram();
    EXPECT_EQ(lm->Order(), 0);
    for (int w = 0; w < syllables + 2; ++w) bigram->SetUnigram(w, 0.0f, 0.0f);
    CaptureStderr();
    EXPECT_EQ(bigram->ComputeAvgMinMaxUnigram(), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(lm->Order(), 1);
    EXPECT_EQ(bigram->NumEntries(), syllables + 2);
    EXPECT_EQ(bigram->Capacity(), 1024);
    EXPECT_EQ(bigram->GetUnigram(syllables + 1), 0.0f);
    EXPECT_EQ(bigram->Average(), 0.0f);
    EXPECT_EQ(bigram->Minimum(), 0.0f);
    EXPECT_EQ(bigram->Maximum(), 0.0f);
    MemTagStats stats;
    ASSERT_TRUE(MemGetTagStats("BigramLM(fUnigramTable)", &stats));
    // The table is charged for its capacity, not for the 602 entries in use: 1024 entries of 8
    // bytes are 8192.
    EXPECT_EQ(stats.current, 1024 * 8);
}

TEST(LanguageModelTest, OneHighWordLeavesTheEntriesBelowItEmpty) {
    BigramLM bigram;
    bigram.SetUnigram(1000, -2.0f, -1.5f);
    EXPECT_EQ(bigram.Capacity(), 1024);
    // The count is the highest id plus one, so ids 0 to 999 exist but are empty; these are the
    // 1000 entries the report below names.
    EXPECT_EQ(bigram.NumEntries(), 1001);
    EXPECT_EQ(bigram.GetUnigram(999), kLmNotSet);
    EXPECT_EQ(bigram.GetUnigram(1000), -2.0f);
    CaptureStderr();
    EXPECT_EQ(bigram.ComputeAvgMinMaxUnigram(), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "Error [BigramLM::ComputeAvgMinMaxUnigram -1] : [1000] unigram prob and [1000] "
              "unigram backoff entries are empty\n");
    EXPECT_EQ(bigram.Minimum(), kLmNotSet);
    EXPECT_EQ(bigram.Maximum(), -2.0f);

    // A backoff of exactly "not set" keeps the stored one; a positive score counts as 0.
    bigram.SetUnigram(1000, 0.5f, kLmNotSet);
    EXPECT_EQ(bigram.GetBackoff(1000), -1.5f);
    TrigramLM lm;
    lm.Bigram()->SetUnigram(3, 0.5f, 0.0f);
    EXPECT_EQ(lm.WordScore(3), 0.0f);
    // The stored value stays 0.5: the limit to 0 is applied when WordScore reads it, not when it
    // is set.
    EXPECT_EQ(lm.Bigram()->GetUnigram(3), 0.5f);
}

TEST(LanguageModelTest, EmptyTableIsReported) {
    BigramLM bigram;
    CaptureStderr();
    EXPECT_EQ(bigram.ComputeAvgMinMaxUnigram(), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "Error [BigramLM::ComputeAvgMinMaxUnigram -1] : [0] unigram prob and [0] unigram "
              "backoff entries are empty\n");
}

}  // namespace
