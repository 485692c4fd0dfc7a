// Phone HMM training on labelled feature vectors: a flat start from the
// synthesiser's phone spans (each span cut evenly into its phone's states),
// then Viterbi re-estimation for a fixed number of passes: align under the
// recognizer's unscored left-to-right models, re-estimate the tied mixtures
// (a codebook per phone, mixture weights per state), growing the codebooks
// by splitting along the way. Deterministic: same data, same model.
#pragma once

#include <string>
#include <vector>

#include "Corpus.h"
#include "ModelSet.h"

struct TrainingUtterance {
    std::vector<int> phones;      // the phone sequence, silences included
    std::vector<int> flatSegment;  // per vector: index into phones by the spans
    FeatureFrames frames;
};

// An utterance as bytes, and back (false for bytes that are none), to pass
// between processes.
std::string UtteranceBytes(const TrainingUtterance& u);
bool UtteranceFromBytes(const std::string& bytes, TrainingUtterance& out);

// The spans as they fall on the vectors: a frame belongs to the phone under
// the centre of its window.
TrainingUtterance LabelFrames(const Utterance& utterance, FeatureFrames frames, int windowSize,
                              int windowShift);

// The cores this process may run on (its affinity, as taskset sets it).
unsigned WorkerCount();

inline constexpr float kMinWeight = 0.001f;  // every weight stays above the 0.0002 pruning
// Reestimation passes. The codebooks double every second pass from the third
// while below their sizes (the last split only as far as the size); the
// last passes settle the largest.
inline constexpr int kPasses = 14;

ModelSet TrainModels(const std::vector<TrainingUtterance>& data, int dimension);

// Each codebook smaller than size grown to size Gaussians by perturbed
// copies of its own, each copy sharing its source's weight; the scores
// hardly move, the work grows. Larger ones stay as they are.
ModelSet ScaleCodebooks(const ModelSet& model, int size);
