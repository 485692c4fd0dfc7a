// A tree lexicon over a sound phone set, walked as the search expands it:
// from the root through every internal node to the leaves and their words;
// then its look-ahead, built as the library builds it next.
#include <vector>

#include "BigramLM.h"
#include "FuzzSupport.h"
#include "LookAhead.h"
#include "PhonemeSet.h"
#include "TreeLexicon.h"
#include "TrigramLM.h"

PV_FUZZ_TARGET(data, size) {
    // The length passed on is sizeof minus 1, which keeps the string's closing zero out of the
    // file.
    static const char kPhones[] = "SIL\na\nb\ni\n";
    std::string phonePath =
        FuzzInputFile(reinterpret_cast<const uint8_t*>(kPhones), sizeof kPhones - 1, "Phoneme");
    PhonemeSet phones(phonePath.c_str());
    std::string path = FuzzInputFile(data, size, "tree.lex");
    TreeLexicon tree(path.c_str(), &phones);
    if (!tree.IsLoaded()) {
        return;
    }
    // The spare element keeps the arrays from being empty when the maximum is 0, and gives a count
    // one above the maximum room to be noticed: with a maximum of 3 the arrays hold 4.
    std::vector<uint16_t> childPhones(static_cast<size_t>(tree.MaxInternalChildren()) + 1);
    std::vector<uint16_t> childNodes(childPhones.size());
    std::vector<uint16_t> leafPhones(static_cast<size_t>(tree.MaxLeafChildren()) + 1);
    std::vector<uint16_t> leafNodes(leafPhones.size());
    std::vector<bool> seen(static_cast<size_t>(tree.NumInternalNodes()));
    // A stack of nodes still to expand, starting at node 0, the root; taking from the back makes
    // the walk depth first.
    std::vector<int> open = {0};
    while (!open.empty()) {
        const int node = open.back();
        open.pop_back();
        // Must come before the next test, which uses node as an index into seen.
        if (node < 0 || node >= tree.NumInternalNodes()) {
            FuzzFinding("a child outside the tree");
        }
        // A second visit means that two parents share a child or that a child leads back to an
        // ancestor; such a cycle would otherwise keep the stack from ever running empty.
        if (seen[node]) {
            FuzzFinding("a node reached twice in a tree");
        }
        seen[node] = true;
        tree.GetInternalPhone(node);
        const int internal = tree.GetInternalChildren(node, childPhones.data(), childNodes.data());
        if (internal > tree.MaxInternalChildren()) {
            FuzzFinding("more internal children than the most announced");
        }
        for (int i = 0; i < internal; ++i) {
            open.push_back(childNodes[i]);
        }
        const int leaves = tree.GetLeafChildren(node, leafPhones.data(), leafNodes.data());
        if (leaves > tree.MaxLeafChildren()) {
            FuzzFinding("more leaf children than the most announced");
        }
        for (int i = 0; i < leaves; ++i) {
            tree.GetLeafPhone(leafNodes[i]);
            // Null and 0 beforehand, so a call that sets neither leaves the loop below with
            // nothing to read.
            const uint16_t* ids = nullptr;
            int count = 0;
            tree.GetLeafWords(leafNodes[i], &ids, &count);
            for (int k = 0; k < count; ++k) {
                if (ids[k] >= tree.NumWords()) {
                    FuzzFinding("a word id outside the lexicon");
                }
            }
        }
    }
    // With the check for second visits, this shows that every internal node hangs from the root
    // exactly once.
    for (bool reached : seen) {
        if (!reached) {
            FuzzFinding("a node out of the root's reach");
        }
    }
    // The library's flat unigram: every syllable and both sentence markers.
    TrigramLM lm;
    // The bound is inclusive: with 10 words the ids run from 0 to 11, where 0 to 9 are the words
    // and 10 and 11 the two markers.
    for (int w = 0; w <= tree.NumWords() + 1; ++w) {
        lm.Bigram()->SetUnigram(w, 0.0f, 0.0f);
    }
    LookAhead lookAhead(&tree, &lm);
    // The unigram step runs only after the word step has returned 0.
    if (lookAhead.InitializeWordLookAhead() != 0 || lookAhead.InitializeUnigramLookAhead() != 0) {
        FuzzFinding("no look-ahead for a loaded tree");
    }
}
