// A diagonal Gaussian of a genone, with its log density cached per frame.
#pragma once

#include <cstdint>

#include "TaggedMemory.h"

inline constexpr char kGaussianTag[] = "Gaussian";

class Gaussian : public TaggedObject<kGaussianTag> {
public:
    // Mean and variance as given; the caller has checked them (finite, variance > 0).
    Gaussian(const float* mean, const float* variance, int dimension);
    ~Gaussian();
    Gaussian(const Gaussian&) = delete;
    Gaussian& operator=(const Gaussian&) = delete;

    bool IsValid() const { return dimension_ == 0 || mean_ != nullptr; }

    // log constant - 0.5 sum (x - mean)^2 / variance, in double; once per frame.
    double LogDensity(const float* x) {
        if (!cached_) {
            cache_ = Evaluate(x);
            cached_ = 1;
        }
        return cache_;
    }
    double Evaluate(const float* x) const;
    void ResetCache() { cached_ = 0; }
    bool IsCached() const { return cached_ != 0; }

    int Dimension() const { return dimension_; }
    const float* Mean() const { return mean_; }
    const float* Variance() const { return variance_; }
    const float* InverseVariance() const { return inverse_; }
    float LogConstant() const { return logConstant_; }

private:
    int dimension_ = 0;
    float* mean_ = nullptr;  // mean, variance and inverse variance, each 16-byte aligned
    float* variance_ = nullptr;
    float* inverse_ = nullptr;
    float logConstant_ = 0.0f;
    double cache_ = 0.0;
    int32_t cached_ = 0;
};
