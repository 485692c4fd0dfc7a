// The pronunciations of the syllables as a prefix tree of phones, from its
// binary file. Internal nodes (node 0 the root, standing for silence) have
// internal and leaf children; leaves carry the ids of the syllables ending
// there. A node's children and a leaf's words are contiguous runs of flat
// 16-bit arrays.
//
// The file is checked whole before use: it must hold what its header
// announces (bytes after that are ignored), every range must be in order and
// the child ranges must hand out every link, every child must lie below its
// node count and every word id below the word count, and the links must form
// a tree (below). A file that fails is reported fatally, naming the file, and
// leaves an empty tree.
#pragma once

#include <cstdint>

class PhonemeSet;

struct TreeLink {
    uint16_t phone;
    uint16_t node;
};

class TreeLexicon {
public:
    TreeLexicon(const char* path, const PhonemeSet* phones);
    ~TreeLexicon();
    TreeLexicon(const TreeLexicon&) = delete;
    TreeLexicon& operator=(const TreeLexicon&) = delete;

    bool IsLoaded() const { return numInternal_ > 0; }

    // Children of an internal node: their count, with their phones and node
    // numbers written to the arrays (room for MaxInternalChildren() and
    // MaxLeafChildren() entries); 0 for a node outside the tree.
    int GetInternalChildren(int node, uint16_t* phones, uint16_t* nodes) const;
    int GetLeafChildren(int node, uint16_t* phones, uint16_t* nodes) const;
    int GetInternalChildNodes(int node, uint16_t* nodes) const;
    int GetLeafChildNodes(int node, uint16_t* nodes) const;
    // The run of syllable ids ending at a leaf; 0 (an empty run for a leaf
    // outside the tree).
    int GetLeafWords(int leaf, const uint16_t** ids, int* count) const;
    // Phone ids; -1 for a node outside the tree.
    int GetInternalPhone(int node) const;
    int GetLeafPhone(int leaf) const;

    int NumInternalNodes() const { return numInternal_; }
    int NumLeafNodes() const { return numLeaf_; }
    int NumWords() const { return numWords_; }
    int MaxInternalChildren() const { return maxInternalChildren_; }
    int MaxLeafChildren() const { return maxLeafChildren_; }
    const PhonemeSet* Phones() const { return phones_; }

private:
    bool Load(const char* path);
    bool Validate(const char* path);
    bool IsTree(const char* path);
    void Release();
    static int Children(const uint16_t* ranges, const TreeLink* links, int node, int nodes,
                        uint16_t* phones, uint16_t* out);

    const PhonemeSet* phones_ = nullptr;
    int32_t numWords_ = 0;
    int32_t numWordIds_ = 0;
    int32_t numInternalLinks_ = 0;
    int32_t numLeafLinks_ = 0;
    int32_t numInternal_ = 0;
    int32_t numLeaf_ = 0;
    int maxInternalChildren_ = 0;
    int maxLeafChildren_ = 0;
    uint16_t* internalRanges_ = nullptr;  // numInternal_ + 1
    uint16_t* leafRanges_ = nullptr;      // numInternal_ + 1
    TreeLink* internalLinks_ = nullptr;   // numInternalLinks_ + 1
    TreeLink* leafLinks_ = nullptr;       // numLeafLinks_ + 1
    uint16_t* wordRanges_ = nullptr;      // numLeaf_ + 1
    uint16_t* wordIds_ = nullptr;         // numWordIds_ + 1
    uint16_t* internalPhones_ = nullptr;  // numInternal_
    uint16_t* leafPhones_ = nullptr;      // numLeaf_
};
