/*
 * Stores the tokens of one frame so that each tree node has at most one token of each kind. A
 * request looks the node up in the hash table first; on a miss it takes a token and its per-state
 * arrays from the pools, appends the token to the list and then enters it in the table. The list
 * gives the order for loops, the table gives access by node. Removing a token from the list leaves
 * it in the table, and its memory returns only with the whole space.
 */
#include "TreeSearchSpace.h"

#include <cstring>

#include "Memory.h"
#include "Report.h"
#include "TreeModel.h"

namespace {

constexpr char kTag[] = "TreeSearchSpace";

// The node number: the whole key of a unigram search.
const void* NodeKey(const void* entry, int* length) {
    *length = sizeof(uint16_t);
    // Two bytes, matching the keyLength_ that FindOrAdd passes to Lookup.
    return &static_cast<const SearchToken*>(entry)->node;
}

}  // namespace

TokenList::~TokenList() {
    // Frees only the pointer array; the tokens belong to the pools of the space.
    if (tokens_ != nullptr) MemFree(tokens_, kTag);
}

bool TokenList::Append(SearchToken* token) {
    if (count_ == capacity_) {
        // The capacity goes from 0 to 4096, then to 5120 and 6144.
        const int capacity = capacity_ == 0 ? kInitialCapacity : capacity_ + kGrowStep;
        void* grown = MemRealloc(kTag, tokens_, capacity * static_cast<int>(sizeof(SearchToken*)));
        if (grown == nullptr) {
            return false;
        }
        tokens_ = static_cast<SearchToken**>(grown);
        capacity_ = capacity;
    }
    tokens_[count_++] = token;
    return true;
}

TreeSearchSpace::TreeSearchSpace(int frame, int lmOrder, const TreeModel* model)
    : frame_(frame),
      order_(lmOrder),
      model_(model),
      leafTable_(kLog2TableSize, &NodeKey, "TreeSearchSpace(leaf)"),
      internalTable_(kLog2TableSize, &NodeKey, "TreeSearchSpace(internal)"),
      tokens_(sizeof(SearchToken), kObjectsPerBlock, "TreeSearchSpace(token)"),
      shorts_(sizeof(int16_t), kObjectsPerBlock, "TreeSearchSpace(int16)"),
      floats_(sizeof(float), kObjectsPerBlock, "TreeSearchSpace(float)"),
      histories_(sizeof(WordHistory*), kObjectsPerBlock, "TreeSearchSpace(history)") {
    if (lmOrder < 1 || lmOrder > 3) {
        ReportFatalError("TreeSearchSpace::TreeSearchSpace", -1, "LM order [%d] is out of range.",
                         lmOrder);
        // valid_ stays false, so each later request for a token returns null.
        return;
    }
    valid_ = model != nullptr && model->IsValid();
}

SearchToken* TreeSearchSpace::FindOrAdd(const SearchToken& key, bool leaf, TokenList& list,
                                        HashTable& table) {
    if (!valid_) {
        return nullptr;
    }
    int slot = -1;
    if (void* found = table.Lookup(&key.node, keyLength_, &slot)) {
        // A found token keeps its own singleWord; the key's value is used only for new tokens.
        return static_cast<SearchToken*>(found);
    }
    const int n = model_->NumStates(leaf, key.node);
    auto* t = static_cast<SearchToken*>(tokens_.NewObject());
    if (t == nullptr) {
        return nullptr;
    }
    t->node = key.node;
    t->singleWord = key.singleWord;
    t->numStates = static_cast<int16_t>(n);
    t->start = static_cast<int16_t*>(shorts_.RequestObject(n));
    t->duration = static_cast<int16_t*>(shorts_.RequestObject(n));
    t->base = static_cast<float*>(floats_.RequestObject(n));
    t->total = static_cast<float*>(floats_.RequestObject(n));
    t->history = static_cast<WordHistory**>(histories_.RequestObject(n));
    // Append comes last, so a token enters the list only with all its arrays. After a failure it
    // is in neither list nor table, and its memory stays in the pools until the space is freed.
    if (t->start == nullptr || t->duration == nullptr || t->base == nullptr ||
        t->total == nullptr || t->history == nullptr || !list.Append(t)) {
        return nullptr;
    }
    // Cleared although only active states are read: no stale pool bytes
    // ever reach a comparison.
    memset(t->start, 0, n * sizeof(int16_t));
    memset(t->duration, 0, n * sizeof(int16_t));
    memset(t->history, 0, n * sizeof(WordHistory*));
    for (int j = 0; j < n; ++j) {
        t->base[j] = kInactiveScore;
        t->total[j] = kInactiveScore;
    }
    // Lookup may have left a slot for the missing key, which is then filled directly; -1 means
    // that Add must find the place.
    if (slot == -1) {
        table.Add(t);
    } else {
        table.Put(t, slot);
    }
    return t;
}
