// A genone: a codebook of diagonal Gaussians shared by many states. In WIG
// models it also carries the mixture weights over its Gaussians.
#pragma once

#include <cstdint>

#include "Gaussian.h"

inline constexpr int kMaxID = 65535;
inline constexpr int kMaxNumGaussPerGenone = 1024;
inline constexpr int kMaxDim = 256;
inline constexpr int kMaxDimStart = 256;
// Mixture weights at or below this are dropped at load time.
inline constexpr float kMinMixtureWeight = 0.0002f;
// "No score".
inline constexpr double kNoScore = -30000000.0;

inline constexpr char kGenoneTag[] = "Genone";

// The components of a mixture kept after pruning: Gaussian indices and ln weights.
struct Mixture {
    int32_t count = 0;
    int16_t* index = nullptr;
    float* logWeight = nullptr;

    // 0, or -1 when memory ran out.
    int Prune(const float* weights, int n, const char* tag);
    void Release(const char* tag);
};

class Genone : public TaggedObject<kGenoneTag> {
public:
    // An id above kMaxID, a dimension above kMaxDim, a start above
    // kMaxDimStart or more than kMaxNumGaussPerGenone Gaussians is reported
    // and leaves an empty genone (IsValid false).
    Genone(int id, int dimension, int dimStart, int numGauss, bool wig);
    ~Genone();
    Genone(const Genone&) = delete;
    Genone& operator=(const Genone&) = delete;

    bool IsValid() const { return valid_; }

    // Creates Gaussian index from the mean and variance; 0 or -1 (reported).
    int SetMean(int index, const float* mean, const float* variance, int dimension);
    // WIG only: the pruned mixture; 0 or -1 (reported).
    int SetGaussWeight(int numGauss, const float* weights);
    // WIG only: the mixture's log probability of x, once per frame.
    void GenoneLogProb(const float* x, int dimension, double* out);
    // Clears the genone's cached score and that of each of its Gaussians.
    void ResetCache();

    int Id() const { return id_; }
    int Dimension() const { return dimension_; }
    int DimStart() const { return dimStart_; }
    int NumGauss() const { return numGauss_; }
    bool IsWig() const { return wig_; }
    Gaussian* GetGaussian(int index) const { return gaussians_[index]; }
    const Mixture& Weights() const { return mixture_; }
    bool IsCached() const { return cached_ != 0; }

private:
    int32_t id_ = 0;
    int16_t numGauss_ = 0;
    int dimension_ = 0;
    int dimStart_ = 0;
    Gaussian** gaussians_ = nullptr;
    Mixture mixture_;
    double cache_ = 0.0;
    int32_t cached_ = 0;
    bool wig_ = false;
    bool valid_ = false;
};
