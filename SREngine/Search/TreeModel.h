// The HMM of every tree node: the context-free triphone of its phone, and the
// silence model for the root.
#pragma once

class PhonemeSet;
class TreeLexicon;
class TriphoneMgr;
struct Triphone;

class TreeModel {
public:
    // A phone without its "%s(*,*)" triphone is reported fatally and leaves
    // the model invalid.
    TreeModel(const TreeLexicon* tree, const TriphoneMgr* triphones, const PhonemeSet* phones);
    ~TreeModel();
    TreeModel(const TreeModel&) = delete;
    TreeModel& operator=(const TreeModel&) = delete;

    bool IsValid() const { return valid_; }
    const Triphone* Internal(int node) const { return internal_[node]; }
    const Triphone* Leaf(int leaf) const { return leaf_[leaf]; }
    int NumStates(bool leaf, int node) const;

private:
    const Triphone** internal_ = nullptr;
    const Triphone** leaf_ = nullptr;
    bool valid_ = false;
};
