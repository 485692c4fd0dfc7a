/*
 * Computes each row of the product as the sum of b's four rows, weighted by the matching row of a.
 */
#include <xmmintrin.h>

#include "Matrix4f.h"

void FullProductSse(const Matrix4f& a, const Matrix4f& b, Matrix4f& out) {
    // Unaligned loads, since Matrix4f asks for no 16-byte alignment.
    __m128 b0 = _mm_loadu_ps(b.m);
    __m128 b1 = _mm_loadu_ps(b.m + 4);
    __m128 b2 = _mm_loadu_ps(b.m + 8);
    __m128 b3 = _mm_loadu_ps(b.m + 12);
    Matrix4f p;
    for (int r = 0; r < 4; ++r) {
        const float* row = a.m + 4 * r;
        // ((a0 b0 + a1 b1) + a2 b2) + a3 b3, the scalar kernel's order.
        __m128 sum = _mm_mul_ps(_mm_set1_ps(row[0]), b0);
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[1]), b1));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[2]), b2));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[3]), b3));
        _mm_storeu_ps(p.m + 4 * r, sum);
    }
    p.identity = false;
    // Stored last, so a stays readable while out aliases it.
    out = p;
}
