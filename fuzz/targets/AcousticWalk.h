// What the recognizer does with an acoustic model once it is read: scores a
// feature vector through every state. Also the small, sound model files a
// target loads besides the one it fuzzes.
#pragma once

#include <vector>

#include "FuzzSupport.h"
#include "GenoneMgr.h"
#include "StateMgr.h"

namespace acousticwalk {

inline constexpr char kPhones[] = "SIL\nb\na\n";

// One genone of two dimensions and two Gaussians, weights in the states.
inline constexpr char kGenones[] =
    "NumGenone 1\nGenoneID 0\nDimension 2\nDimStart 0\nNumGaussian 2\n"
    "Mean 0.5 -1.25\nVar 1 0.5\nMean 2 0\nVar 0.25 2\n";

inline constexpr char kStates[] =
    "NumState 2\n"
    "StateID 0\nNumStream 1\nDimension 2\nDimStream 2\nStreamWeight 1\nGenoneID 0\n"
    "NumGaussian 2\nGaussWeight 0.5 0.5\n"
    "StateID 1\nNumStream 1\nDimension 2\nDimStream 2\nStreamWeight 0.8\nGenoneID 0\n"
    "NumGaussian 2\nGaussWeight 0.25 0.75\n";

// A frame for a state's whole feature vector.
inline std::vector<float> Frame(int dimension) {
    return std::vector<float>(dimension > 0 ? static_cast<size_t>(dimension) : 1, 0.25f);
}

inline void ScoreState(State* state) {
    if (state == nullptr || !state->IsValid()) {
        return;
    }
    std::vector<float> x = Frame(state->Dimension());
    for (int s = 0; s < state->NumStream(); ++s) {
        if (state->StreamStart(s) < 0 || state->StreamDimension(s) < 0 ||
            state->StreamStart(s) + state->StreamDimension(s) > state->Dimension()) {
            FuzzFinding("a stream outside its state's feature vector");
        }
    }
    double score = 0;
    state->LogLikelihood(x.data(), &score);
    state->ResetCache();
}

inline void ScoreStates(StateMgr& states) {
    for (int i = 0; i < states.Count(); ++i) {
        ScoreState(states.GetState(i));
    }
}

// WIG genones score a frame themselves.
inline void ScoreGenones(GenoneMgr& genones) {
    if (!genones.IsWig()) {
        return;
    }
    for (int i = 0; i < genones.Count(); ++i) {
        Genone* genone = genones.GetGenone(i);
        if (genone == nullptr || !genone->IsValid()) {
            continue;
        }
        std::vector<float> x = Frame(genone->Dimension());
        double score = 0;
        genone->GenoneLogProb(x.data(), genone->Dimension(), &score);
    }
    genones.ResetCache();
}

}  // namespace acousticwalk
