/*
 * Reads a phone tree from a binary file into flat arrays and answers lookups on it. Load checks
 * the header and the size, reads the arrays, has Validate check ranges and indices, and then has
 * IsTree check the shape; the order matters, because the later steps index arrays with values
 * checked earlier. A range array has one value more than there are nodes: node k owns the entries
 * from ranges[k] up to, but not including, ranges[k + 1]. A failed load ends in Release, whose
 * zero counts make the lookups treat every node as outside the tree.
 */
#include "TreeLexicon.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ByteOrder.h"
#include "ModelFile.h"
#include "PhonemeSet.h"
#include "Report.h"
#include "TaggedMemory.h"

namespace {

constexpr char kTag[] = "TreeLexicon";
constexpr const char* kLoadTag = "TreeLexicon::TreeLexicon";
constexpr int kHeaderValues = 7;
// Node numbers, ranges and word ids are 16-bit.
constexpr int32_t kMaxEntries = 65536;

// Either reads all n values and moves the file position past them, or returns false with nothing
// read. Halving what remains, instead of doubling n, compares in whole values.
bool ReadU16s(ModelFile& file, uint16_t* out, int64_t n) {
    if (n > static_cast<int64_t>(file.Remaining() / 2)) {
        return false;
    }
    const uint8_t* p = file.Data() + file.Position();
    for (int64_t i = 0; i < n; ++i) {
        out[i] = LoadU16(p + 2 * i);
    }
    return file.Seek(file.Position() + static_cast<size_t>(2 * n));
}

// Ranges of n nodes: n + 1 values, non-decreasing, the last within limit.
bool RangesOk(const uint16_t* ranges, int n, int limit) {
    // The values 0, 2, 2, 5 describe three nodes: the first owns entries 0 and 1, the second none,
    // the third entries 2 to 4. A falling pair would give a negative run length. With n = 0 only
    // the single value present is held against the limit.
    for (int k = 0; k < n; ++k) {
        if (ranges[k] > ranges[k + 1]) {
            return false;
        }
    }
    return ranges[n] <= limit;
}

// Child ranges that hand out every link, each to one node.
bool CoversAllLinks(const uint16_t* ranges, int n, int links) {
    return RangesOk(ranges, n, links) && ranges[0] == 0 && ranges[n] == links;
}

// How many links lead to each of n nodes.
std::vector<int> Parents(const TreeLink* links, int count, int n) {
    std::vector<int> parents(static_cast<size_t>(n), 0);
    // Uses the link's node as an index unchecked, so Validate must have passed first.
    for (int i = 0; i < count; ++i) {
        ++parents[links[i].node];
    }
    return parents;
}

int LargestRun(const uint16_t* ranges, int n) {
    int largest = 0;
    for (int k = 0; k < n; ++k) {
        largest = std::max(largest, ranges[k + 1] - ranges[k]);
    }
    return largest;
}

}  // namespace

// The phoneme set is only pointed to, never deleted here, and has to outlive any use made of it
// through Phones(). The constructor returns normally after a failed load; IsLoaded() tells the
// difference.
TreeLexicon::TreeLexicon(const char* path, const PhonemeSet* phones) : phones_(phones) {
    if (!Load(path)) {
        Release();
    }
}

TreeLexicon::~TreeLexicon() {
    Release();
}

// Runs from the constructor after a failed load and then again from the destructor, so it has to
// stand being called twice, and with some arrays not yet allocated.
void TreeLexicon::Release() {
    MemRelease(internalRanges_, kTag);
    MemRelease(leafRanges_, kTag);
    MemRelease(internalLinks_, kTag);
    MemRelease(leafLinks_, kTag);
    MemRelease(wordRanges_, kTag);
    MemRelease(wordIds_, kTag);
    MemRelease(internalPhones_, kTag);
    MemRelease(leafPhones_, kTag);
    numWords_ = numWordIds_ = numInternalLinks_ = numLeafLinks_ = numInternal_ = numLeaf_ = 0;
    maxInternalChildren_ = maxLeafChildren_ = 0;
}

bool TreeLexicon::Load(const char* path) {
    ModelFile file;
    if (!file.Open(path)) {
        ReportFatalError(kLoadTag, -1, "Fail to open [%s].", path != nullptr ? path : "");
        return false;
    }
    // The first header value is read but not used; the word count and the five array sizes follow
    // it.
    int32_t h[kHeaderValues] = {};
    if (!file.ReadInt32s(h, kHeaderValues)) {
        ReportFatalError(kLoadTag, -1, "[%s] is shorter than its header.", path);
        return false;
    }
    // Word ids are stored in 16 bits, so at most 65535 words are accepted.
    if (h[1] < 0 || h[1] >= kMaxEntries) {
        ReportFatalError(kTag, -1, "sizeof(WordID) == %d but fNumWord = %d", 2, h[1]);
        return false;
    }
    numWords_ = h[1];
    const int32_t w = h[2], l1 = h[3], l2 = h[4], n1 = h[5], n2 = h[6];
    // Counts that 16-bit ranges and node numbers can address, and a root.
    if (w < 0 || w >= kMaxEntries || l1 < 0 || l1 >= kMaxEntries || l2 < 0 ||
        l2 >= kMaxEntries || n1 < 1 || n1 > kMaxEntries || n2 < 0 || n2 > kMaxEntries) {
        ReportFatalError(kLoadTag, -1, "[%s] announces counts the tree cannot hold.", path);
        return false;
    }
    // Bytes after the announced arrays are not ours to read.
    const int64_t expected = 4 * kHeaderValues + 2 * 2 * (int64_t{n1} + 1) +
                             4 * (int64_t{l1} + 1) + 4 * (int64_t{l2} + 1) +
                             2 * (int64_t{n2} + 1) + 2 * (int64_t{w} + 1);
    // With 2 internal nodes, 1 internal link, 2 leaf links, 2 leaves and 3 word ids, the sum is 28
    // + 12 + 8 + 12 + 6 + 8 = 74 bytes. It is computed in 64 bits, and before any allocation, so a
    // short file costs no memory.
    if (static_cast<int64_t>(file.Size()) < expected) {
        ReportFatalError(kLoadTag, -1, "[%s] holds %lld bytes, its header announces %lld.", path,
                         static_cast<long long>(file.Size()), static_cast<long long>(expected));
        return false;
    }
    numWordIds_ = w;
    numInternalLinks_ = l1;
    numLeafLinks_ = l2;
    internalRanges_ = MemArray<uint16_t>(kTag, n1 + 1);
    leafRanges_ = MemArray<uint16_t>(kTag, n1 + 1);
    // The file stores one link more than the header counts, and likewise one more word id. The
    // extra entry has to be read to keep the position right for the next array, but no lookup
    // treats it as a link or a word.
    internalLinks_ = MemArray<TreeLink>(kTag, l1 + 1);
    leafLinks_ = MemArray<TreeLink>(kTag, l2 + 1);
    wordRanges_ = MemArray<uint16_t>(kTag, n2 + 1);
    wordIds_ = MemArray<uint16_t>(kTag, w + 1);
    internalPhones_ = MemArrayFilled<uint16_t>(kTag, n1, 0);
    // A tree without leaves still gets one element, so the request is never for an empty array.
    leafPhones_ = MemArrayFilled<uint16_t>(kTag, std::max(n2, 1), 0);
    if (internalRanges_ == nullptr || leafRanges_ == nullptr || internalLinks_ == nullptr ||
        leafLinks_ == nullptr || wordRanges_ == nullptr || wordIds_ == nullptr ||
        internalPhones_ == nullptr || leafPhones_ == nullptr) {
        return false;
    }
    const auto readLinks = [&file](TreeLink* links, int n) {
        for (int i = 0; i < n; ++i) {
            uint16_t pair[2];
            if (!ReadU16s(file, pair, 2)) {
                return false;
            }
            // In the file the phone comes before the node number, 4 bytes per link.
            links[i] = {pair[0], pair[1]};
        }
        return true;
    };
    // The length check above makes every read complete.
    ReadU16s(file, internalRanges_, n1 + 1);
    ReadU16s(file, leafRanges_, n1 + 1);
    readLinks(internalLinks_, l1 + 1);
    readLinks(leafLinks_, l2 + 1);
    ReadU16s(file, wordRanges_, n2 + 1);
    ReadU16s(file, wordIds_, w + 1);
    // Set before the checks, since Validate and IsTree take their loop bounds from the members. If
    // either fails, the constructor resets them through Release.
    numInternal_ = n1;
    numLeaf_ = n2;
    if (!Validate(path) || !IsTree(path)) {
        return false;
    }
    // No link leads to the root, so its phone cannot come from the loop below; without a phoneme
    // set it is 0.
    internalPhones_[0] = phones_ != nullptr ? static_cast<uint16_t>(phones_->GetSilenceId()) : 0;
    // IsTree has shown that each other internal node has exactly one incoming link, so each gets
    // its phone exactly once. The same holds for the leaves below.
    for (int i = 0; i < l1; ++i) {
        internalPhones_[internalLinks_[i].node] = internalLinks_[i].phone;
    }
    for (int i = 0; i < l2; ++i) {
        leafPhones_[leafLinks_[i].node] = leafLinks_[i].phone;
    }
    // Callers size their child arrays by these two maxima, as Children writes a whole run without
    // being told the room.
    maxInternalChildren_ = LargestRun(internalRanges_, n1);
    maxLeafChildren_ = LargestRun(leafRanges_, n1);
    return true;
}

bool TreeLexicon::Validate(const char* path) {
    const char* fault = nullptr;
    // The first fault found is kept and stops the later checks, so the report names one cause.
    // Child ranges must start at 0 and end at the link count, while word ranges need only be in
    // order and within the limit, so some word ids may belong to no leaf.
    if (!CoversAllLinks(internalRanges_, numInternal_, numInternalLinks_)) {
        fault = "internal child ranges";
    } else if (!CoversAllLinks(leafRanges_, numInternal_, numLeafLinks_)) {
        fault = "leaf child ranges";
    } else if (!RangesOk(wordRanges_, numLeaf_, numWordIds_)) {
        fault = "word ranges";
    }
    for (int i = 0; fault == nullptr && i < numInternalLinks_; ++i) {
        if (internalLinks_[i].node >= numInternal_) {
            fault = "internal links";
        }
    }
    for (int i = 0; fault == nullptr && i < numLeafLinks_; ++i) {
        if (leafLinks_[i].node >= numLeaf_) {
            fault = "leaf links";
        }
    }
    for (int i = 0; fault == nullptr && i < numWordIds_; ++i) {
        if (wordIds_[i] >= numWords_) {
            fault = "word ids";
        }
    }
    if (fault != nullptr) {
        ReportFatalError(kLoadTag, -1, "The %s of [%s] are out of range.", fault, path);
        return false;
    }
    return true;
}

// The search and the look-ahead walk the file's links as a tree: every node
// but the root has exactly one parent, and every node is reached from the
// root, so that no path is shared and none runs in a circle.
bool TreeLexicon::IsTree(const char* path) {
    const std::vector<int> parents = Parents(internalLinks_, numInternalLinks_, numInternal_);
    const std::vector<int> leafParents = Parents(leafLinks_, numLeafLinks_, numLeaf_);
    if (parents[0] != 0) {
        ReportFatalError(kLoadTag, -1, "[%s] is not a tree: a link leads back to the root.", path);
        return false;
    }
    // The root was dealt with above, so counting starts at node 1. A count of 0 means an orphan, 2
    // or more a shared subtree.
    for (int k = 1; k < numInternal_; ++k) {
        if (parents[k] != 1) {
            ReportFatalError(kLoadTag, -1, "[%s] is not a tree: internal node [%d] has %d parents.",
                             path, k, parents[k]);
            return false;
        }
    }
    for (int k = 0; k < numLeaf_; ++k) {
        if (leafParents[k] != 1) {
            ReportFatalError(kLoadTag, -1, "[%s] is not a tree: leaf [%d] has %d parents.", path, k,
                             leafParents[k]);
            return false;
        }
    }
    // One parent each: the nodes out of the root's reach form cycles of their own.
    std::vector<bool> reached(static_cast<size_t>(numInternal_), false);
    // Holds nodes reached but not yet expanded; the last one added is taken first. Nodes 1 and 2
    // that link only to each other have one parent each and pass the count above, but never get in
    // here. Leaves need no walk, as each hangs from an internal node and all of those must be
    // reached.
    std::vector<uint16_t> open = {0};
    reached[0] = true;
    while (!open.empty()) {
        const int node = open.back();
        open.pop_back();
        for (int i = internalRanges_[node]; i < internalRanges_[node + 1]; ++i) {
            const uint16_t child = internalLinks_[i].node;
            if (!reached[child]) {
                reached[child] = true;
                open.push_back(child);
            }
        }
    }
    for (int k = 0; k < numInternal_; ++k) {
        if (!reached[k]) {
            ReportFatalError(kLoadTag, -1,
                             "[%s] is not a tree: internal node [%d] is not reached from the root.",
                             path, k);
            return false;
        }
    }
    return true;
}

// Shared by the internal and leaf lookups, which differ only in the arrays passed. Both kinds of
// children hang from internal nodes, so nodes is the internal count in either case. phones may be
// null, out may not unless the run is empty.
int TreeLexicon::Children(const uint16_t* ranges, const TreeLink* links, int node, int nodes,
                          uint16_t* phones, uint16_t* out) {
    if (node < 0 || node >= nodes) {
        return 0;
    }
    const int first = ranges[node];
    const int count = ranges[node + 1] - first;
    for (int i = 0; i < count; ++i) {
        if (phones != nullptr) {
            phones[i] = links[first + i].phone;
        }
        out[i] = links[first + i].node;
    }
    return count;
}

int TreeLexicon::GetInternalChildren(int node, uint16_t* phones, uint16_t* nodes) const {
    return Children(internalRanges_, internalLinks_, node, numInternal_, phones, nodes);
}

int TreeLexicon::GetLeafChildren(int node, uint16_t* phones, uint16_t* nodes) const {
    return Children(leafRanges_, leafLinks_, node, numInternal_, phones, nodes);
}

int TreeLexicon::GetInternalChildNodes(int node, uint16_t* nodes) const {
    return GetInternalChildren(node, nullptr, nodes);
}

int TreeLexicon::GetLeafChildNodes(int node, uint16_t* nodes) const {
    return GetLeafChildren(node, nullptr, nodes);
}

// Hands out a pointer into the tree's own array rather than a copy, so the run is valid only while
// the tree exists.
int TreeLexicon::GetLeafWords(int leaf, const uint16_t** ids, int* count) const {
    if (leaf < 0 || leaf >= numLeaf_) {
        *ids = wordIds_;
        *count = 0;
        return 0;
    }
    *ids = wordIds_ + wordRanges_[leaf];
    *count = wordRanges_[leaf + 1] - wordRanges_[leaf];
    return 0;
}

int TreeLexicon::GetInternalPhone(int node) const {
    return node >= 0 && node < numInternal_ ? internalPhones_[node] : -1;
}

int TreeLexicon::GetLeafPhone(int leaf) const {
    return leaf >= 0 && leaf < numLeaf_ ? leafPhones_[leaf] : -1;
}
