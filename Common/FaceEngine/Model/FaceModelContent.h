// The content of a face model file, read in full before any model is built or
// refilled, so that a file that turns out short or wrong changes nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "FaceModel.h"

struct FaceModelContent {
    struct Triangle {
        int32_t corner[3] = {0, 0, 0};
        int32_t slot = 0;
        FaceTexCoord texCoord[3];
    };
    using Pair = std::pair<int32_t, int32_t>;

    int32_t vertexCount = 0;
    int32_t triangleCount = 0;
    std::vector<Vec3f> vertices;
    std::vector<Triangle> triangles;
    // A text model may stop after its triangles; then nothing below is used.
    bool hasFeatureData = false;
    int32_t featurePoints[FaceModel::kFeaturePointCount] = {};  // group by group
    std::vector<int32_t> regions[FaceModel::kRegionCount];
    std::vector<Pair> leftEyelids;
    std::vector<Pair> rightEyelids;
    std::vector<Pair> edges;
};

// Puts the content into a model whose counts equal the content's, through the
// model's own operations, so refused values are skipped one by one.
void ApplyFaceModelContent(FaceModel& model, const FaceModelContent& content);

// A new model filled from the content, or nullptr when it cannot be made.
FaceModel* MakeFaceModel(const FaceModelContent& content);
