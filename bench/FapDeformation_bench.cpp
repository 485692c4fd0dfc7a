// Cost of one frame's deformation against the floor of copying the neutral
// pose, on a head-sized mesh with every region filled.
#include <benchmark/benchmark.h>

#include <memory>

#include "FaceModel.h"

namespace {

constexpr int32_t kGrid = 48;  // 2304 vertices, about a head's worth

std::unique_ptr<FaceModel> MakeHead() {
    auto model = std::make_unique<FaceModel>(kGrid * kGrid, 0);
    for (int32_t i = 0; i < kGrid * kGrid; ++i) {
        model->SetVertex(i, static_cast<float>(i % kGrid), static_cast<float>(i / kGrid), 0.0f);
    }
    // Bind every point that may be bound to its own vertex, spread over the grid.
    int32_t next = 0;
    for (int32_t g = 0; g < FaceModel::kGroupCount; ++g) {
        for (int32_t p = 0; p < model->GetGroupSize(g); ++p) {
            if (model->SetFeaturePointVertex(g, p, next * 23 + 11)) {
                ++next;
            }
        }
    }
    for (int32_t v = 0; v < kGrid * kGrid; ++v) {
        model->EditRegionVertex(v, v % FaceModel::kRegionCount, 1);
    }
    for (int32_t k = 0; k < FaceModel::kEyelidPairCount; ++k) {
        model->SetEyelidPair(FaceModel::kLeftEyelidList, 2000 + k, 2100 + k);
        model->SetEyelidPair(FaceModel::kRightEyelidList, 2200 + k, 2250 + k);
    }
    model->SaveVertices(1);
    for (int32_t fap = 2; fap < FaceModel::kFapCount; ++fap) {
        model->SetFap(fap, 40 * (fap % 7) - 120);
    }
    return model;
}

void BM_RestoreNeutralPose(benchmark::State& state) {
    auto model = MakeHead();
    for (auto _ : state) {
        model->RestoreVertices(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RestoreNeutralPose);

void BM_ApplyFaps(benchmark::State& state) {
    auto model = MakeHead();
    for (auto _ : state) {
        model->ApplyFaps();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyFaps);

}  // namespace
