/*
 * Builds row-major transforms and multiplies them, with the identity flag deciding how much work a
 * product needs. Multiply calls the kernel only when neither operand is flagged, so code that
 * writes m directly has to keep the flag right itself, or Multiply would drop that matrix as if it
 * were the identity.
 */
#include "Matrix4f.h"

#include <cmath>

Matrix4f::Matrix4f() {
    SetIdentity();
}

void Matrix4f::SetIdentity() {
    for (int i = 0; i < 16; ++i) {
        // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    identity = true;
}

void Matrix4f::Set(int index, float value) {
    m[index] = value;
    identity = false;
}

Matrix4f Matrix4f::Transposed() const {
    Matrix4f t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            t.m[4 * r + c] = m[4 * c + r];
        }
    }
    // The elements were written without Set, so the flag is carried over; the identity is its own
    // transpose.
    t.identity = identity;
    return t;
}

Matrix4f Matrix4f::Translation(float x, float y, float z) {
    Matrix4f t;
    t.Set(3, x);
    t.Set(7, y);
    t.Set(11, z);
    return t;
}

Matrix4f Matrix4f::Rotation(float radians, const Vec3f& axis) {
    Matrix4f r;
    Vec3f a = Normalize(axis);
    if (a == Vec3f(0.0f, 0.0f, 0.0f)) {
        return r;
    }
    float c = std::cos(radians);
    float s = std::sin(radians);
    // Exact shortcuts for the coordinate axes: no rounding from the general form.
    if (a == Vec3f(1.0f, 0.0f, 0.0f)) {
        r.Set(5, c), r.Set(6, -s), r.Set(9, s), r.Set(10, c);
        return r;
    }
    if (a == Vec3f(0.0f, 1.0f, 0.0f)) {
        r.Set(0, c), r.Set(2, s), r.Set(8, -s), r.Set(10, c);
        return r;
    }
    if (a == Vec3f(0.0f, 0.0f, 1.0f)) {
        r.Set(0, c), r.Set(1, -s), r.Set(4, s), r.Set(5, c);
        return r;
    }
    float t = 1.0f - c;
    r.Set(0, t * a.x * a.x + c);
    r.Set(1, t * a.x * a.y - s * a.z);
    r.Set(2, t * a.x * a.z + s * a.y);
    r.Set(4, t * a.x * a.y + s * a.z);
    r.Set(5, t * a.y * a.y + c);
    r.Set(6, t * a.y * a.z - s * a.x);
    r.Set(8, t * a.x * a.z - s * a.y);
    r.Set(9, t * a.y * a.z + s * a.x);
    r.Set(10, t * a.z * a.z + c);
    return r;
}

void Multiply(const Matrix4f& a, const Matrix4f& b, Matrix4f& out, MatrixProductFn kernel) {
    if (a.identity) {
        // When both are flagged this copies b with its flag, so the result stays known as the
        // identity.
        out = b;
        return;
    }
    if (b.identity) {
        out = a;
        return;
    }
    kernel(a, b, out);
}

void FullProduct(const Matrix4f& a, const Matrix4f& b, Matrix4f& out) {
    // Summing into a local keeps a and b intact until the end, since out may be either.
    Matrix4f p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            p.m[4 * r + c] = a.m[4 * r] * b.m[c] + a.m[4 * r + 1] * b.m[4 + c] +
                             a.m[4 * r + 2] * b.m[8 + c] + a.m[4 * r + 3] * b.m[12 + c];
        }
    }
    // The constructor flagged p as the identity; left set, a later Multiply would skip this
    // product.
    p.identity = false;
    out = p;
}
