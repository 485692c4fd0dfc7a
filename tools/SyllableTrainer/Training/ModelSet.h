// A trained acoustic model in the trainer's own terms: codebooks of diagonal
// Gaussians, states with mixture weights over one codebook each, and phones
// as sequences of states. Phones may share states (a tied state) and states
// share their codebook.
#pragma once

#include <string>
#include <vector>

struct TrainedGaussian {
    std::vector<float> mean;
    std::vector<float> var;
};

using Codebook = std::vector<TrainedGaussian>;

struct TrainedState {
    int codebook = 0;
    std::vector<float> weights;  // one per Gaussian of the codebook, each above 0.0002
};

struct PhoneModel {
    std::string name;
    std::vector<int> states;  // state ids, left to right
    int NumStates() const { return int(states.size()); }
};

struct ModelSet {
    int dimension = 0;
    std::vector<Codebook> codebooks;   // in genone id order
    std::vector<TrainedState> states;  // in state id order
    std::vector<PhoneModel> phones;    // in recognizer id order

    const Codebook& CodebookOf(int state) const { return codebooks[size_t(states[size_t(state)].codebook)]; }
};
