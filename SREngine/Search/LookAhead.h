// Language-model look-ahead over the prefix tree: for every node the best
// unigram reachable below it, and the one syllable below it when only one is.
// The search carries the look-ahead in its total scores and swaps it for the
// exact word score as soon as the subtree narrows to one syllable.
#pragma once

#include <cstdint>
#include <vector>

#include "SearchToken.h"

class TreeLexicon;
class TrigramLM;

class LookAhead {
public:
    LookAhead(const TreeLexicon* tree, const TrigramLM* lm);
    ~LookAhead();
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // 0, or -1 after a fatal report (tables already built, memory exhausted).
    int InitializeWordLookAhead();
    int InitializeUnigramLookAhead();

    float GetNodeLookAhead(int node) const { return nodeLookAhead_[node]; }
    float GetLeafLookAhead(int leaf) const { return leafLookAhead_[leaf]; }
    uint16_t NodeSingleWord(int node) const { return nodeSingleWord_[node]; }
    uint16_t LeafSingleWord(int leaf) const { return leafSingleWord_[leaf]; }
    int Order() const { return order_; }

    // The child's single word, and in *delta the change of the look-ahead
    // from token t's node to the child.
    uint16_t InternalTransition(const SearchToken& t, int child, float* delta) const;
    uint16_t LeafTransition(const SearchToken& t, int child, float* delta) const;
    float WordScore(int word) const;

private:
    // The transition into a child of the given single word and look-ahead.
    uint16_t Transition(const SearchToken& t, uint16_t childSingle, float childLookAhead,
                        float* delta) const;
    std::vector<uint16_t> TopDown() const;

    const TreeLexicon* tree_;
    const TrigramLM* lm_;
    int order_ = 0;
    float* nodeLookAhead_ = nullptr;
    float* leafLookAhead_ = nullptr;
    uint16_t* nodeSingleWord_ = nullptr;
    uint16_t* leafSingleWord_ = nullptr;
    int width_ = 0;  // the widest node's child count
};
