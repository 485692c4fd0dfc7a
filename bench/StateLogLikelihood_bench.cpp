// One frame of state scoring over a synthetic acoustic model: 40 genones of
// 128 diagonal Gaussians in 39 dimensions, 5 states on each genone, caches
// reset per frame. Against a plain scalar double loop over the same Gaussians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Genone.h"
#include "State.h"

namespace {

// One pass over the model covers 40 * 128 = 5120 Gaussians, read by 40 * 5 = 200 states.
constexpr int kGenones = 40;
constexpr int kGauss = 128;
constexpr int kDim = 39;
constexpr int kStatesPerGenone = 5;
constexpr int kFrames = 16;

// The states keep raw pointers to genones owned here. Members are destroyed in reverse order, so
// declaring genones first lets them outlive the states.
struct Model {
    std::vector<std::unique_ptr<Genone>> genones;
    std::vector<std::unique_ptr<State>> states;
    std::vector<std::vector<float>> frames;

    Model() {
        // The fixed seed makes the model and frames the same in each run, so timings compare like
        // with like.
        uint32_t seed = 1;
        const auto uniform = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly; the largest result is
            // 16777215 / 16777216, just below 1.
            return static_cast<float>(seed >> 8) / 16777216.0f;  // [0, 1)
        };
        std::vector<float> mean(kDim), var(kDim), weights(kGauss);
        for (int g = 0; g < kGenones; ++g) {
            auto genone = std::make_unique<Genone>(g, kDim, 0, kGauss, false);
            for (int k = 0; k < kGauss; ++k) {
                for (int i = 0; i < kDim; ++i) {
                    mean[i] = 4.0f * uniform() - 2.0f;
                    // Variances lie between 0.2 and about 1.2, so their inverses stay finite.
                    var[i] = 0.2f + uniform();
                }
                genone->SetMean(k, mean.data(), var.data(), kDim);
            }
            const uint8_t dims[1] = {kDim};
            for (int s = 0; s < kStatesPerGenone; ++s) {
                // State numbers run on across genones: genone 2 gets states 10 to 14.
                auto state = std::make_unique<State>(g * kStatesPerGenone + s, kDim, 1, dims, false);
                state->SetGenone(0, genone.get());
                float sum = 0.0f;
                // The 0.01 floor keeps each weight above zero; the next loop divides by the sum so
                // that the weights add up to about 1.
                for (float& w : weights) sum += (w = 0.01f + uniform());
                for (float& w : weights) w /= sum;
                state->SetStream(0, kGauss, weights.data());
                states.push_back(std::move(state));
            }
            // Moving the owning pointer leaves the genone at its address, so the pointers given to
            // its states stay valid.
            genones.push_back(std::move(genone));
        }
        for (int f = 0; f < kFrames; ++f) {
            std::vector<float> x(kDim);
            for (float& v : x) v = 4.0f * uniform() - 2.0f;
            frames.push_back(x);
        }
    }

    // Must run before each new frame is scored, or results cached for the previous frame could be
    // reused.
    void ResetCaches() {
        for (auto& g : genones) g->ResetCache();
        for (auto& s : states) s->ResetCache();
    }
};

// Built on the first call and then shared by the benchmarks, which call this before their timed
// loops.
Model& TheModel() {
    static Model model;
    return model;
}

// Counts each Gaussian once per frame, even where five states share it. The inverted rate shows
// time per Gaussian.
void Report(benchmark::State& state) {
    const double gaussians = static_cast<double>(state.iterations()) * kGenones * kGauss;
    state.SetItemsProcessed(static_cast<int64_t>(gaussians));
    state.counters["per_gaussian"] =
        benchmark::Counter(gaussians, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StateLogLikelihoodFrame(benchmark::State& state) {
    Model& m = TheModel();
    int f = 0;
    for (auto _ : state) {
        const float* x = m.frames[f++ % kFrames].data();
        m.ResetCaches();
        double total = 0.0;
        for (auto& s : m.states) {
            double v = 0.0;
            s->LogLikelihood(x, &v);
            total += v;
        }
        // Using the sum keeps the compiler from dropping the scoring as dead work.
        benchmark::DoNotOptimize(total);
    }
    Report(state);
}
BENCHMARK(BM_StateLogLikelihoodFrame);

// Every Gaussian of the model once per frame, scored by eval.
template <typename Eval>
void GaussianFrames(benchmark::State& state, Eval eval) {
    Model& m = TheModel();
    int f = 0;
    for (auto _ : state) {
        const float* x = m.frames[f++ % kFrames].data();
        double total = 0.0;
        for (auto& g : m.genones) {
            for (int k = 0; k < kGauss; ++k) {
                total += eval(*g->GetGaussian(k), x);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    Report(state);
}

// Only the Gaussian densities, as the model computes them.
void BM_GaussianLogDensityFrame(benchmark::State& state) {
    GaussianFrames(state, [](const Gaussian& g, const float* x) { return g.Evaluate(x); });
}
BENCHMARK(BM_GaussianLogDensityFrame);

// The same Gaussians, one plain double loop each.
void BM_ScalarDoubleLoopFrame(benchmark::State& state) {
    GaussianFrames(state, [](const Gaussian& g, const float* x) {
        const float* mean = g.Mean();
        const float* inv = g.InverseVariance();
        double sum = 0.0;
        for (int i = 0; i < kDim; ++i) {
            // Widening x first makes the subtraction double too. With x = 1, mean = 0.5 and
            // inverse variance 2, this dimension adds 0.5 to the sum and so lowers the result by
            // 0.25.
            const double d = static_cast<double>(x[i]) - mean[i];
            sum += d * d * inv[i];
        }
        return g.LogConstant() - 0.5 * sum;
    });
}
BENCHMARK(BM_ScalarDoubleLoopFrame);

}  // namespace
