// An HMM output state: streams of the feature vector, each scored by the
// mixture of one genone's Gaussians, summed with stream weights.
#pragma once

#include <cstdint>

#include "Genone.h"

inline constexpr int kMaxNumStream = 16;
inline constexpr char kStateTag[] = "State";

class State : public TaggedObject<kStateTag> {
public:
    // Stream dimensions that do not add up to dimension are reported and
    // leave a state of no streams and dimension 0 (IsValid false).
    State(int id, int dimension, int numStream, const uint8_t* streamDims, bool wig);
    State(int id, int dimension, int numStream, const int32_t* streamDims, bool wig);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    bool IsValid() const { return valid_; }

    void SetStreamWeight(int stream, float weight) { streamWeight_[stream] = weight; }
    void SetGenone(int stream, Genone* genone) { genone_[stream] = genone; }
    // The stream's mixture weights: WIS prunes them into the state, WIG hands
    // them to the stream's genone. 0 or -1 (reported).
    int SetStream(int stream, int numGauss, const float* weights);

    // Sum over streams of weight x log mixture probability; once per frame.
    void LogLikelihood(const float* x, double* out);
    void ResetCache() { cached_ = 0; }
    bool IsCached() const { return cached_ != 0; }

    int Id() const { return id_; }
    int Dimension() const { return dimension_; }
    int NumStream() const { return numStream_; }
    int StreamDimension(int s) const { return streamDim_[s]; }
    int StreamStart(int s) const { return streamStart_[s]; }
    float StreamWeight(int s) const { return streamWeight_[s]; }
    Genone* GetGenone(int s) const { return genone_[s]; }
    const Mixture& StreamMixture(int s) const { return mixture_[s]; }

private:
    void Init(int id, int dimension, int numStream, const int* streamDims, bool wig);
    void Release();
    double StreamScore(int s, const float* xs);

    int32_t id_ = 0;
    int dimension_ = 0;
    int numStream_ = 0;
    int streamDim_[kMaxNumStream] = {};
    int streamStart_[kMaxNumStream] = {};
    float* streamWeight_ = nullptr;
    Genone** genone_ = nullptr;
    Mixture* mixture_ = nullptr;  // WIS only
    double cache_ = 0.0;
    int32_t cached_ = 0;
    int32_t wig_ = 0;
    bool valid_ = false;
};
