// A 4 x 4 single-precision matrix, row-major with the translation in
// elements 3, 7 and 11 (points are column vectors: p' = M p), and a flag that
// is true only while the matrix is known to be the identity.
#pragma once

#include "Vec3f.h"

struct Matrix4f {
    float m[16];
    bool identity;

    // The identity, flagged.
    Matrix4f();

    void SetIdentity();
    // Sets one element; the matrix is no longer known to be the identity.
    void Set(int index, float value);

    Matrix4f Transposed() const;
    Vec3f TransformPoint(const Vec3f& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }

    static Matrix4f Translation(float x, float y, float z);
    // Counter-clockwise rotation by `radians` about `axis`, which is
    // normalised first. A zero axis gives the identity.
    static Matrix4f Rotation(float radians, const Vec3f& axis);
};

// The product kernels: the full product a x b with the flag false; out may
// be a or b. A device build keeps the one it uses.
using MatrixProductFn = void (*)(const Matrix4f& a, const Matrix4f& b, Matrix4f& out);
void FullProduct(const Matrix4f& a, const Matrix4f& b, Matrix4f& out);
// The same with SSE; every element is summed in the same order as
// FullProduct, so the results are bit-identical.
void FullProductSse(const Matrix4f& a, const Matrix4f& b, Matrix4f& out);

// out := a x b, honouring the identity flags: both identity gives the
// identity, one identity a copy of the other, else the kernel's full product.
// out may be a or b.
void Multiply(const Matrix4f& a, const Matrix4f& b, Matrix4f& out,
              MatrixProductFn kernel = FullProduct);
