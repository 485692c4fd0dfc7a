/*
 * Gives each tree node the context-free triphone of its phone, looked up once at construction so
 * that later queries are plain array reads. The arrays hold pointers to the TriphoneMgr's records,
 * which must stay alive while this model is read.
 */
#include "TreeModel.h"

#include <cstdio>

#include "PhonemeSet.h"
#include "Report.h"
#include "TaggedMemory.h"
#include "TreeLexicon.h"
#include "Triphone.h"

namespace {

constexpr char kTag[] = "TreeModel";

const Triphone* ContextFree(const TriphoneMgr* triphones, const PhonemeSet* phones, int phone,
                            bool root, const char* kind, int node) {
    // The root stands for silence, and its phone number is not looked at.
    char name[kMaxPhonemeName + 1] = "SIL";
    if (!root && (phone < 0 || phones->GetPhoneme(phone, name) != 0)) {
        ReportFatalError("TreeModel::TreeModel", -1, "Phone [%d] of %s node [%d] is unknown.",
                         phone, kind, node);
        return nullptr;
    }
    char triphone[kMaxPhonemeName + 8];
    // Phone "a" gives "a(*,*)". The suffix and terminator take 6 of the 8 spare bytes.
    snprintf(triphone, sizeof triphone, "%s(*,*)", name);
    const Triphone* t = triphones->GetTriphone(triphone);
    if (t == nullptr || t->numStates <= 0) {
        ReportFatalError("TreeModel::TreeModel", -1, "No triphone [%s] for %s node [%d].",
                         triphone, kind, node);
    }
    // A triphone without states counts as missing, so the caller need only test for null.
    return t != nullptr && t->numStates > 0 ? t : nullptr;
}

}  // namespace

TreeModel::TreeModel(const TreeLexicon* tree, const TriphoneMgr* triphones,
                     const PhonemeSet* phones) {
    const int numInternal = tree->NumInternalNodes();
    const int numLeaf = tree->NumLeafNodes();
    internal_ = MemArrayFilled<const Triphone*>(kTag, numInternal, nullptr);
    leaf_ = MemArrayFilled<const Triphone*>(kTag, numLeaf, nullptr);
    if (internal_ == nullptr || leaf_ == nullptr || numInternal == 0) {
        return;
    }
    // The first failed node stops both loops, so one bad tree gives one report.
    bool valid = true;
    for (int k = 0; k < numInternal && valid; ++k) {
        internal_[k] =
            ContextFree(triphones, phones, tree->GetInternalPhone(k), k == 0, "internal", k);
        valid = internal_[k] != nullptr;
    }
    for (int k = 0; k < numLeaf && valid; ++k) {
        leaf_[k] = ContextFree(triphones, phones, tree->GetLeafPhone(k), false, "leaf", k);
        valid = leaf_[k] != nullptr;
    }
    valid_ = valid;
}

TreeModel::~TreeModel() {
    MemRelease(internal_, kTag);
    MemRelease(leaf_, kTag);
}

// Needs a successfully built model and a node in range; after a failed lookup the remaining
// entries are null.
int TreeModel::NumStates(bool leaf, int node) const {
    const Triphone* t = leaf ? leaf_[node] : internal_[node];
    return t->numStates;
}
