/*
 * Holds a codebook of Gaussians, with pruned mixture weights in WIG models, and scores a frame
 * against it. The constructor allocates a table of null slots, SetMean fills them one by one and
 * SetGaussWeight builds the mixture. GenoneLogProb combines the log densities of the kept
 * Gaussians and caches the result, so ResetCache has to run before a new frame is scored.
 */
#include "Genone.h"

#include <cmath>

#include "LogAdd.h"
#include "Report.h"

// Counts the survivors first, so both arrays get their exact size, then fills them. The kept
// weights are not rescaled: {0.7, 0.0001, 0.2999} keeps indices 0 and 2 with ln weights of about
// -0.357 and -1.204.
int Mixture::Prune(const float* weights, int n, const char* tag) {
    // Also sets count to 0, which the second loop needs because count is its write position.
    Release(tag);
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        kept += weights[k] > kMinMixtureWeight ? 1 : 0;
    }
    index = MemArray<int16_t>(tag, kept);
    logWeight = MemArray<float>(tag, kept);
    if (index == nullptr || logWeight == nullptr) {
        Release(tag);
        return -1;
    }
    for (int k = 0; k < n; ++k) {
        if (weights[k] > kMinMixtureWeight) {
            index[count] = static_cast<int16_t>(k);
            logWeight[count] = std::log(weights[k]);
            ++count;
        }
    }
    return 0;
}

void Mixture::Release(const char* tag) {
    MemRelease(index, tag);
    MemRelease(logWeight, tag);
    count = 0;
}

Genone::Genone(int id, int dimension, int dimStart, int numGauss, bool wig) : wig_(wig) {
    constexpr const char* kTag = "Genone::Genone";
    if (id > kMaxID) {
        ReportError(kTag, -1, "id = %d exceed kMaxID = %d\n", id, kMaxID);
        return;
    }
    if (dimension > kMaxDim) {
        ReportError(kTag, -1, "dim = %d exceed kMaxDim = %d\n", dimension, kMaxDim);
        return;
    }
    if (dimStart > kMaxDimStart) {
        ReportError(kTag, -1, "dimStart = %d exceed kMaxDimStart = %d\n", dimStart, kMaxDimStart);
        return;
    }
    if (numGauss > kMaxNumGaussPerGenone) {
        ReportError(kTag, -1, "numGauss = %d exceed kMaxNumGaussPerGenone = %d\n", numGauss,
                    kMaxNumGaussPerGenone);
        return;
    }
    // Unlike the limits above, negative arguments are refused without a report.
    if (id < 0 || dimension < 0 || dimStart < 0 || numGauss < 0) {
        return;
    }
    gaussians_ = MemArrayFilled<Gaussian*>(kGenoneTag, numGauss, nullptr);
    if (gaussians_ == nullptr) {
        return;
    }
    // Set only once the table exists, so a refused genone keeps numGauss_ at 0 and loops over its
    // slots do nothing.
    id_ = id;
    dimension_ = dimension;
    dimStart_ = dimStart;
    numGauss_ = static_cast<int16_t>(numGauss);
    valid_ = true;
}

Genone::~Genone() {
    for (int k = 0; gaussians_ != nullptr && k < numGauss_; ++k) {
        delete gaussians_[k];
    }
    MemRelease(gaussians_, kGenoneTag);
    mixture_.Release(kGenoneTag);
}

// Checks all input before touching the table, so a call that returns -1 leaves the Gaussian
// already at index in place.
int Genone::SetMean(int index, const float* mean, const float* variance, int dimension) {
    constexpr const char* kTag = "Genone::SetMean";
    if (dimension != dimension_) {
        return ReportError(kTag, -1, "fDimension [%d] != dim [%d]\n", dimension_, dimension);
    }
    if (index < 0 || index >= numGauss_) {
        return ReportError(kTag, -1, "gauss [%d] is out of range.\n", index);
    }
    for (int i = 0; i < dimension; ++i) {
        if (!std::isfinite(mean[i])) {
            return ReportError(kTag, -1, "mean [%d] of gauss [%d] is not a finite number.\n", i,
                               index);
        }
        // Gaussian divides by the variance and takes its logarithm, so 0 and negative values are
        // refused as well.
        if (!std::isfinite(variance[i]) || !(variance[i] > 0.0f)) {
            return ReportError(kTag, -1, "var [%d] of gauss [%d] is not a finite number above 0.\n",
                               i, index);
        }
    }
    Gaussian* g = new Gaussian(mean, variance, dimension);
    if (g == nullptr || !g->IsValid()) {
        delete g;
        return -1;
    }
    delete gaussians_[index];
    gaussians_[index] = g;
    return 0;
}

int Genone::SetGaussWeight(int numGauss, const float* weights) {
    constexpr const char* kTag = "Genone::SetGaussWeight";
    if (!wig_) {
        return ReportError(kTag, -1, "Model type is not WIG(Weight In Genone).");
    }
    // Equal counts ensure that each index kept by Prune refers to a slot of gaussians_.
    if (numGauss != numGauss_) {
        return ReportError(kTag, -1, "Genone [%d] numGauss=%d != [%d]\n", id_, numGauss_, numGauss);
    }
    return mixture_.Prune(weights, numGauss, kGenoneTag);
}

// x is used only when no score is cached; otherwise the earlier score is returned, whatever x
// holds. On a type or dimension error out is not written.
void Genone::GenoneLogProb(const float* x, int dimension, double* out) {
    constexpr const char* kTag = "Genone::GenoneLogProb";
    if (!wig_) {
        ReportError(kTag, -1, "Model type is not WIG(Weight In Genone).");
        return;
    }
    if (dimension != dimension_) {
        ReportError(kTag, -1, "Dimension mismatch: [%d], [%d]\n", dimension, dimension_);
        return;
    }
    if (!cached_) {
        // An empty mixture returns this starting value. Adding the ln weight to a log density
        // multiplies the density by its weight.
        double score = kNoScore;
        for (int j = 0; j < mixture_.count; ++j) {
            score = LogAdd(score, gaussians_[mixture_.index[j]]->LogDensity(x) +
                                      mixture_.logWeight[j]);
        }
        cache_ = score;
        cached_ = 1;
    }
    *out = cache_;
}

void Genone::ResetCache() {
    cached_ = 0;
    // Covers Gaussians outside the mixture too, since GetGaussian lets callers score them
    // directly. Slots that SetMean has not filled are null.
    for (int k = 0; k < numGauss_; ++k) {
        if (gaussians_[k] != nullptr) {
            gaussians_[k]->ResetCache();
        }
    }
}
