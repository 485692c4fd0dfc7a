// The recordings of the corpus: each one's spec, and festival's speech for
// it made beforehand (festival runs as processes of its own, one per voice
// and batch of lines, as many at once as there are cores).
#pragma once

#include <string>
#include <vector>

#include "Corpus.h"
#include "CorpusPlan.h"

struct Recording {
    UtteranceSpec spec;
    const NativeSpeech* festival = nullptr;  // festival's speech, else espeak-ng speaks now
};

// The recording's samples and phones: festival's speech, or espeak-ng's
// now; sox's scratch files in scratch.
bool Make(const Recording& r, const std::string& scratch, Utterance& out, std::string& error);

// The utterances one festival voice says, and (once spoken) its speech per
// line read.
struct FestivalBatch {
    const FestivalPlan* plan;
    std::vector<UtteranceSpec> specs;
    std::vector<FestivalSpeech> speech;
};

// Per voice, every stretch with orders passes over the syllables it says,
// in the style; with keepEvery above 1 only every keepEvery-th utterance.
void AddFestivalSpecs(std::vector<FestivalBatch>& batches, const FestivalPlan* plans, size_t numPlans,
                      const double* stretches, size_t numStretches, int orders, uint32_t seed, Style style,
                      int keepEvery = 1);

// festival speaks every batch; then each utterance's speech and its spec, in
// the batches' order. False with a message on standard error.
bool SpeakFestival(std::vector<FestivalBatch>& batches, const std::string& work, std::vector<NativeSpeech>& speech,
                   std::vector<UtteranceSpec>& specs);
