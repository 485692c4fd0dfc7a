/*
 * Keeps a diagonal Gaussian's mean, variance and inverse variance in one tagged block and
 * evaluates its log density. The constructor does the divisions and logarithms once, which leaves
 * Evaluate with subtractions, products and sums. Evaluate does not touch the cache; LogDensity
 * wraps it and keeps the result until ResetCache.
 */
#include "Gaussian.h"

#include <cmath>
#include <cstring>

namespace {

// Each array starts on a 16-byte boundary of the one block.
int Padded(int dimension) {
    // Rounds up to a multiple of 4 floats, or 16 bytes: 39 gives 40, and 40 stays 40.
    return (dimension + 3) & ~3;
}

}  // namespace

Gaussian::Gaussian(const float* mean, const float* variance, int dimension) {
    if (dimension <= 0) {
        return;
    }
    const int stride = Padded(dimension);
    float* block = MemArray<float>(kGaussianTag, 3 * stride);
    if (block == nullptr) {
        return;
    }
    dimension_ = dimension;
    mean_ = block;
    variance_ = block + stride;
    inverse_ = block + 2 * stride;
    double sumLogVar = 0.0;
    for (int i = 0; i < dimension; ++i) {
        mean_[i] = mean[i];
        variance_[i] = variance[i];
        inverse_[i] = 1.0f / variance[i];
        sumLogVar += std::log(static_cast<double>(variance[i]));
    }
    // In one dimension with variance 1 the sum is 0 and the constant is about -0.919.
    logConstant_ = static_cast<float>(-0.5 * sumLogVar - 0.5 * dimension * std::log(6.28318));
}

Gaussian::~Gaussian() {
    // mean_ is the start of the block, so this also frees variance_ and inverse_.
    MemRelease(mean_, kGaussianTag);
}

double Gaussian::Evaluate(const float* x) const {
    // Four running sums, so the products of neighbouring dimensions overlap.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 4 <= dimension_; i += 4) {
        const double d0 = static_cast<double>(x[i]) - mean_[i];
        const double d1 = static_cast<double>(x[i + 1]) - mean_[i + 1];
        const double d2 = static_cast<double>(x[i + 2]) - mean_[i + 2];
        const double d3 = static_cast<double>(x[i + 3]) - mean_[i + 3];
        s0 += d0 * d0 * inverse_[i];
        s1 += d1 * d1 * inverse_[i + 1];
        s2 += d2 * d2 * inverse_[i + 2];
        s3 += d3 * d3 * inverse_[i + 3];
    }
    // Up to three dimensions are left: with 39, i arrives here as 36.
    for (; i < dimension_; ++i) {
        const double d = static_cast<double>(x[i]) - mean_[i];
        s0 += d * d * inverse_[i];
    }
    return logConstant_ - 0.5 * ((s0 + s1) + (s2 + s3));
}
