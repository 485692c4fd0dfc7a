// All tokens of one frame: a list and a hash table each for leaf and for
// internal tokens, and pools for the tokens and their per-state arrays, so a
// whole frame is freed in one step.
#pragma once

#include <cstdint>

#include "HashTable.h"
#include "ObjectMgr.h"
#include "SearchToken.h"

class TreeModel;

// An array of token pointers that keeps its order when tokens are removed.
class TokenList {
public:
    static constexpr int kInitialCapacity = 4096;
    static constexpr int kGrowStep = 1024;

    TokenList() = default;
    ~TokenList();
    TokenList(const TokenList&) = delete;
    TokenList& operator=(const TokenList&) = delete;

    bool Append(SearchToken* token);
    int Count() const { return count_; }
    SearchToken* At(int i) const { return tokens_[i]; }
    // Keeps the tokens for which keep(token) is true, in order.
    template <typename Keep>
    void Filter(Keep keep) {
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            if (keep(tokens_[i])) tokens_[kept++] = tokens_[i];
        }
        count_ = kept;
    }

private:
    SearchToken** tokens_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

class TreeSearchSpace {
public:
    static constexpr int kObjectsPerBlock = 512;
    static constexpr int kLog2TableSize = 8;

    // An order outside 1 .. 3 is reported fatally and leaves the space unusable.
    TreeSearchSpace(int frame, int lmOrder, const TreeModel* model);
    ~TreeSearchSpace() = default;
    TreeSearchSpace(const TreeSearchSpace&) = delete;
    TreeSearchSpace& operator=(const TreeSearchSpace&) = delete;

    bool IsValid() const { return valid_; }
    int Frame() const { return frame_; }

    // The token of the key's node, made with inactive states when new;
    // NULL when memory ran out.
    SearchToken* FindOrAddInternalToken(const SearchToken& key) {
        return FindOrAdd(key, false, internal_, internalTable_);
    }
    SearchToken* FindOrAddLeafToken(const SearchToken& key) {
        return FindOrAdd(key, true, leaves_, leafTable_);
    }

    TokenList& Internal() { return internal_; }
    TokenList& Leaves() { return leaves_; }

private:
    SearchToken* FindOrAdd(const SearchToken& key, bool leaf, TokenList& list, HashTable& table);

    int frame_;
    int order_;
    int keyLength_ = 2;
    const TreeModel* model_;
    bool valid_ = false;
    TokenList leaves_;
    TokenList internal_;
    HashTable leafTable_;
    HashTable internalTable_;
    ObjectMgr tokens_;
    ObjectMgr shorts_;
    ObjectMgr floats_;
    ObjectMgr histories_;
};
