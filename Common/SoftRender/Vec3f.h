// Three single-precision floats, the point and direction type of the renderer
// and the face model.
#pragma once

#include <cmath>

struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3f() = default;
    constexpr Vec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3f operator+(const Vec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3f operator-(const Vec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3f&) const = default;
};

constexpr float Dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr Vec3f Cross(const Vec3f& a, const Vec3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scales v to unit length by the reciprocal square root of its squared length.
// A zero vector stays zero rather than becoming NaN.
inline Vec3f Normalize(const Vec3f& v) {
    float lengthSquared = Dot(v, v);
    if (lengthSquared <= 0.0f) {
        return v;
    }
    return v * (1.0f / std::sqrt(lengthSquared));
}
