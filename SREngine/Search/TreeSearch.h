// Time-synchronous Viterbi beam search over the prefix tree of the tree
// lexicon: tokens keyed by tree node carry the HMM states of their phone,
// a language-model look-ahead steers pruning inside the tree, and finished
// syllables chain into history records from which the result is read.
//
// Per recording: InitializeDecode, Decode, EndDecode. Abort may come from
// another thread; it touches only the stop flag and the decoding state under
// the decoding lock. A stop request given to the search ends a Decode as
// Abort does, without being waited for here.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "SearchToken.h"

class Feature;
class GenoneMgr;
class LookAhead;
class ObjectMgr;
class StateMgr;
class StopRequest;
class TreeLexicon;
class TreeModel;
class TreeSearchSpace;
class TriphoneMgr;
class TrigramLM;

struct TreeSearchParameters {
    float weightLM = 10.0f;
    float extraBeamWidth = 1000000.0f;
    float beamWidthAs = 1000000.0f;
    float beamWidthAsLm = 1000000.0f;
    float beamWidthWordEnd = 1000000.0f;
    int maxActiveState = 1000000;
    int maxWordTransition = 1000000;
    int minDuration = 0;
    int maxDuration = 1000000;
    int timeModulo = 1;  // below 1 counts as 1
};

// What state pruning kept in the last decoding: states summed over its
// frames, and the most in one frame (the root token is never counted).
struct TreeSearchCounts {
    int64_t statesKept = 0;
    int mostStatesKept = 0;
};

class TreeSearch {
public:
    static constexpr int kSilenceRestartFrames = 20;
    static constexpr int kHistoriesPerBlock = 8192;

    TreeSearch(Feature* feature, TriphoneMgr* triphones, TreeLexicon* tree, TrigramLM* lm);
    ~TreeSearch();
    TreeSearch(const TreeSearch&) = delete;
    TreeSearch& operator=(const TreeSearch&) = delete;

    // False when a node had no model or the look-ahead could not be built.
    bool IsValid() const { return valid_; }
    bool HasTreeModel() const;

    void SetParameters(const TreeSearchParameters& p);
    const TreeSearchParameters& Parameters() const { return params_; }

    // 0, or -1 when the search is unusable. The first argument is not used
    // by the unigram search; startWord is the id of "<s>".
    int InitializeDecode(int16_t unused, int startWord);
    // Reads vectors from the front end until it has no more; 0 with the best
    // path (its first min(length, capacity) entries, *count of them), or -1
    // with *count 0 when stopped, when nothing is active or before
    // InitializeDecode (reported).
    int Decode(int32_t* wordIds, int32_t* startFrames, int32_t* endFrames, float* scores,
               int capacity, int* count);
    int EndDecode();
    // Stops the running Decode and returns once it has ended; without one,
    // returns at once and changes nothing.
    void Abort();
    // Read before each frame, as the stop flag is; null: none. Set before
    // the decodings it is to stop.
    void SetStopRequest(const StopRequest* request) { stopRequest_ = request; }

    int Frame() const { return frame_; }
    const TreeSearchCounts& Counts() const { return counts_; }
    const LookAhead* GetLookAhead() const { return lookAhead_; }

private:
    void WithinModel();
    void Propagate(const SearchToken& s, SearchToken& d, bool leaf);
    void Expand(float threshold, float baseThreshold);
    void Enter(SearchToken* u, const SearchToken& t, int last, float score);
    void Score(const float* x, float* bestBase, float* bestTotal);
    int PruneStatesPass(float threshold, float baseThreshold);
    void PruneStates(float bestTotal, float bestBase);
    float WordEnds(TreeSearchSpace* space);
    void PruneWordEnds(float best, float bestBase);
    void SilenceRestart();
    void BeginDecoding();
    void EndDecoding();
    bool Stopping() const;
    WordHistory* NewHistory();
    WordHistory* BestEnd() const;
    int Backtrace(const WordHistory* end, int32_t* wordIds, int32_t* startFrames,
                  int32_t* endFrames, float* scores, int capacity) const;

    Feature* feature_;
    TriphoneMgr* triphones_;
    StateMgr* states_ = nullptr;
    GenoneMgr* genones_ = nullptr;
    TreeLexicon* tree_;
    TrigramLM* lm_;
    TreeModel* model_ = nullptr;
    LookAhead* lookAhead_ = nullptr;
    TreeSearchParameters params_;
    TreeSearchCounts counts_;
    bool valid_ = false;
    int lmOrder_ = 0;
    int sentenceStart_ = 0;

    // Which Decode runs: set and cleared by Decode, read by Abort, all
    // under decodeLock_. The stop flag is set only while one runs and is
    // cleared when it ends, so a later Decode never starts stopped.
    std::mutex decodeLock_;
    std::condition_variable decodeEnded_;
    bool decoding_ = false;
    uint64_t decodes_ = 0;
    std::atomic<int32_t> stop_{0};
    const StopRequest* stopRequest_ = nullptr;
    int32_t ready_ = 0;
    int32_t frame_ = -1;
    std::atomic<TreeSearchSpace*> previous_{nullptr};
    std::atomic<TreeSearchSpace*> current_{nullptr};
    WordHistory start_{};
    ObjectMgr* histories_ = nullptr;

    float* vector_ = nullptr;
    uint16_t* internalChildren_ = nullptr;
    uint16_t* leafChildren_ = nullptr;
};
