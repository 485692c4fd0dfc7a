#include <cmath>

#include "FixedPoint.h"
#include "RasterizerBuild.h"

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
    float e1x = p1->eyeX - p0->eyeX, e1y = p1->eyeY - p0->eyeY, e1z = p1->eyeZ - p0->eyeZ;
    float e2x = p2->eyeX - p1->eyeX, e2y = p2->eyeY - p1->eyeY, e2z = p2->eyeZ - p1->eyeZ;
    float cx = e1y * e2z - e1z * e2y;
    float cy = e1z * e2x - e1x * e2z;
    float cz = e1x * e2y - e1y * e2x;
    float q = cx * cx + cy * cy + cz * cz;
    if (q == 0.0f) {
        return;
    }
    float length = q * (1.0f / std::sqrt(q));
    if (!(length > 0.0001f)) {
        return;
    }
    float inverse = 1.0f / length;
    out[0] = TruncToInt32(65536.0f * (cx * inverse));
    out[1] = TruncToInt32(65536.0f * (cy * inverse));
    out[2] = TruncToInt32(65536.0f * (cz * inverse));
}
