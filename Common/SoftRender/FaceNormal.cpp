/*
 * Crosses two successive edges of the eye-space triangle, scales the result to unit length and
 * writes it in 16.16, keeping the default written first when a corner is missing or the cross
 * product is too short.
 */
#include <cmath>

#include "FixedPoint.h"
#include "RasterizerBuild.h"
#include "Vec3f.h"

void FaceNormal(const BatchTriangle& triangle, int32_t* out) {
    out[0] = 0;
    out[1] = 0;
    out[2] = kFixedOne;
    const BatchVertex* p0 = triangle.vertex[0];
    const BatchVertex* p1 = triangle.vertex[1];
    const BatchVertex* p2 = triangle.vertex[2];
    if (p0 == nullptr || p1 == nullptr || p2 == nullptr) {
        return;
    }
    const Vec3f eye0(p0->eyeX, p0->eyeY, p0->eyeZ);
    const Vec3f eye1(p1->eyeX, p1->eyeY, p1->eyeZ);
    const Vec3f eye2(p2->eyeX, p2->eyeY, p2->eyeZ);
    const Vec3f cross = Cross(eye1 - eye0, eye2 - eye1);
    float q = Dot(cross, cross);
    if (q == 0.0f) {
        return;
    }
    float length = q * (1.0f / std::sqrt(q));
    // If q overflows to infinity, length is infinity times 0, not a number; the negated test
    // rejects that too.
    if (!(length > 0.0001f)) {
        return;
    }
    float inverse = 1.0f / length;
    out[0] = TruncToInt32(65536.0f * (cross.x * inverse));
    out[1] = TruncToInt32(65536.0f * (cross.y * inverse));
    out[2] = TruncToInt32(65536.0f * (cross.z * inverse));
}
