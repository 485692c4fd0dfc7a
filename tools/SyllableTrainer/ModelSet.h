// A trained acoustic model in the trainer's own terms: per phone a codebook
// of diagonal Gaussians shared by its states, and per state mixture weights
// over that codebook.
#pragma once

#include <string>
#include <vector>

struct TrainedGaussian {
    std::vector<float> mean;
    std::vector<float> var;
};

struct PhoneModel {
    std::string name;
    std::vector<TrainedGaussian> codebook;
    std::vector<std::vector<float>> weights;  // [state][gaussian], each above 0.0002
    int NumStates() const { return int(weights.size()); }
};

struct ModelSet {
    int dimension = 0;
    std::vector<PhoneModel> phones;  // in recognizer id order

    // Id of the first state of phone p: states are numbered phone by phone.
    int FirstState(int p) const {
        int id = 0;
        for (int i = 0; i < p; ++i) id += phones[i].NumStates();
        return id;
    }
    int NumStates() const { return FirstState(int(phones.size())); }
};
