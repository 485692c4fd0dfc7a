// One decoding, frame by frame: within-model propagation, expansion into the
// tree's children, scoring, state pruning, word ends into the root and their
// pruning, silence restarts; then the backtrace of the best path.
#include "Feature.h"
#include "GenoneMgr.h"
#include "LookAhead.h"
#include "ObjectMgr.h"
#include "Report.h"
#include "State.h"
#include "StateMgr.h"
#include "TreeLexicon.h"
#include "TreeModel.h"
#include "TreeSearch.h"
#include "TreeSearchSpace.h"
#include "Triphone.h"
#include "TrigramLM.h"

namespace {

// Leaf nodes have a number 0 of their own, so this test means the root only for internal tokens;
// callers check the kind first.
bool IsRoot(const SearchToken& t) { return t.node == 0; }

// The duration goes on counting when a token moves to the next state, so it measures frames spent
// in the whole phone model, not in one state. The start frame is passed in because the root shifts
// it.
void CopyState(SearchToken& d, int to, const SearchToken& s, int from, int16_t start) {
    d.total[to] = s.total[from];
    d.base[to] = s.base[from];
    d.start[to] = start;
    d.history[to] = s.history[from];
    d.duration[to] = static_cast<int16_t>(s.duration[from] + 1);
}

SearchToken Key(uint16_t node, uint16_t singleWord) {
    // The per-state pointers stay null: a key is only read for its node and singleWord.
    SearchToken key{};
    key.node = node;
    key.singleWord = singleWord;
    return key;
}

// C++ keeps the sign of the dividend; frame -1 must count as the last of its block.
int Modulo(int frame, int modulo) {
    // For modulo 3, frame -1 gives -1 here and 2 after the correction.
    const int r = frame % modulo;
    return r < 0 ? r + modulo : r;
}

}  // namespace

// Each pass of the loop turns the current space into the previous one and fills a new one from it.
// Scores travel between frames only through these two spaces, while history records live in their
// own pool and outlast both.
int TreeSearch::Decode(int32_t* wordIds, int32_t* startFrames, int32_t* endFrames, float* scores,
                       int capacity, int* count) {
    *count = 0;
    if (!ready_) {
        return ReportError("TreeSearch::Decode", -1, "Please Call InitializeDecode() first.");
    }
    // An abort waits for this, on every way out.
    BeginDecoding();
    struct Ending {
        TreeSearch* search;
        ~Ending() { search->EndDecoding(); }
    } ending{this};
    const int modulo = params_.timeModulo;
    // These carry the bests of one frame's Score into the next frame's Expand, which reads tokens
    // of that earlier frame and so needs thresholds on the same scale.
    float bestBase = kInactiveScore;
    float bestTotal = kInactiveScore;
    int position = 0;
    // Stopping is asked first, so a stopped search takes no further vector from the front end.
    while (!Stopping() && feature_->GetFeatureVector(0, vector_, &position) == 0) {
        ++frame_;
        // The space two frames back is freed here. Its history records are not, since newer tokens
        // still point to them.
        delete previous_.exchange(current_.load());
        current_.store(new TreeSearchSpace(frame_, lmOrder_, model_));
        // Done once per vector, before Score asks any state for its likelihood.
        states_->ResetCache();
        genones_->ResetCache();

        WithinModel();
        // With timeModulo 3, tokens expand at frames 0, 3 and 6, and words end at frames 2, 5 and
        // 8. With 1, both happen on every frame.
        if (Modulo(frame_, modulo) == 0) {
            Expand(bestTotal - params_.beamWidthAsLm, bestBase - params_.beamWidthAs);
        }
        Score(vector_, &bestBase, &bestTotal);
        PruneStates(bestTotal, bestBase);
        if (Modulo(frame_, modulo) == modulo - 1) {
            // Word ends come after state pruning, so only surviving leaf states can finish a word.
            // The root they enter is expanded in a later frame, from the previous space.
            const float best = WordEnds(current_.load());
            PruneWordEnds(best, bestBase);
            SilenceRestart();
        }
    }
    // The last block of frames ended early: its words still end.
    if (current_.load() != nullptr && Modulo(frame_, modulo) != modulo - 1) {
        WordEnds(current_.load());
    }
    // A stop that arrives after the last vector also discards the result.
    if (Stopping()) {
        return -1;
    }
    // With no vectors at all this is the start record, so Decode returns 0 with an empty path.
    const WordHistory* end = BestEnd();
    if (end == nullptr) {
        return -1;
    }
    *count = Backtrace(end, wordIds, startFrames, endFrames, scores, capacity);
    return 0;
}

void TreeSearch::WithinModel() {
    TreeSearchSpace* previous = previous_.load();
    TreeSearchSpace* current = current_.load();
    if (previous == nullptr) {
        return;
    }
    for (int i = 0; i < previous->Leaves().Count(); ++i) {
        const SearchToken& s = *previous->Leaves().At(i);
        // When memory runs out the token is dropped and the other paths go on.
        if (SearchToken* d = current->FindOrAddLeafToken(s)) Propagate(s, *d, true);
    }
    for (int i = 0; i < previous->Internal().Count(); ++i) {
        const SearchToken& s = *previous->Internal().At(i);
        if (SearchToken* d = current->FindOrAddInternalToken(s)) Propagate(s, *d, false);
    }
}

// Left to right with a self-loop on every state; the model is left only by
// expansion from its last state.
void TreeSearch::Propagate(const SearchToken& s, SearchToken& d, bool leaf) {
    const int n = s.numStates;
    // Scores are read from the old frame and written to the new one, so a path advances by at most
    // one state per frame. For old totals -10 and -12, state 1 first receives -10 from state 0,
    // and its own self-loop with -12 then loses.
    for (int i = 0; i < n - 1; ++i) {
        // A state at maxDuration neither stays nor moves on. Durations are 16-bit, so the default
        // of 1000000 is never reached and sets no limit.
        if (!IsActive(s.total[i]) || s.duration[i] >= params_.maxDuration) {
            continue;
        }
        if (d.total[i] < s.total[i]) CopyState(d, i, s, i, s.start[i]);
        if (d.total[i + 1] < s.total[i]) CopyState(d, i + 1, s, i, s.start[i]);
    }
    const int last = n - 1;
    // Node 0 of either kind may stay in its last state for ever; only the
    // root's word start moves on, past the silence it has consumed.
    const bool exempt = s.node == 0;
    const bool root = !leaf && s.node == 0;
    if (IsActive(s.total[last]) && d.total[last] < s.total[last] &&
        !(s.duration[last] >= params_.maxDuration && !exempt)) {
        // If the root has one state and a word ended at frame 40, its start is 41. After taking in
        // frame 41 as silence it is 42, the first frame of a syllable that enters next.
        CopyState(d, last, s, last, static_cast<int16_t>(s.start[last] + (root ? 1 : 0)));
    }
}

// Start frame and history come from the parent's last state, so a leaf still knows where its word
// began and what preceded it. The duration is 1 because the child scores the current frame itself.
// Only the total carries language-model score; the base is passed on without it.
void TreeSearch::Enter(SearchToken* u, const SearchToken& t, int last, float score) {
    u->total[0] = score;
    u->base[0] = t.base[last];
    u->duration[0] = 1;
    u->start[0] = t.start[last];
    u->history[0] = t.history[last];
}

void TreeSearch::Expand(float threshold, float baseThreshold) {
    TreeSearchSpace* previous = previous_.load();
    TreeSearchSpace* current = current_.load();
    if (previous == nullptr) {
        return;
    }
    // Scores between the two thresholds pass only with a good base. With threshold -100 and an
    // extra width of 50, a score of -90 passes on its own, -120 needs its base within
    // baseThreshold, and -160 fails.
    const float extraThreshold = threshold - params_.extraBeamWidth;
    for (int i = 0; i < previous->Internal().Count(); ++i) {
        const SearchToken& t = *previous->Internal().At(i);
        const int last = t.numStates - 1;
        // The root (silence) is exempt from all three: a syllable may follow
        // a word end at once, as connected speech does. An inactive last
        // state of the root enters nothing, its score lying below the beams
        // and no higher than a fresh token's.
        if (!IsRoot(t) && (!IsActive(t.total[last]) || t.duration[last] < params_.minDuration ||
                           t.duration[last] > params_.maxDuration)) {
            continue;
        }
        const float s = t.total[last];
        const float sb = t.base[last];
        for (int kind = 0; kind < 2; ++kind) {
            const bool leaf = kind == 1;
            // The child buffers are shared members, sized for the widest node and overwritten by
            // each call, so a list must be used up before the next is fetched.
            uint16_t* children = leaf ? leafChildren_ : internalChildren_;
            const int n = leaf ? tree_->GetLeafChildNodes(t.node, children)
                               : tree_->GetInternalChildNodes(t.node, children);
            for (int c = 0; c < n; ++c) {
                float score = s;
                uint16_t single = t.singleWord;
                // Once a token has a single word, its score passes down unchanged and without a
                // beam test here, and WordEnds adds no word score for it either.
                if (t.singleWord == kNoSingleWord) {
                    float delta = 0.0f;
                    single = leaf ? lookAhead_->LeafTransition(t, children[c], &delta)
                                  : lookAhead_->InternalTransition(t, children[c], &delta);
                    score = s + params_.weightLM * delta;
                    if (!(score >= extraThreshold && (sb >= baseThreshold || score >= threshold))) {
                        continue;
                    }
                }
                const SearchToken key = Key(children[c], single);
                SearchToken* u = leaf ? current->FindOrAddLeafToken(key)
                                      : current->FindOrAddInternalToken(key);
                // WithinModel has already run, so the child may hold its own self-loop in state 0.
                // The entry replaces it only when strictly better and leaves the other states
                // alone.
                if (u != nullptr && u->total[0] < score) Enter(u, t, last, score);
            }
        }
    }
}

// The same likelihood is added to base and total, so their difference remains the language-model
// share. When no state is active, both bests come back as kInactiveScore.
void TreeSearch::Score(const float* x, float* bestBase, float* bestTotal) {
    TreeSearchSpace* current = current_.load();
    float base = kInactiveScore;
    float total = kInactiveScore;
    for (int kind = 0; kind < 2; ++kind) {
        const bool leaf = kind == 1;
        TokenList& list = leaf ? current->Leaves() : current->Internal();
        for (int i = 0; i < list.Count(); ++i) {
            SearchToken& t = *list.At(i);
            const Triphone* model = leaf ? model_->Leaf(t.node) : model_->Internal(t.node);
            for (int j = 0; j < t.numStates; ++j) {
                if (!IsActive(t.total[j])) {
                    continue;
                }
                double ll = 0.0;
                model->states[j]->LogLikelihood(x, &ll);
                t.base[j] += static_cast<float>(ll);
                t.total[j] += static_cast<float>(ll);
                if (t.base[j] > base) base = t.base[j];
                if (t.total[j] > total) total = t.total[j];
            }
        }
    }
    *bestBase = base;
    *bestTotal = total;
}

// Applies the two-threshold test of Expand to each state. States that fail are made inactive in
// place, so a repeated pass with a narrower beam works on the survivors of the one before.
int TreeSearch::PruneStatesPass(float threshold, float baseThreshold) {
    TreeSearchSpace* current = current_.load();
    const float extraThreshold = threshold - params_.extraBeamWidth;
    int kept = 0;
    const auto prune = [&](bool leaf) {
        return [&, leaf](SearchToken* t) {
            // The root must stay in the list. Filter does not touch the hash table, so WordEnds
            // would still find a removed root there, but the loops over the list would miss the
            // words that ended in it.
            if (!leaf && IsRoot(*t)) {
                return true;
            }
            int states = 0;
            for (int j = 0; j < t->numStates; ++j) {
                const float v = t->total[j];
                if (IsActive(v) && v >= extraThreshold &&
                    (t->base[j] >= baseThreshold || v >= threshold)) {
                    ++states;
                } else {
                    t->total[j] = kInactiveScore;
                }
            }
            kept += states;
            // One surviving state is enough to keep the token.
            return states > 0;
        };
    };
    current->Internal().Filter(prune(false));
    current->Leaves().Filter(prune(true));
    return kept;
}

// Narrows the total beam until few enough states remain, in at most three passes: a beam of 100
// becomes 80 and then 64. It stops early when a pass removes nothing more. The base beam and the
// extra width stay as they are.
void TreeSearch::PruneStates(float bestTotal, float bestBase) {
    float beam = params_.beamWidthAsLm;
    int previousKept = 0;
    for (int pass = 1;; ++pass) {
        const int kept = PruneStatesPass(bestTotal - beam, bestBase - params_.beamWidthAs);
        if (kept == previousKept || kept <= params_.maxActiveState || pass == 3) {
            // Only the final pass is counted, so each frame adds to the sum once.
            counts_.statesKept += kept;
            if (kept > counts_.mostStatesKept) counts_.mostStatesKept = kept;
            return;
        }
        beam *= 0.8f;
        previousKept = kept;
    }
}

// Records belong to the pool and stay valid until EndDecode, even when no token refers to them any
// more. The result may be null, which callers must check.
WordHistory* TreeSearch::NewHistory() {
    return static_cast<WordHistory*>(histories_->NewObject());
}

float TreeSearch::WordEnds(TreeSearchSpace* space) {
    float best = kInactiveScore;
    for (int i = 0; i < space->Internal().Count(); ++i) {
        // The running best starts from the root's own score, so a word end must also hold up
        // against a path already in the root.
        const SearchToken& r = *space->Internal().At(i);
        if (IsRoot(r) && IsActive(r.total[0]) && r.total[0] > best) best = r.total[0];
    }
    const float rootLookAhead = params_.weightLM * lookAhead_->GetNodeLookAhead(0);
    const int16_t nextFrame = static_cast<int16_t>(frame_ + 1);
    for (int i = 0; i < space->Leaves().Count(); ++i) {
        const SearchToken& t = *space->Leaves().At(i);
        const int last = t.numStates - 1;
        if (!IsActive(t.total[last])) {
            continue;
        }
        const float e = t.total[last] + rootLookAhead;
        const uint16_t* words = nullptr;
        int numWords = 0;
        tree_->GetLeafWords(t.node, &words, &numWords);
        for (int k = 0; k < numWords; ++k) {
            // The leaf's look-ahead is an estimate for its words and is replaced here by the score
            // of the actual word. With weight 10, a look-ahead of -2 and a word score of -2.5, the
            // total changes by -5.
            const float score =
                t.singleWord != kNoSingleWord
                    ? e
                    : e + params_.weightLM * (lookAhead_->WordScore(words[k]) -
                                              lookAhead_->GetLeafLookAhead(t.node));
            // The beam follows the best score found so far, so what is skipped depends on the
            // order of the leaves.
            if (score < best - params_.beamWidthWordEnd) {
                continue;
            }
            if (score > best) best = score;
            SearchToken* r = space->FindOrAddInternalToken(Key(0, kNoSingleWord));
            if (r == nullptr || !(score > r->total[0])) {
                continue;  // an equal score keeps the first word end
            }
            // A record is made for each improvement, not just for the final winner; the root keeps
            // only the latest one.
            WordHistory* h = NewHistory();
            if (h == nullptr) {
                continue;
            }
            *h = WordHistory{words[k], static_cast<int16_t>(frame_), t.start[last], score,
                             t.history[last]};
            r->history[0] = h;
            r->total[0] = score;
            r->base[0] = t.base[last];
            // Ending a word consumes no frame, so the duration starts at 0 and becomes 1 when the
            // next frame is propagated.
            r->duration[0] = 0;
            r->start[0] = nextFrame;
        }
    }
    return best;
}

// Works like PruneStates but looks only at the root. Tokens are keyed by node, so there is at most
// one root and the count is 0 or 1. A root removed here is not carried into the next frame.
void TreeSearch::PruneWordEnds(float best, float bestBase) {
    TreeSearchSpace* current = current_.load();
    float beam = params_.beamWidthWordEnd;
    int previousCount = 0;
    for (int pass = 1;; ++pass) {
        int count = 0;
        current->Internal().Filter([&](SearchToken* r) {
            if (!IsRoot(*r)) {
                return true;
            }
            const bool keep = r->total[0] >= best - beam - params_.extraBeamWidth &&
                              (r->base[0] >= bestBase - params_.beamWidthAs ||
                               r->total[0] >= best - beam);
            count += keep ? 1 : 0;
            return keep;
        });
        if (count == previousCount || count <= params_.maxWordTransition || pass == 3) {
            return;
        }
        beam *= 0.8f;
        previousCount = count;
    }
}

void TreeSearch::SilenceRestart() {
    TreeSearchSpace* current = current_.load();
    for (int i = 0; i < current->Internal().Count(); ++i) {
        SearchToken& r = *current->Internal().At(i);
        const int last = r.numStates - 1;
        // More than 20 frames are needed, so a duration of 20 waits and 21 restarts. The restart
        // puts a silence record into the history and returns the path to the root's first state.
        if (!IsRoot(r) || !IsActive(r.total[last]) || r.duration[last] <= kSilenceRestartFrames) {
            continue;
        }
        WordHistory* h = NewHistory();
        if (h == nullptr) {
            continue;
        }
        const WordHistory* p = r.history[last];
        float x = 0.0f;
        h->word = static_cast<uint16_t>(sentenceStart_);
        h->endFrame = static_cast<int16_t>(frame_);
        // If a word ended at frame 40 and silence records are made at frames 61 and 82, the second
        // skips the first and covers 41 to 82. The unigram score is charged for the first only.
        // When the start record itself has this word, the new record takes over its null previous,
        // and Backtrace then leaves it out as the start of the path.
        if (p != nullptr && p->word == sentenceStart_) {
            h->previous = p->previous;  // one record for consecutive silences
        } else {
            h->previous = const_cast<WordHistory*>(p);
            x = params_.weightLM * lm_->Bigram()->GetUnigram(sentenceStart_ + 1);
        }
        h->score = r.total[last] + x;
        h->startFrame =
            h->previous != nullptr ? static_cast<int16_t>(h->previous->endFrame + 1) : 0;
        // Saved before the loop, which clears the last state whenever the root has more than one.
        const float base = r.base[last];
        const float total = r.total[last] + x;
        for (int j = 1; j < r.numStates; ++j) {
            r.total[j] = kInactiveScore;
            r.base[j] = kInactiveScore;
        }
        r.history[0] = h;
        r.duration[0] = 0;
        r.base[0] = base;
        r.total[0] = total;
        r.start[0] = static_cast<int16_t>(frame_ + 1);
    }
}

// A path that has reached the root's first state is preferred, even if a state inside the tree
// scores higher. Otherwise the best active state is taken, whose history holds only finished
// words, so the one still in progress is missing from the result.
WordHistory* TreeSearch::BestEnd() const {
    TreeSearchSpace* current = current_.load();
    if (current == nullptr) {
        return nullptr;
    }
    float best = kInactiveScore;
    WordHistory* end = nullptr;
    for (int i = 0; i < current->Internal().Count(); ++i) {
        const SearchToken& r = *current->Internal().At(i);
        if (IsRoot(r) && IsActive(r.total[0]) && (end == nullptr || r.total[0] > best)) {
            best = r.total[0];
            end = r.history[0];
        }
    }
    // Null here means that no active root state supplied a record.
    if (end != nullptr) {
        return end;
    }
    for (TokenList* list : {&current->Leaves(), &current->Internal()}) {
        for (int i = 0; i < list->Count(); ++i) {
            const SearchToken& t = *list->At(i);
            for (int j = 0; j < t.numStates; ++j) {
                if (IsActive(t.total[j]) && (end == nullptr || t.total[j] > best)) {
                    best = t.total[j];
                    end = t.history[j];
                }
            }
        }
    }
    return end;
}

int TreeSearch::Backtrace(const WordHistory* end, int32_t* wordIds, int32_t* startFrames,
                          int32_t* endFrames, float* scores, int capacity) const {
    int length = 0;
    // The record without a previous one is the start of the path and is not counted.
    for (const WordHistory* h = end; h != nullptr && h->previous != nullptr; h = h->previous) {
        ++length;
    }
    // Newest record last; only the path's first entries fit into short arrays.
    int index = length;
    for (const WordHistory* h = end; h != nullptr && h->previous != nullptr; h = h->previous) {
        --index;
        // With 5 records and room for 3, indexes 4 and 3 are skipped, 2 to 0 are written, and 3 is
        // returned.
        if (index < capacity) {
            wordIds[index] = h->word;
            startFrames[index] = h->startFrame;
            endFrames[index] = h->endFrame;
            scores[index] = h->score;
        }
    }
    // A negative capacity writes nothing and gives 0.
    return length < capacity ? length : (capacity > 0 ? capacity : 0);
}
