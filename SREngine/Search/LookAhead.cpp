/*
 * Builds two pairs of tables over the tree, one entry per internal node and per leaf, by walking
 * the nodes from the deepest up so that a parent combines finished children. One pair holds the
 * only syllable below a node, the other the best unigram below it. The two Initialize methods do
 * not depend on each other, but the transitions read both pairs, so both must have succeeded
 * before a search asks for one.
 */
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
    // A null model gives order 0, but InitializeUnigramLookAhead and WordScore use the model
    // unchecked and need a real one.
    order_ = lm != nullptr ? lm->Order() : 0;
    const int width = tree->MaxInternalChildren() > tree->MaxLeafChildren()
                          ? tree->MaxInternalChildren()
                          : tree->MaxLeafChildren();
    // One buffer of this width takes either kind of child list of any node, and the minimum of 1
    // keeps it from being empty.
    width_ = width > 0 ? width : 1;
}

LookAhead::~LookAhead() {
    MemRelease(nodeLookAhead_, kTag);
    MemRelease(leafLookAhead_, kTag);
    MemRelease(nodeSingleWord_, kTag);
    MemRelease(leafSingleWord_, kTag);
}

// Internal nodes with every parent before its children: the root, then
// breadth first. The tree lexicon has proven the links a tree, so each node
// comes once; the walk keeps no stack the file could make deep.
std::vector<uint16_t> LookAhead::TopDown() const {
    // The list is both the result and the queue: the loop reads entries while it appends their
    // children, so its size is read anew on each pass. The tree must have at least the root, node
    // 0. Nodes the root does not reach are left out and keep the fill values in the tables.
    std::vector<uint16_t> order;
    order.reserve(static_cast<size_t>(tree_->NumInternalNodes()));
    std::vector<bool> seen(static_cast<size_t>(tree_->NumInternalNodes()), false);
    std::vector<uint16_t> children(static_cast<size_t>(width_));
    order.push_back(0);
    seen[0] = true;
    for (size_t i = 0; i < order.size(); ++i) {
        const int n = tree_->GetInternalChildNodes(order[i], children.data());
        for (int c = 0; c < n; ++c) {
            if (!seen[children[c]]) {
                seen[children[c]] = true;
                order.push_back(children[c]);
            }
        }
    }
    return order;
}

int LookAhead::InitializeWordLookAhead() {
    constexpr const char* tag = "LookAhead::InitializeWordLookAhead";
    // One table left from an earlier call, even one that failed halfway, is enough to refuse, so
    // that no table is overwritten and lost.
    if (nodeSingleWord_ != nullptr || leafSingleWord_ != nullptr) {
        return ReportFatalError(tag, -1, "Tables are not reset to NULL.");
    }
    nodeSingleWord_ = MemArrayFilled<uint16_t>(kTag, tree_->NumInternalNodes(), kNoSingleWord);
    leafSingleWord_ = MemArrayFilled<uint16_t>(kTag, tree_->NumLeafNodes() + 1, kNoSingleWord);
    if (nodeSingleWord_ == nullptr || leafSingleWord_ == nullptr) {
        return -1;
    }
    // Syllables below each node, children before parents; the single word
    // is the one when there is exactly one.
    const std::vector<uint16_t> order = TopDown();
    std::vector<int> below(static_cast<size_t>(tree_->NumInternalNodes()), 0);
    std::vector<uint16_t> children(static_cast<size_t>(width_));
    // Testing before decrementing lets the unsigned index run down to 0 without wrapping.
    // Backwards through TopDown, the counts of a node's children are final when the node adds them
    // up.
    for (size_t i = order.size(); i-- > 0;) {
        const int node = order[i];
        int total = 0;
        uint16_t one = kNoSingleWord;
        const int numLeaf = tree_->GetLeafChildNodes(node, children.data());
        for (int c = 0; c < numLeaf; ++c) {
            const uint16_t* ids = nullptr;
            int m = 0;
            tree_->GetLeafWords(children[c], &ids, &m);
            leafSingleWord_[children[c]] = m == 1 ? ids[0] : kNoSingleWord;
            // A later child may overwrite this, which does no harm: the value is used only when
            // the total is 1, and then just one child can have set it.
            if (m == 1) one = ids[0];
            total += m;
        }
        // The buffer is refilled here, so the leaf numbers in it are gone; from this point it
        // holds internal node numbers.
        const int numInternal = tree_->GetInternalChildNodes(node, children.data());
        for (int c = 0; c < numInternal; ++c) {
            if (below[children[c]] == 1) one = nodeSingleWord_[children[c]];
            total += below[children[c]];
        }
        below[node] = total;
        // The total counts list entries, not distinct syllables. A leaf with the one word 7 beside
        // a subtree with one word gives 2, so the node has no single word; with an empty subtree
        // it gives 1 and the node takes 7.
        nodeSingleWord_[node] = total == 1 ? one : kNoSingleWord;
    }
    return 0;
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
    // The best unigram below each node, children before parents.
    const std::vector<uint16_t> order = TopDown();
    std::vector<uint16_t> children(static_cast<size_t>(width_));
    for (size_t i = order.size(); i-- > 0;) {
        const int node = order[i];
        float best = kInactiveScore;
        const int numLeaf = tree_->GetLeafChildNodes(node, children.data());
        for (int c = 0; c < numLeaf; ++c) {
            const uint16_t* ids = nullptr;
            int m = 0;
            tree_->GetLeafWords(children[c], &ids, &m);
            // A leaf without words keeps the inactive score and so cannot raise its parent's best.
            float v = kInactiveScore;
            for (int k = 0; k < m; ++k) {
                const float p = lm_->Bigram()->GetUnigram(ids[k]);
                if (p > v) v = p;
            }
            leafLookAhead_[children[c]] = v;
            if (v > best) best = v;
        }
        const int numInternal = tree_->GetInternalChildNodes(node, children.data());
        for (int c = 0; c < numInternal; ++c) {
            if (nodeLookAhead_[children[c]] > best) best = nodeLookAhead_[children[c]];
        }
        // The maximum over leaves and subtrees means a child's look-ahead is never above its
        // parent's. Leaf words at -1.2 and -3.5 give the leaf -1.2; beside a subtree at -0.9 the
        // node gets -0.9.
        nodeLookAhead_[node] = best;
    }
    return 0;
}

// With a node at -0.9, entering a leaf of several words at -1.2 gives a delta of -0.3. If the leaf
// has a single word scored -2.0, the delta is -1.1, which replaces the look-ahead by the word's
// own score.
uint16_t LookAhead::Transition(const SearchToken& t, uint16_t childSingle, float childLookAhead,
                               float* delta) const {
    // The word score was taken in on the way into the narrowed node, so deeper steps add nothing;
    // adding it again would count the word twice.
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

// The token still stands on an internal node, whose number indexes the node tables; only the child
// indexes the leaf tables.
uint16_t LookAhead::LeafTransition(const SearchToken& t, int child, float* delta) const {
    return Transition(t, leafSingleWord_[child], leafLookAhead_[child], delta);
}

float LookAhead::WordScore(int word) const { return lm_->WordScore(word); }
