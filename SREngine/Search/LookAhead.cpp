#include "LookAhead.h"

#include <vector>

#include "BigramLM.h"
#include "Report.h"
#include "TaggedMemory.h"
#include "TreeLexicon.h"
#include "TrigramLM.h"

namespace {

constexpr char kTag[] = "LookAhead";

}  // namespace

LookAhead::LookAhead(const TreeLexicon* tree, const TrigramLM* lm) : tree_(tree), lm_(lm) {
    order_ = lm != nullptr ? lm->Order() : 0;
    const int width = tree->MaxInternalChildren() > tree->MaxLeafChildren()
                          ? tree->MaxInternalChildren()
                          : tree->MaxLeafChildren();
    width_ = width > 0 ? width : 1;
}

LookAhead::~LookAhead() {
    MemRelease(nodeLookAhead_, kTag);
    MemRelease(leafLookAhead_, kTag);
    MemRelease(nodeSingleWord_, kTag);
    MemRelease(leafSingleWord_, kTag);
}

bool LookAhead::CycleGuard(int depth, const char* tag) {
    // A path longer than the node count runs in a circle.
    if (depth > tree_->NumInternalNodes()) {
        if (!failed_) {
            ReportFatalError(tag, -1, "The tree lexicon is not a tree.");
        }
        failed_ = true;
    }
    return failed_;
}

int LookAhead::InitializeWordLookAhead() {
    constexpr const char* tag = "LookAhead::InitializeWordLookAhead";
    if (nodeSingleWord_ != nullptr || leafSingleWord_ != nullptr) {
        return ReportFatalError(tag, -1, "Tables are not reset to NULL.");
    }
    nodeSingleWord_ = MemArrayFilled<uint16_t>(kTag, tree_->NumInternalNodes(), kNoSingleWord);
    leafSingleWord_ = MemArrayFilled<uint16_t>(kTag, tree_->NumLeafNodes() + 1, kNoSingleWord);
    if (nodeSingleWord_ == nullptr || leafSingleWord_ == nullptr) {
        return -1;
    }
    uint16_t single = kNoSingleWord;
    WordsBelow(0, 0, &single);
    return failed_ ? -1 : 0;
}

// Syllables below the node; *single is the one when there is exactly one.
int LookAhead::WordsBelow(int node, int depth, uint16_t* single) {
    if (CycleGuard(depth, "LookAhead::InitializeWordLookAhead")) {
        return 0;
    }
    std::vector<uint16_t> children(width_);
    int total = 0;
    uint16_t one = kNoSingleWord;
    const int numLeaf = tree_->GetLeafChildNodes(node, children.data());
    for (int i = 0; i < numLeaf; ++i) {
        const uint16_t* ids = nullptr;
        int m = 0;
        tree_->GetLeafWords(children[i], &ids, &m);
        leafSingleWord_[children[i]] = m == 1 ? ids[0] : kNoSingleWord;
        if (m == 1) one = ids[0];
        total += m;
    }
    const int numInternal = tree_->GetInternalChildNodes(node, children.data());
    for (int i = 0; i < numInternal; ++i) {
        uint16_t below = kNoSingleWord;
        const int m = WordsBelow(children[i], depth + 1, &below);
        if (m == 1) one = below;
        total += m;
    }
    nodeSingleWord_[node] = total == 1 ? one : kNoSingleWord;
    *single = nodeSingleWord_[node];
    return total;
}

int LookAhead::InitializeUnigramLookAhead() {
    constexpr const char* tag = "LookAhead::InitializeUnigramLookAhead";
    if (nodeLookAhead_ != nullptr || leafLookAhead_ != nullptr) {
        return ReportFatalError(tag, -1, "Tables are not reset to NULL.");
    }
    nodeLookAhead_ = MemArrayFilled<float>(kTag, tree_->NumInternalNodes(), kInactiveScore);
    leafLookAhead_ = MemArrayFilled<float>(kTag, tree_->NumLeafNodes() + 1, kInactiveScore);
    if (nodeLookAhead_ == nullptr || leafLookAhead_ == nullptr) {
        return -1;
    }
    BestBelow(0, 0);
    return failed_ ? -1 : 0;
}

float LookAhead::BestBelow(int node, int depth) {
    if (CycleGuard(depth, "LookAhead::InitializeUnigramLookAhead")) {
        return kInactiveScore;
    }
    std::vector<uint16_t> children(width_);
    float best = kInactiveScore;
    const int numLeaf = tree_->GetLeafChildNodes(node, children.data());
    for (int i = 0; i < numLeaf; ++i) {
        const uint16_t* ids = nullptr;
        int m = 0;
        tree_->GetLeafWords(children[i], &ids, &m);
        float v = kInactiveScore;
        for (int k = 0; k < m; ++k) {
            const float p = lm_->Bigram()->GetUnigram(ids[k]);
            if (p > v) v = p;
        }
        leafLookAhead_[children[i]] = v;
        if (v > best) best = v;
    }
    const int numInternal = tree_->GetInternalChildNodes(node, children.data());
    for (int i = 0; i < numInternal; ++i) {
        const float v = BestBelow(children[i], depth + 1);
        if (v > best) best = v;
    }
    nodeLookAhead_[node] = best;
    return best;
}

uint16_t LookAhead::Transition(const SearchToken& t, uint16_t childSingle, float childLookAhead,
                               float* delta) const {
    if (nodeSingleWord_[t.node] != kNoSingleWord) {
        *delta = 0.0f;
        return nodeSingleWord_[t.node];
    }
    *delta = (childSingle == kNoSingleWord ? childLookAhead : WordScore(childSingle)) -
             nodeLookAhead_[t.node];
    return childSingle;
}

uint16_t LookAhead::InternalTransition(const SearchToken& t, int child, float* delta) const {
    return Transition(t, nodeSingleWord_[child], nodeLookAhead_[child], delta);
}

uint16_t LookAhead::LeafTransition(const SearchToken& t, int child, float* delta) const {
    return Transition(t, leafSingleWord_[child], leafLookAhead_[child], delta);
}

float LookAhead::WordScore(int word) const { return lm_->WordScore(word); }
