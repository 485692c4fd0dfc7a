/*
 * Builds both quads as compile-time constants. Their triangles point into the corner arrays here
 * rather than copying positions, so those arrays need static storage.
 */
#include "HeadQuads.h"

namespace {

// Corners A (top left), B (top right), C (bottom right), D (bottom left).
constexpr Vec3f kBackgroundCorners[4] = {
    {-18.0f, 38.0f, 0.0f}, {18.0f, 38.0f, 0.0f}, {18.0f, 2.0f, 0.0f}, {-18.0f, 2.0f, 0.0f}};
// Reaches 2 units past the background on each side, around the same centre (0, 20).
constexpr Vec3f kOverlayCorners[4] = {
    {-20.0f, 40.0f, 0.0f}, {20.0f, 40.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {-20.0f, 0.0f, 0.0f}};

constexpr Vec3f kFacingZ = {0.0f, 0.0f, 1.0f};

// Corner indices and texture coordinates pair by position, so reorder them together.
constexpr FaceTriangle QuadTriangle(const Vec3f* corners, int a, int b, int c, FaceTexCoord ta,
                                    FaceTexCoord tb, FaceTexCoord tc) {
    return FaceTriangle{
        {&corners[a], &corners[b], &corners[c]}, {kFacingZ, kFacingZ, kFacingZ}, {ta, tb, tc}, 0};
}

constexpr FaceTexCoord kTopLeft = {0.0f, 0.0f};
constexpr FaceTexCoord kTopRight = {1.0f, 0.0f};
constexpr FaceTexCoord kBottomRight = {1.0f, 1.0f};
constexpr FaceTexCoord kBottomLeft = {0.0f, 1.0f};

}  // namespace

// Triangle 1 is A, C, B; triangle 2 is C, A, D.
constinit const FaceTriangle BackgroundQuad[kQuadTriangleCount] = {
    QuadTriangle(kBackgroundCorners, 0, 2, 1, kTopLeft, kBottomRight, kTopRight),
    QuadTriangle(kBackgroundCorners, 2, 0, 3, kBottomRight, kTopLeft, kBottomLeft),
};

// Winding matches kFacingZ: for A, C, B, edges (40, -40) and (40, 0) cross to +1600,
// counter-clockwise seen from +z.
constinit const FaceTriangle OverlayQuad[kQuadTriangleCount] = {
    QuadTriangle(kOverlayCorners, 0, 2, 1, kTopLeft, kBottomRight, kTopRight),
    QuadTriangle(kOverlayCorners, 2, 0, 3, kBottomRight, kTopLeft, kBottomLeft),
};
