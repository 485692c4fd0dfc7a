// The search's set-up: its model and look-ahead, the start and end of one
// decoding, and the stop request from another thread.
#include "TreeSearch.h"

#include "Feature.h"
#include "LookAhead.h"
#include "ObjectMgr.h"
#include "Report.h"
#include "StateMgr.h"
#include "StopRequest.h"
#include "TaggedMemory.h"
#include "TreeLexicon.h"
#include "TreeModel.h"
#include "TreeSearchSpace.h"
#include "Triphone.h"
#include "TrigramLM.h"

namespace {

constexpr char kTag[] = "TreeSearch";

}  // namespace

// Both triphones and tree are dereferenced at once and must not be null. A null feature is
// accepted and only shrinks the vector buffer; a null lm leaves valid_ false.
TreeSearch::TreeSearch(Feature* feature, TriphoneMgr* triphones, TreeLexicon* tree, TrigramLM* lm)
    : feature_(feature), triphones_(triphones), tree_(tree), lm_(lm) {
    states_ = triphones->States();
    genones_ = states_ != nullptr ? states_->Genones() : nullptr;
    sentenceStart_ = tree->NumWords();
    start_ = WordHistory{static_cast<uint16_t>(sentenceStart_), -1, -1, 0.0f, nullptr};
    model_ = new TreeModel(tree, triphones, tree->Phones());
    if (lm == nullptr) {
        ReportFatalError("TreeSearch::InitializeCSR", -1,
                         "Can not initialize fLookAhead when fLM = [NULL]");
        return;
    }
    lmOrder_ = lm->Order();
    lookAhead_ = new LookAhead(tree, lm);
    // The && skips the unigram step when the word look-ahead fails.
    const bool lookAheadBuilt = lookAhead_->InitializeWordLookAhead() == 0 &&
                                lookAhead_->InitializeUnigramLookAhead() == 0;
    const int dimension = feature != nullptr ? feature->TotalDimension() : 0;
    // At least one float is requested even for dimension 0, so that a null vector_ can only mean a
    // failed allocation.
    vector_ = MemArrayFilled<float>(kTag, dimension > 0 ? dimension : 1, 0.0f);
    // Room for the widest node of the tree, whatever its size.
    internalChildren_ = MemArray<uint16_t>(kTag, tree->MaxInternalChildren() + 1);
    leafChildren_ = MemArray<uint16_t>(kTag, tree->MaxLeafChildren() + 1);
    valid_ = model_->IsValid() && lookAheadBuilt && states_ != nullptr && genones_ != nullptr &&
             vector_ != nullptr && internalChildren_ != nullptr && leafChildren_ != nullptr;
}

TreeSearch::~TreeSearch() {
    EndDecode();
    delete model_;
    delete lookAhead_;
    MemRelease(vector_, kTag);
    MemRelease(internalChildren_, kTag);
    MemRelease(leafChildren_, kTag);
}

bool TreeSearch::HasTreeModel() const { return model_ != nullptr && model_->IsValid(); }

void TreeSearch::SetParameters(const TreeSearchParameters& p) {
    params_ = p;
    // Expansion and word ends run on frame numbers modulo this.
    if (params_.timeModulo < 1) {
        // Decode takes the frame number modulo this value, so 0 would divide by zero.
        params_.timeModulo = 1;
    }
}

int TreeSearch::InitializeDecode(int16_t /*unused*/, int startWord) {
    // Frees what an earlier decoding left and clears ready_, which stays 0 on every failing return
    // below, so Decode refuses to run.
    EndDecode();
    if (!valid_) {
        return ReportError("TreeSearch::InitializeDecode", -1, "The search is not initialized.");
    }
    stop_.store(0);
    counts_ = TreeSearchCounts{};
    histories_ = new ObjectMgr(sizeof(WordHistory), kHistoriesPerBlock, "TreeSearch(WordHistory)");
    // The space made here stands for frame -1 and holds only the root; Decode increments first, so
    // the first vector is frame 0.
    frame_ = -1;
    auto* space = new TreeSearchSpace(frame_, lmOrder_, model_);
    current_.store(space);
    // The chain's first record is a member, not a pool object. Its null previous is what ends the
    // walk in Backtrace.
    start_ = WordHistory{static_cast<uint16_t>(startWord), -1, -1, 0.0f, nullptr};
    SearchToken key{};
    key.node = 0;
    key.singleWord = kNoSingleWord;
    SearchToken* root = space->FindOrAddInternalToken(key);
    if (root == nullptr) {
        EndDecode();
        return -1;
    }
    root->start[0] = 0;
    root->history[0] = &start_;
    root->base[0] = 0.0f;
    // The total starts with the root's weighted look-ahead, which WordEnds adds again for each
    // word that returns to the root.
    root->total[0] = lookAhead_->GetNodeLookAhead(0) * params_.weightLM;
    root->duration[0] = 0;
    ready_ = 1;
    return 0;
}

int TreeSearch::EndDecode() {
    ready_ = 0;
    // Tokens of both spaces point into histories_, so the spaces go first. The exchanges leave
    // null behind, which makes a second call harmless.
    delete previous_.exchange(nullptr);
    delete current_.exchange(nullptr);
    delete histories_;
    histories_ = nullptr;
    return 0;
}

void TreeSearch::BeginDecoding() {
    std::lock_guard<std::mutex> lock(decodeLock_);
    decoding_ = true;
    ++decodes_;
}

void TreeSearch::EndDecoding() {
    {
        std::lock_guard<std::mutex> lock(decodeLock_);
        decoding_ = false;
        // Cleared under the same lock that ends the decoding, so no Abort can set the flag between
        // the two steps.
        stop_.store(0);
    }
    decodeEnded_.notify_all();
}

bool TreeSearch::Stopping() const { return stop_.load() != 0 || StopRequested(stopRequest_); }

void TreeSearch::Abort() {
    std::unique_lock<std::mutex> lock(decodeLock_);
    if (!decoding_) {
        return;
    }
    // Only this Decode: the next one may already run when this one's end is seen.
    const uint64_t running = decodes_;
    // Set while the lock is held and decoding_ is true. If decode 4 is running, the wait ends when
    // decoding_ is false or decodes_ has reached 5.
    stop_.store(1);
    decodeEnded_.wait(lock, [&] { return !decoding_ || decodes_ != running; });
}
