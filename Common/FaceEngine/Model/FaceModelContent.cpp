/*
 * Fills a face model from content already held in memory by replaying it through the model's own
 * index-checked operations. Vertices go in before triangles and feature-point bindings before
 * regions, because later steps depend on what earlier ones stored. A new model is sized from the
 * content's counts first, then filled by the same path that serves a refill.
 */
#include "FaceModelContent.h"

#include <new>

// Clears nothing itself: region vertices are appended to whatever lists the model already has, so
// a refill must empty them beforehand.
void ApplyFaceModelContent(FaceModel& model, const FaceModelContent& content) {
    for (int32_t i = 0; i < content.vertexCount; ++i) {
        const Vec3f& v = content.vertices[i];
        model.SetVertex(i, v.x, v.y, v.z);
    }
    for (int32_t i = 0; i < content.triangleCount; ++i) {
        const FaceModelContent::Triangle& t = content.triangles[i];
        model.SetTriangle(i, t.corner[0], t.corner[1], t.corner[2]);
        model.SetTriangleTexture(i, t.slot);
        for (int32_t corner = 0; corner < 3; ++corner) {
            model.SetTexCoord(i, corner, t.texCoord[corner].u, t.texCoord[corner].v);
        }
        model.ComputeTriangleNormal(i);
    }
    if (!content.hasFeatureData) {
        return;
    }
    int32_t point = 0;
    for (int32_t group = 0; group < FaceModel::kGroupCount; ++group) {
        // The flat position advances even when a vertex is refused, which keeps later points
        // aligned with their entries.
        for (int32_t index = 0; index < model.GetGroupSize(group); ++index) {
            // A refused value leaves the point unbound, also in a model
            // that is being refilled.
            if (!model.SetFeaturePointVertex(group, index, content.featurePoints[point++])) {
                model.SetFeaturePointVertex(group, index, -1);
            }
        }
    }
    // Must follow the bindings, since a vertex bound to a FAP-driven point is refused here.
    for (int32_t region = 0; region < FaceModel::kRegionCount; ++region) {
        for (int32_t vertex : content.regions[region]) {
            model.EditRegionVertex(vertex, region, 1);
        }
    }
    for (const FaceModelContent::Pair& pair : content.leftEyelids) {
        model.SetEyelidPair(FaceModel::kLeftEyelidList, pair.first, pair.second);
    }
    for (const FaceModelContent::Pair& pair : content.rightEyelids) {
        model.SetEyelidPair(FaceModel::kRightEyelidList, pair.first, pair.second);
    }
    for (const FaceModelContent::Pair& pair : content.edges) {
        model.AddEdge(pair.first, pair.second);
    }
}

FaceModel* MakeFaceModel(const FaceModelContent& content) {
    FaceModel* model = new (std::nothrow) FaceModel(content.vertexCount, content.triangleCount);
    if (model == nullptr) {
        return nullptr;
    }
    // The constructor leaves an empty model when its arrays cannot be had.
    if (model->GetVertexCount() != content.vertexCount ||
        model->GetTriangleCount() != content.triangleCount) {
        delete model;
        return nullptr;
    }
    ApplyFaceModelContent(*model, content);
    return model;
}
