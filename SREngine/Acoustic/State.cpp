/*
 * Computes a state's log likelihood by cutting the feature vector into consecutive streams and
 * scoring each against its genone. A stream's genone must be set before SetStream, which checks or
 * forwards the weights through it, and both come before scoring. The state owns its arrays and
 * mixtures, but Release leaves the genones themselves alone. The score is cached until ResetCache.
 */
#include "State.h"

#include "LogAdd.h"
#include "Report.h"

State::State(int id, int dimension, int numStream, const uint8_t* streamDims, bool wig) {
    int dims[kMaxNumStream] = {};
    // The copy stops at kMaxNumStream to stay inside dims; Init then refuses the larger count.
    for (int s = 0; s < numStream && s < kMaxNumStream; ++s) {
        dims[s] = streamDims[s];
    }
    Init(id, dimension, numStream, dims, wig);
}

State::State(int id, int dimension, int numStream, const int32_t* streamDims, bool wig) {
    int dims[kMaxNumStream] = {};
    for (int s = 0; s < numStream && s < kMaxNumStream; ++s) {
        // A dimension of 300 would become 44 here, and the sum check in Init works on that value.
        dims[s] = streamDims[s] & 0xFF;  // the low byte, as the stream dimensions are stored
    }
    Init(id, dimension, numStream, dims, wig);
}

void State::Init(int id, int dimension, int numStream, const int* streamDims, bool wig) {
    id_ = id;
    wig_ = wig ? 1 : 0;
    if (numStream < 0 || numStream > kMaxNumStream) {
        return;
    }
    // Each stream starts where the one before it ended: dimensions 12, 13 and 14 start at 0, 12
    // and 25, and the end, 39, must equal dimension.
    int end = 0;
    for (int s = 0; s < numStream; ++s) {
        streamDim_[s] = streamDims[s];
        streamStart_[s] = end;
        end += streamDims[s];
    }
    if (end != dimension) {
        ReportError("State::State", -1, "fDimension [%d] != streamDim [%d]\n", dimension, end);
        return;
    }
    streamWeight_ = MemArrayFilled<float>(kStateTag, numStream, 1.0f);
    genone_ = MemArrayFilled<Genone*>(kStateTag, numStream, nullptr);
    // WIG states keep no mixtures because their weights go to the genone.
    mixture_ = wig ? nullptr : MemArrayFilled<Mixture>(kStateTag, numStream, Mixture{});
    if (streamWeight_ == nullptr || genone_ == nullptr || (!wig && mixture_ == nullptr)) {
        Release();
        return;
    }
    // These are set last, so a state refused above still reports no streams and dimension 0.
    dimension_ = dimension;
    numStream_ = numStream;
    valid_ = true;
}

State::~State() {
    Release();
}

void State::Release() {
    // The mixtures must be released before their array, and while numStream_ still holds their
    // number.
    for (int s = 0; mixture_ != nullptr && s < numStream_; ++s) {
        mixture_[s].Release(kStateTag);
    }
    MemRelease(mixture_, kStateTag);
    MemRelease(streamWeight_, kStateTag);
    MemRelease(genone_, kStateTag);
    numStream_ = 0;
    dimension_ = 0;
    valid_ = false;
}

int State::SetStream(int stream, int numGauss, const float* weights) {
    constexpr const char* kTag = "State::SetStream";
    if (stream < 0 || stream >= numStream_) {
        return ReportError(kTag, -1, "stream [%d] is out of range. fNumStream=%d\n", stream,
                           numStream_);
    }
    Genone* genone = genone_[stream];
    const int genoneGauss = genone != nullptr ? genone->NumGauss() : 0;
    if (wig_) {
        return genone != nullptr ? genone->SetGaussWeight(numGauss, weights) : -1;
    }
    // The weights are matched to Gaussians by position, so their number must be exactly the
    // genone's.
    if (genone == nullptr || numGauss != genoneGauss) {
        return ReportError(kTag, -1, "In stream [%d], numGauss=%d != genone's Gauss Number [%d]\n",
                           stream, numGauss, genoneGauss);
    }
    return mixture_[stream].Prune(weights, numGauss, kStateTag);
}

double State::StreamScore(int s, const float* xs) {
    Genone* genone = genone_[s];
    double score = kNoScore;
    if (genone == nullptr) {
        return score;
    }
    if (wig_) {
        genone->GenoneLogProb(xs, streamDim_[s], &score);
        return score;
    }
    if (genone->Dimension() != streamDim_[s]) {
        // The Gaussians would read past the stream's part of the vector.
        ReportError("State::LogLikelihood", -1, "Dimension mismatch: [%d], [%d]\n", streamDim_[s],
                    genone->Dimension());
        return score;
    }
    const Mixture& m = mixture_[s];
    // Sums in the log domain over the kept Gaussians only. With count 2 and index {0, 3},
    // Gaussians 0 and 3 contribute, each as log density plus log weight.
    for (int j = 0; j < m.count; ++j) {
        score = LogAdd(score, genone->GetGaussian(m.index[j])->LogDensity(xs) + m.logWeight[j]);
    }
    return score;
}

// While the cache is set, x is not looked at, so ResetCache must run before a new vector is
// scored. Stream scores of -10 and -4 with weights 1.0 and 0.5 give -12.
void State::LogLikelihood(const float* x, double* out) {
    if (!cached_) {
        double total = 0.0;
        for (int s = 0; s < numStream_; ++s) {
            total += streamWeight_[s] * StreamScore(s, x + streamStart_[s]);
        }
        cache_ = total;
        cached_ = 1;
    }
    *out = cache_;
}
