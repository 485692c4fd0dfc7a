// The default head as plain data, in the order the face model files store it.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "FaceModelTables.h"
#include "TextureSlot.h"

// Fixed once: every head definition pack made for the default model must
// have exactly these counts.
constexpr int32_t kHeadVertexCount = 496;
constexpr int32_t kHeadTriangleCount = 876;

struct HeadVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct HeadTriangle {
    int32_t corner[3] = {0, 0, 0};
    int32_t slot = kTextureSlotFace;
    float u[3] = {0.0f, 0.0f, 0.0f};
    float v[3] = {0.0f, 0.0f, 0.0f};
};

using VertexPair = std::pair<int32_t, int32_t>;

struct HeadMesh {
    std::vector<HeadVertex> vertices;
    std::vector<HeadTriangle> triangles;
    // One vertex (or -1) per feature point, group 1 to 11 in order.
    std::array<int32_t, FaceModelTables::kPointCount> featurePoints{};
    std::array<std::vector<int32_t>, FaceModelTables::kRegionCount> regions;
    std::vector<VertexPair> leftEyelids;   // (upper lid, lower lid)
    std::vector<VertexPair> rightEyelids;
    std::vector<VertexPair> edges;
};

// Position of MPEG-4 feature point group.point in HeadMesh::featurePoints,
// or -1 when there is no such point.
int32_t FeaturePointSlot(int32_t group, int32_t point);

// Builds the default head. The result is the same on every call.
HeadMesh BuildHeadMesh();
