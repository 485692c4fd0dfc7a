/*
 * Stores a log probability and a backoff weight per word id in one array indexed by the id.
 * SetUnigram grows the array on demand and fills new entries with kLmNotSet, which the getters
 * also return for ids outside it and which ComputeAvgMinMaxUnigram counts as gaps.
 */
#include "BigramLM.h"

#include "Memory.h"
#include "Report.h"

namespace {

constexpr const char* kTag = "BigramLM(fUnigramTable)";
// Word ids are 16-bit in the search; a table beyond this is a caller's error.
constexpr int kMaxWords = 1 << 20;

}  // namespace

BigramLM::~BigramLM() {
    if (fUnigramTable != nullptr) {
        MemFree(fUnigramTable, kTag);
    }
}

void BigramLM::SetUnigram(int w, float p, float b) {
    if (w < 0 || w >= kMaxWords) {
        ReportError("BigramLM::SetUnigram", -1, "word [%d] is out of range.", w);
        return;
    }
    present_ = 1;
    // Grows a step at a time until w fits: from an empty table, word 1300 takes three steps, to
    // 512, 1024 and 1536 entries. The limit on w keeps the byte count at 8 MiB at most, well
    // within an int.
    while (capacity_ <= w) {
        const int grown = capacity_ + kUnigramGrowStep;
        auto* table = static_cast<UnigramEntry*>(
            MemRealloc(kTag, fUnigramTable, grown * static_cast<int>(sizeof(UnigramEntry))));
        if (table == nullptr) {
            return;  // reported fatally by the allocator
        }
        for (int i = capacity_; i < grown; ++i) {
            table[i] = {kLmNotSet, kLmNotSet};
        }
        fUnigramTable = table;
        capacity_ = grown;
    }
    // One past the highest id stored, not the number of ids stored: a first call for word 5 gives
    // 6 entries, of which 0 to 4 are not set.
    if (w + 1 > numEntries_) {
        numEntries_ = w + 1;
    }
    fUnigramTable[w].logProb = p;
    if (b > kLmNotSet) {
        fUnigramTable[w].backoff = b;
    }
}

int BigramLM::ComputeAvgMinMaxUnigram() {
    constexpr const char* kReportTag = "BigramLM::ComputeAvgMinMaxUnigram";
    if (numEntries_ == 0) {
        return ReportError(kReportTag, -1, "[%d] unigram prob and [%d] unigram backoff entries are empty",
                           0, 0);
    }
    double sum = 0.0;
    float lowest = 30000000.0f;
    float highest = kLmNotSet;
    int emptyProb = 0;
    int emptyBackoff = 0;
    for (int i = 0; i < numEntries_; ++i) {
        const UnigramEntry& e = fUnigramTable[i];
        sum += e.logProb;
        lowest = e.logProb < lowest ? e.logProb : lowest;
        highest = e.logProb > highest ? e.logProb : highest;
        emptyProb += e.logProb == kLmNotSet ? 1 : 0;
        emptyBackoff += e.backoff == kLmNotSet ? 1 : 0;
    }
    // Stored even when the call then returns -1, with the not-set values included in the figures.
    // Log probabilities -1 and -3 give average -2, minimum -3 and maximum -1.
    average_ = static_cast<float>(sum / numEntries_);
    minimum_ = lowest;
    maximum_ = highest;
    if (emptyProb != 0 || emptyBackoff != 0) {
        return ReportError(kReportTag, -1,
                           "[%d] unigram prob and [%d] unigram backoff entries are empty",
                           emptyProb, emptyBackoff);
    }
    return 0;
}

float BigramLM::GetUnigram(int w) const {
    return w >= 0 && w < numEntries_ ? fUnigramTable[w].logProb : kLmNotSet;
}

float BigramLM::GetBackoff(int w) const {
    return w >= 0 && w < numEntries_ ? fUnigramTable[w].backoff : kLmNotSet;
}
