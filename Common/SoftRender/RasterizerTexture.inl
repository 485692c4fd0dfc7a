// Perspective-correct textured spans of a rasterizer build: the mapping
// set-up, the runs of 32 pixels and the six fillers (opaque, alpha test and
// blend, each with and without the z-buffer). Included by the three build
// units.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "FixedPoint.h"
#include "FrameDivision.h"
#include "RasterizerBuild.h"
#include "TextureStore.h"
#include "Vec3f.h"

namespace {

constexpr int32_t kTextureModeOpaque = 0;
constexpr int32_t kTextureModeAlphaTest = 1;
constexpr int32_t kTextureModeBlend = 2;

// The set-up's fifteen divisions go four lanes at a time: each lane rounds
// as a single division does, so the results are those of one at a time.
Vec3f Divide(const Vec3f& a, float s) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_div_ps(_mm_setr_ps(a.x, a.y, a.z, 0.0f), _mm_set1_ps(s)));
    return {lanes[0], lanes[1], lanes[2]};
}

// p a - q b
Vec3f Combine(float p, const Vec3f& a, float q, const Vec3f& b) {
    return a * p - b * q;
}

// TruncToInt32 (v / k * 65536) per component: the truncating conversion
// gives the indefinite integer for a value out of range or not a number.
void ToFixed(const Vec3f& v, float k, int32_t* out) {
    const __m128 scaled = _mm_mul_ps(_mm_div_ps(_mm_setr_ps(v.x, v.y, v.z, 0.0f), _mm_set1_ps(k)),
                                     _mm_set1_ps(65536.0f));
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_cvttps_epi32(scaled));
    out[0] = lanes[0];
    out[1] = lanes[1];
    out[2] = lanes[2];
}

// The mapping of a triangle whose set-up has no inverse: every ray meets
// texture position (0, 0), that is corner 1's texel. GL draws a triangle
// whose three coordinates are equal in that one texel, and so a model's
// corners that share a coordinate leave no hole.
void SetUpCornerTexel(TextureMapping& m) {
    for (int i = 0; i < 3; ++i) {
        m.c[i] = 0;
        m.d[i] = 0;
        m.e[i] = 0;
    }
    m.e[2] = kFixedOne;
}

// The texel addressing of the texture, with corner 1's coordinate as the
// origin of texture positions.
void SetUpAddressing(const TextureRecord& texture, const BatchVertex& v1, TextureMapping& m) {
    m.lw = texture.log2Width;
    m.lh = texture.log2Height;
    m.sOffset = uint32_t(TruncToInt32(float(texture.width) * v1.s)) << 16;
    m.tOffset = uint32_t(TruncToInt32(float(texture.height) * v1.t)) << 16;
    m.columnMask = uint32_t(texture.width) - 1;
    m.rowMask = (uint32_t(texture.height) - 1) << m.lw;
    m.texels = texture.pixels;
}

// The set-up below under a parallel projection (o.z = 1, e0.z = e2.z = 0)
// with the terms those zeros make zero left out: a = (ax, ay, 0) and
// b = (bx, by, 0) from one division, then k = a x b's z, and C, D, E follow
// with the same integers. False, with nothing done, where a value is not
// finite, since a zero times it would not be zero.
bool SetUpParallel(const Vec3f& o, const Vec3f& e0, const Vec3f& e2, float ds0, float dt0,
                   float ds2, float dt2, float det, TextureMapping& m) {
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(e0.x) ||
        !std::isfinite(e0.y) || !std::isfinite(e2.x) || !std::isfinite(e2.y) ||
        !std::isfinite(det)) {
        return false;
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_div_ps(_mm_setr_ps(e0.x * dt2 - e2.x * dt0, e0.y * dt2 - e2.y * dt0,
                                               e2.x * ds0 - e0.x * ds2, e2.y * ds0 - e0.y * ds2),
                                   _mm_set1_ps(det)));
    const float ax = lanes[0], ay = lanes[1], bx = lanes[2], by = lanes[3];
    const float k = ax * by - ay * bx;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by) ||
        !std::isfinite(k)) {
        return false;
    }
    if (k == 0.0f) {
        SetUpCornerTexel(m);
        return true;
    }
    // b x o and o x a; their zero terms change at most a zero's sign.
    ToFixed(Vec3f(by, -bx, bx * o.y - by * o.x), k, m.c);
    ToFixed(Vec3f(-ay, ax, o.x * ay - o.y * ax), k, m.d);
    m.e[0] = 0;
    m.e[1] = 0;
    m.e[2] = kFixedOne;
    return true;
}

// False when the triangle has no corners or no texture. A set-up without an
// inverse (texture coordinates without area, or the plane through the eye)
// maps the whole triangle to corner 1's texel.
bool SetUpMapping(const BatchTriangle& triangle, bool perspective, TextureMapping& m) {
    const BatchVertex* v0 = triangle.vertex[0];
    const BatchVertex* v1 = triangle.vertex[1];
    const BatchVertex* v2 = triangle.vertex[2];
    const TextureRecord* texture = triangle.texture;
    m.usable = false;
    if (v0 == nullptr || v1 == nullptr || v2 == nullptr || texture == nullptr) {
        return false;
    }
    m.usable = true;
    SetUpAddressing(*texture, *v1, m);
    Vec3f o{v1->eyeX, v1->eyeY, v1->eyeZ};
    Vec3f e0 = Vec3f(v0->eyeX, v0->eyeY, v0->eyeZ) - o;
    Vec3f e2 = Vec3f(v2->eyeX, v2->eyeY, v2->eyeZ) - o;
    float ds0 = v0->s - v1->s, dt0 = v0->t - v1->t;
    float ds2 = v2->s - v1->s, dt2 = v2->t - v1->t;
    float det = ds0 * dt2 - ds2 * dt0;
    if (!perspective) {
        o.z = 1.0f;
        e0.z = 0.0f;
        e2.z = 0.0f;
    }
    if (det == 0.0f || std::isnan(det)) {
        SetUpCornerTexel(m);
        return true;
    }
    if (!perspective && SetUpParallel(o, e0, e2, ds0, dt0, ds2, dt2, det, m)) {
        return true;
    }
    Vec3f a = Divide(Combine(dt2, e0, dt0, e2), det);
    Vec3f b = Divide(Combine(ds0, e2, ds2, e0), det);
    Vec3f ab = Cross(a, b);
    float k = Dot(o, ab);
    if (k == 0.0f || std::isnan(k)) {
        SetUpCornerTexel(m);
        return true;
    }
    ToFixed(Cross(b, o), k, m.c);
    ToFixed(Cross(o, a), k, m.d);
    if (ab.x == 0.0f && ab.y == 0.0f && ab.z == k && std::isfinite(k)) {
        // What the division gives here (zeros and k / k = 1), as in every
        // triangle of a parallel projection.
        m.e[0] = 0;
        m.e[1] = 0;
        m.e[2] = kFixedOne;
    } else {
        ToFixed(ab, k, m.e);
    }
    return true;
}

// The evaluation of texel positions along rays. Where the divisor q does not
// change from ray to ray (its ray terms are 0, as in every triangle of a
// parallel projection) its division is done once for the triangle.
class TexelEvaluator {
public:
    explicit TexelEvaluator(const TextureMapping& m) : m_(m) {
        constantQ_ = m.e[0] == 0 && m.e[1] == 0;
        if (constantQ_) {
            usable_ = m.e[2] > 2 || m.e[2] < -2;
            f_ = !usable_ ? 0 : m.e[2] == kFixedOne ? kFixedOne : Reciprocal(m.e[2]);
        }
    }

    // 2^32 / q truncated toward zero, for |q| > 2, with a 32-bit division:
    // 2^32 = (2^32 - 1) + 1 adds one to the quotient exactly when the
    // remainder of 2^32 - 1 is |q| - 1.
    static int64_t Reciprocal(int32_t q) {
        const uint32_t magnitude = q < 0 ? 0u - uint32_t(q) : uint32_t(q);
        const uint32_t quotient = 0xFFFFFFFFu / magnitude;
        const uint32_t remainder = 0xFFFFFFFFu % magnitude;
        const int64_t f = int64_t(quotient) + (remainder + 1 == magnitude ? 1 : 0);
        return q < 0 ? -f : f;
    }

    // The terms of the three rows that the ray's Y contributes, the same
    // for every ray of a frame row.
    struct RowTerms {
        int64_t c, d, e;
    };
    RowTerms ForRow(int32_t y) const {
        return {((int64_t(y) * m_.c[1]) >> 16) + m_.c[2], ((int64_t(y) * m_.d[1]) >> 16) + m_.d[2],
                constantQ_ ? 0 : ((int64_t(y) * m_.e[1]) >> 16) + m_.e[2]};
    }

    // Whether the position at a run's end is needed only to step across the
    // run: with a constant divisor every evaluation sets (U, V) anew, or none
    // does.
    bool ConstantQ() const { return constantQ_; }
    // Whether every evaluation gives the row terms themselves, (U, V) at
    // unit divisor: q is constant and 2^32 / q is 65536, as in a parallel
    // projection.
    bool UnitQ() const { return constantQ_ && usable_ && f_ == kFixedOne; }

    // (U, V) in 16.16 texels where the ray (X, Y, 1) of a frame row meets the
    // plane; left as they were when the divisor is within -2..2 (a depth of
    // 32768 or more).
    void Evaluate(int32_t x, const RowTerms& row, int32_t& u, int32_t& v) const {
        int64_t f = f_;
        if (constantQ_) {
            if (!usable_) {
                return;
            }
        } else {
            const int32_t q = static_cast<int32_t>(((int64_t(x) * m_.e[0]) >> 16) + row.e);
            if (q <= 2 && q >= -2) {
                return;
            }
            f = Reciprocal(q);
        }
        const int32_t a = static_cast<int32_t>(
            uint32_t(static_cast<int32_t>(((int64_t(x) * m_.c[0]) >> 16) + row.c)) << m_.lw);
        const int32_t b = static_cast<int32_t>(
            uint32_t(static_cast<int32_t>(((int64_t(x) * m_.d[0]) >> 16) + row.d)) << m_.lh);
        if (f == kFixedOne) {  // parallel projection: (a 65536) >> 16 is a
            u = a;
            v = b;
        } else {
            u = static_cast<int32_t>((a * f) >> 16);
            v = static_cast<int32_t>((b * f) >> 16);
        }
    }

private:
    const TextureMapping& m_;
    bool constantQ_ = false;
    bool usable_ = false;
    int64_t f_ = 0;
};

// The texel addressing of the inner loops, kept in registers. Positions
// carry corner 1's texel offsets already, which wraps in the same bits as
// adding them per texel (texture sides are at most 2^10). The row mask keeps
// the row bits only, so one shift of v finds the row's first texel.
struct TexelAddress {
    const uint32_t* texels;
    int32_t rowShift;  // 16 - log2 of the width
    uint32_t columnMask, rowMask;

    const uint32_t* Row(uint32_t v) const {
        return texels + (uint32_t(int32_t(v) >> rowShift) & rowMask);
    }
    uint32_t Fetch(uint32_t u, uint32_t v) const {
        return Row(v)[uint32_t(int32_t(u) >> 16) & columnMask];
    }
};

// The texel positions of a run, stepped per pixel.
struct PlaneWalk {
    TexelAddress address;
    uint32_t u, v, du, dv;

    uint32_t Texel() const { return address.Fetch(u, v); }
    uint32_t NextTexel() const { return address.Fetch(u + du, v + dv); }
    void Step(uint32_t pixels) {
        u += pixels * du;
        v += pixels * dv;
    }
};

// A run that stays on one texel row (v does not step, as on a square seen
// straight on): the row is found once.
struct RowWalk {
    const uint32_t* row;
    uint32_t columnMask;
    uint32_t u, du;

    uint32_t Texel() const { return row[uint32_t(int32_t(u) >> 16) & columnMask]; }
    uint32_t NextTexel() const { return row[uint32_t(int32_t(u + du) >> 16) & columnMask]; }
    void Step(uint32_t pixels) { u += pixels * du; }
};

// A row walk of a blended run with the texel row's blend columns, which
// tell the pixels that can change colour from those that cannot.
struct CoveredRowWalk {
    RowWalk walk;
    BlendColumns columns;
};

// The four bytes of a pixel in the 16-bit lanes of a 64-bit word: bytes 0
// and 2 in lanes 0 and 1, bytes 1 and 3 in lanes 2 and 3.
uint64_t SpreadBytes(uint32_t x) {
    return (uint64_t(x) | uint64_t(x) << 24) & 0x00FF00FF00FF00FFull;
}

// texel over pixel with weight (alpha >> 1) / 128 per byte, all four bytes
// in one product: out = d + (((s - d) a) >> 7), the shift rounding toward
// minus infinity. (s - d + 256) a stays below 2^16, and (that >> 7) - 2a is
// the shifted step; out lies between s and d, so no lane borrows, carries
// or saturates. A weight of 0 (alpha 0 or 1) leaves the pixel as it was.
uint32_t BlendPixel(uint32_t src, uint32_t dst) {
    const uint64_t a = src >> 25;
    const uint64_t d = SpreadBytes(dst);
    const uint64_t scaled = (SpreadBytes(src) + 0x0100010001000100ull - d) * a;
    const uint64_t out =
        d + ((scaled >> 7) & 0x01FF01FF01FF01FFull) - 2 * a * 0x0001000100010001ull;
    return uint32_t(out | out >> 24);
}

// The same formula on two pixels at once in packed 16-bit lanes; a weight
// of 0 leaves its pixel exactly as it was.
void BlendPairSse2(uint32_t src0, uint32_t src1, int16_t a0, int16_t a1, uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    __m128i s = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(src1), int(src0)), zero);
    __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)), zero);
    __m128i a = _mm_set_epi16(a1, a1, a1, a1, a0, a0, a0, a0);
    __m128i step = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, d), a), 7);
    __m128i out = _mm_packus_epi16(_mm_add_epi16(d, step), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), out);
}

// The depth step of a row of m - 1 pixels: trunc((z1 - z0) / m). The
// difference of two depth values is below 2^32, the row at most a frame wide,
// so the quotient fits 32 bits.
int32_t DepthStep(int32_t z0, int32_t z1, int32_t m) {
    return int32_t(TruncDivideByRowLength(int64_t(z1) - z0, m));
}

// The four-pixel steps of a blended run, the depths tested and written four
// at a time without a branch; most steps over a picture's transparent parts
// end there, no pixel of the four having weight 2 or more. Returns the
// pixels done (n rounded down to a multiple of four); z and the walk go on.
template <bool WithZ, bool PairedBlend, typename Walk>
int32_t BlendQuads(uint32_t* pixels, int32_t* depths, int32_t n, Walk& walk, uint32_t& z,
                   uint32_t dz) {
    const __m128i zero = _mm_setzero_si128();
    __m128i values = _mm_setr_epi32(int(z), int(z + dz), int(z + 2 * dz), int(z + 3 * dz));
    const __m128i valueStep = _mm_set1_epi32(int(4 * dz));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i passing = _mm_set1_epi32(-1);
        if constexpr (WithZ) {
            __m128i* at = reinterpret_cast<__m128i*>(depths + i);
            const __m128i old = _mm_loadu_si128(at);
            passing = _mm_cmpgt_epi32(values, old);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(passing, values),
                                              _mm_andnot_si128(passing, old)));
            values = _mm_add_epi32(values, valueStep);
            if (_mm_movemask_ps(_mm_castsi128_ps(passing)) == 0) {
                // Behind what is drawn: no texel is needed.
                walk.Step(4);
                continue;
            }
        }
        const uint32_t t0 = walk.Texel();
        const uint32_t t1 = walk.NextTexel();
        walk.Step(2);
        const uint32_t t2 = walk.Texel();
        const uint32_t t3 = walk.NextTexel();
        walk.Step(2);
        // A failed depth gives weight 0: the pixel stays.
        const __m128i texels =
            _mm_and_si128(_mm_setr_epi32(int(t0), int(t1), int(t2), int(t3)), passing);
        const __m128i weights = _mm_srli_epi32(texels, 25);
        const uint32_t blended =
            ~uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(weights, zero)))) & 0xF;
        if (blended == 0) {
            continue;
        }
        if constexpr (PairedBlend) {
            // out = d + (((s - d) a) >> 7) in the 16-bit lanes of all four.
            const __m128i lanes = _mm_or_si128(weights, _mm_slli_epi32(weights, 16));
            __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i dLow = _mm_unpacklo_epi8(d, zero);
            const __m128i dHigh = _mm_unpackhi_epi8(d, zero);
            const __m128i stepLow = _mm_srai_epi16(
                _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(texels, zero), dLow),
                                _mm_unpacklo_epi32(lanes, lanes)),
                7);
            const __m128i stepHigh = _mm_srai_epi16(
                _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(texels, zero), dHigh),
                                _mm_unpackhi_epi32(lanes, lanes)),
                7);
            _mm_storeu_si128(at, _mm_packus_epi16(_mm_add_epi16(dLow, stepLow),
                                                  _mm_add_epi16(dHigh, stepHigh)));
        } else {
            // The texels of failed depths carry weight 0: all four blended
            // without a branch.
            alignas(16) uint32_t t[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(t), texels);
            for (int k = 0; k < 4; ++k) {
                pixels[i + k] = BlendPixel(t[k], pixels[i + k]);
            }
        }
    }
    if constexpr (WithZ) {
        z += uint32_t(i) * dz;
    }
    return i;
}

// Steps at most this far below one texel (1/16 of a texel) fall short of the
// next texel at most once in 16 pixels; CopyTexelStretches serves them.
constexpr uint32_t kNearlyOneTexel = uint32_t(kFixedOne) / 16;

// The n texels of a run along one texel row whose step du is one texel or
// less by at most kNearlyOneTexel, copied in stretches. From a position whose
// fraction is f, a step reaches the next texel while f >= g = 1 - du, and
// leaves f - g: the next floor(f / g) steps all do, so that many pixels and
// one more take side-by-side texels (every one when du is one texel). A
// stretch also ends at the last texel of the row, where the columns wrap.
void CopyTexelStretches(uint32_t* pixels, int32_t n, const RowWalk& walk) {
    const uint32_t shortfall = uint32_t(kFixedOne) - walk.du;
    // The walk's positions without the 32-bit wrap, which changes no texel:
    // only bits 16 and up of the low 32 name the column.
    uint64_t position = walk.u;
    for (int32_t i = 0; i < n;) {
        const uint32_t column = uint32_t(position >> 16) & walk.columnMask;
        int64_t length = int64_t(walk.columnMask) + 1 - column;
        if (shortfall != 0) {
            length = std::min<int64_t>(length, (uint32_t(position) & 0xFFFFu) / shortfall + 1);
        }
        length = std::min<int64_t>(length, n - i);
        memcpy(pixels + i, walk.row + column, size_t(length) * sizeof(uint32_t));
        i += int32_t(length);
        position += uint64_t(length) * walk.du;
    }
}

// One run of n pixels of a filler from pixels and depths on, its texels
// along the walk, its depth values from z on in steps of dz (z goes on to the
// next run). A pixel whose depth fails is not fetched where that saves work.
template <int Mode, bool WithZ, bool PairedBlend, typename Walk>
void FillRun(uint32_t* pixels, int32_t* depths, int32_t n, Walk walk, uint32_t& z, uint32_t dz) {
    int32_t i = 0;
    if constexpr (Mode == kTextureModeBlend) {
        if (n >= 4) {
            i = BlendQuads<WithZ, PairedBlend>(pixels, depths, n, walk, z, dz);
        }
        // Two pixels a step, most of them of weight 0 in a picture's
        // transparent parts: one test passes over both.
        for (; i + 1 < n; i += 2) {
            const uint32_t z1 = z + dz;
            const bool pass0 = !WithZ || depths[i] < int32_t(z);
            const bool pass1 = !WithZ || depths[i + 1] < int32_t(z1);
            if constexpr (WithZ) {
                if (pass0) {
                    depths[i] = int32_t(z);
                }
                if (pass1) {
                    depths[i + 1] = int32_t(z1);
                }
                z = z1 + dz;
            }
            // A weight of 0 (alpha 0 or 1, or a failed depth) leaves its pixel.
            const uint32_t t0 = pass0 ? walk.Texel() : 0;
            const uint32_t t1 = pass1 ? walk.NextTexel() : 0;
            walk.Step(2);
            const int16_t a0 = int16_t(t0 >> 25);
            const int16_t a1 = int16_t(t1 >> 25);
            if ((a0 | a1) != 0) {
                if constexpr (PairedBlend) {
                    BlendPairSse2(t0, t1, a0, a1, pixels + i);
                } else {
                    pixels[i] = BlendPixel(t0, pixels[i]);
                    pixels[i + 1] = BlendPixel(t1, pixels[i + 1]);
                }
            }
        }
    }
    if constexpr (Mode == kTextureModeOpaque && !WithZ && std::is_same_v<Walk, RowWalk>) {
        // At one texel a pixel or a little less (a picture about the frame's
        // size) the texels lie side by side but where a step falls short of
        // the next texel: the stretches between those are found exactly and
        // copied whole.
        if (walk.du >= uint32_t(kFixedOne) - kNearlyOneTexel && walk.du <= uint32_t(kFixedOne)) {
            CopyTexelStretches(pixels + i, n - i, walk);
            return;
        }
    }
    if constexpr (Mode == kTextureModeOpaque && !WithZ) {
        // A copy: four pixels a step, their texels from independent positions.
        for (; i + 4 <= n; i += 4) {
            const uint32_t t0 = walk.Texel();
            const uint32_t t1 = walk.NextTexel();
            walk.Step(2);
            const uint32_t t2 = walk.Texel();
            const uint32_t t3 = walk.NextTexel();
            walk.Step(2);
            pixels[i] = t0;
            pixels[i + 1] = t1;
            pixels[i + 2] = t2;
            pixels[i + 3] = t3;
        }
    }
    if constexpr (Mode == kTextureModeOpaque && WithZ) {
        // Small triangles pass and fail the depth test in no pattern: a
        // selection instead of a branch, so the texel is always fetched.
        for (; i < n; ++i) {
            const uint32_t texel = walk.Texel();
            const bool pass = depths[i] < int32_t(z);
            pixels[i] = pass ? texel : pixels[i];
            depths[i] = pass ? int32_t(z) : depths[i];
            walk.Step(1);
            z += dz;
        }
    }
    for (; i < n; ++i) {
        if (!WithZ || depths[i] < int32_t(z)) {
            const uint32_t texel = walk.Texel();
            if constexpr (Mode == kTextureModeOpaque) {
                pixels[i] = texel;
            } else if constexpr (Mode == kTextureModeAlphaTest) {
                if ((texel >> 24) > 0x7F) {
                    pixels[i] = texel;
                }
            } else if ((texel >> 25) != 0) {
                pixels[i] = BlendPixel(texel, pixels[i]);
            }
            if constexpr (WithZ) {
                depths[i] = int32_t(z);
            }
        }
        walk.Step(1);
        if constexpr (WithZ) {
            z += dz;
        }
    }
}

// The depth test alone over n pixels, values from z on in steps of dz: what
// a blended run does where no texel has a weight. z goes on.
void DepthOnly(int32_t* depths, int32_t n, uint32_t& z, uint32_t dz) {
    int32_t i = 0;
    if (n >= 4) {
        __m128i values = _mm_setr_epi32(int(z), int(z + dz), int(z + 2 * dz), int(z + 3 * dz));
        const __m128i valueStep = _mm_set1_epi32(int(4 * dz));
        for (; i + 4 <= n; i += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(depths + i);
            const __m128i old = _mm_loadu_si128(at);
            const __m128i passing = _mm_cmpgt_epi32(values, old);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(passing, values),
                                              _mm_andnot_si128(passing, old)));
            values = _mm_add_epi32(values, valueStep);
        }
        z += uint32_t(i) * dz;
    }
    for (; i < n; ++i) {
        depths[i] = depths[i] < int32_t(z) ? int32_t(z) : depths[i];
        z += dz;
    }
}

// A blended run along a covered row: only the pixels whose texels may carry
// a weight are fetched; the others take the depth test alone.
template <int Mode, bool WithZ, bool PairedBlend>
void FillRun(uint32_t* pixels, int32_t* depths, int32_t n, const CoveredRowWalk& covered,
             uint32_t& z, uint32_t dz) {
    static_assert(Mode == kTextureModeBlend);
    int32_t begin = 0, end = 0;
    PixelsWithin(covered.walk.u, int32_t(covered.walk.du), n, int32_t(covered.walk.columnMask) + 1,
                 covered.columns, begin, end);
    if constexpr (WithZ) {
        DepthOnly(depths, begin, z, dz);
    }
    RowWalk walk = covered.walk;
    walk.Step(uint32_t(begin));
    FillRun<Mode, WithZ, PairedBlend>(pixels + begin, depths + begin, end - begin, walk, z, dz);
    if constexpr (WithZ) {
        DepthOnly(depths + end, n - end, z, dz);
    }
}

// The walk of a run that stays on one texel row; a blended one carries the
// row's blend columns when they are known.
template <int Mode, typename Fill>
void WithRowWalk(const TexelAddress& address, const BlendColumns* blendColumns, uint32_t u,
                 uint32_t v, uint32_t du, Fill fill) {
    const RowWalk walk{address.Row(v), address.columnMask, u, du};
    if constexpr (Mode == kTextureModeBlend) {
        if (blendColumns != nullptr) {
            const int32_t rowIndex = int32_t((walk.row - address.texels) >> (16 - address.rowShift));
            fill(CoveredRowWalk{walk, blendColumns[rowIndex]});
            return;
        }
    }
    fill(walk);
}

// The span rows k = first .. end - 1 whose frame row lies inside the frame's
// height rows.
void RowsInFrame(const SpanList& spans, int32_t height, int32_t& first, int32_t& end) {
    const int64_t top = spans.firstRow;
    first = int32_t(std::clamp<int64_t>(-top, 0, std::max(spans.rowCount, 0)));
    end = int32_t(std::clamp<int64_t>(int64_t(height) - top, first, std::max(spans.rowCount, 0)));
}

// Whether columns x0 .. x1 - 1 are at least one pixel of a row width wide:
// 0 <= x0 < x1 <= width in two unsigned comparisons.
bool IsSpanInRow(int32_t x0, int32_t x1, int32_t width) {
    return uint32_t(x1) <= uint32_t(width) && uint32_t(x0) < uint32_t(x1);
}

// The rows of a triangle at unit divisor (every triangle of a parallel
// projection): each row one run, its texel positions the mapping's rows at
// its two ends, so none of the general evaluation's per-run tests remain.
template <int Mode, bool WithZ, bool PairedBlend>
void FillUnitQRows(const SpanList& spans, const TextureMapping& m, const TexelAddress& address,
                   const BlendColumns* blendColumns, const SpanTarget& target) {
    // Held in locals: the pixel stores could otherwise alias every field.
    const int64_t c0 = m.c[0], c1 = m.c[1], c2 = m.c[2];
    const int64_t d0 = m.d[0], d1 = m.d[1], d2 = m.d[2];
    const int32_t lw = m.lw, lh = m.lh;
    const uint32_t sOffset = m.sOffset, tOffset = m.tOffset;
    const SpanTarget t = target;
    const TexelAddress texels = address;
    int32_t firstK = 0, endK = 0;
    RowsInFrame(spans, t.height, firstK, endK);
    for (int32_t k = firstK; k < endK; ++k) {
        const int32_t r = spans.firstRow + k;
        const SpanRow& row = spans.rows[k];
        const int32_t x0 = row.leftColumn;
        const int32_t x1 = row.rightColumn;
        if (!IsSpanInRow(x0, x1, t.width)) {
            continue;
        }
        const int32_t n = x1 - x0;
        const int64_t y = t.rowSlopes[r];
        const int64_t rowC = ((y * c1) >> 16) + c2;
        const int64_t rowD = ((y * d1) >> 16) + d2;
        // (U, V) of the ray through column x, as TexelEvaluator::Evaluate gives them.
        const auto at = [&](int32_t x, int32_t& u, int32_t& v) {
            const int64_t slope = t.columnSlopes[x];
            u = int32_t(uint32_t(int32_t(((slope * c0) >> 16) + rowC)) << lw);
            v = int32_t(uint32_t(int32_t(((slope * d0) >> 16) + rowD)) << lh);
        };
        int32_t u = 0, v = 0;
        at(x0, u, v);
        const size_t first = size_t(r) * size_t(t.width) + size_t(x0);
        uint32_t* pixels = t.pixels + first;
        int32_t* depths = t.depths + first;
        uint32_t z = uint32_t(row.leftDepth);
        const uint32_t runU = uint32_t(u) + sOffset;
        const uint32_t runV = uint32_t(v) + tOffset;
        if (n == 1) {
            // No step across one pixel: neither the depth step nor the far end.
            const RowWalk walk{texels.Row(runV), texels.columnMask, runU, 0};
            FillRun<Mode, WithZ, false>(pixels, depths, 1, walk, z, 0);
            continue;
        }
        const uint32_t dz = uint32_t(DepthStep(row.leftDepth, row.rightDepth, n + 1));
        int32_t uEnd = 0, vEnd = 0;
        at(x1, uEnd, vEnd);
        const int64_t perPixel = kRunReciprocals.value[n];
        const int32_t du = static_cast<int32_t>(((int64_t(uEnd) - u) * perPixel) >> 16);
        const int32_t dv = static_cast<int32_t>(((int64_t(vEnd) - v) * perPixel) >> 16);
        if (dv == 0) {
            WithRowWalk<Mode>(texels, blendColumns, runU, runV, uint32_t(du), [&](const auto& walk) {
                FillRun<Mode, WithZ, PairedBlend>(pixels, depths, n, walk, z, dz);
            });
        } else {
            const PlaneWalk walk{texels, runU, runV, uint32_t(du), uint32_t(dv)};
            FillRun<Mode, WithZ, PairedBlend>(pixels, depths, n, walk, z, dz);
        }
    }
}

// The spans of a triangle with its mapping, in the build's blend.
template <int Mode, bool WithZ, bool PairedBlend>
void FillTexturedSpans(const SpanList& spans, const TextureRecord& texture, const TextureMapping& m,
                       const SpanTarget& target, bool perspective) {
    const TexelEvaluator evaluator(m);
    const BlendColumns* blendColumns =
        Mode == kTextureModeBlend ? BlendColumnsOf(texture) : nullptr;
    const TexelAddress address{m.texels, 16 - m.lw, m.columnMask, m.rowMask};
    if (!perspective && evaluator.UnitQ()) {
        FillUnitQRows<Mode, WithZ, PairedBlend>(spans, m, address, blendColumns, target);
        return;
    }
    int32_t u = 0;
    int32_t v = 0;
    int32_t firstK = 0, endK = 0;
    RowsInFrame(spans, target.height, firstK, endK);
    for (int32_t k = firstK; k < endK; ++k) {
        const int32_t r = spans.firstRow + k;
        const SpanRow& row = spans.rows[k];
        const int32_t x0 = row.leftColumn;
        const int32_t x1 = row.rightColumn;
        if (!IsSpanInRow(x0, x1, target.width)) {
            continue;
        }
        const int32_t n = x1 - x0;
        const int32_t dz = n > 1 ? DepthStep(row.leftDepth, row.rightDepth, n + 1) : 0;
        uint32_t z = uint32_t(row.leftDepth);
        const auto terms = evaluator.ForRow(target.rowSlopes[r]);
        uint32_t* pixels = target.pixels + size_t(r) * size_t(target.width);
        int32_t* depths = target.depths + size_t(r) * size_t(target.width);
        evaluator.Evaluate(target.columnSlopes[x0], terms, u, v);
        if (n == 1 && evaluator.ConstantQ()) {
            // One pixel of a thin triangle: no step across it, so neither the
            // depth step nor the position at its end is needed.
            const RowWalk walk{address.Row(uint32_t(v) + m.tOffset), address.columnMask,
                               uint32_t(u) + m.sOffset, 0};
            FillRun<Mode, WithZ, false>(pixels + x0, depths + x0, 1, walk, z, 0);
            continue;
        }
        for (int32_t x = x0; x < x1;) {
            const int32_t next =
                perspective && x1 - x > kTextureRunLength ? x + kTextureRunLength : x1;
            int32_t uNext = u;
            int32_t vNext = v;
            evaluator.Evaluate(target.columnSlopes[next], terms, uNext, vNext);
            const int64_t perPixel = kRunReciprocals.value[next - x];
            const int32_t du = static_cast<int32_t>(((int64_t(uNext) - u) * perPixel) >> 16);
            const int32_t dv = static_cast<int32_t>(((int64_t(vNext) - v) * perPixel) >> 16);
            const uint32_t runU = uint32_t(u) + m.sOffset;
            const uint32_t runV = uint32_t(v) + m.tOffset;
            if (dv == 0) {
                WithRowWalk<Mode>(address, blendColumns, runU, runV, uint32_t(du),
                                  [&](const auto& walk) {
                                      FillRun<Mode, WithZ, PairedBlend>(pixels + x, depths + x,
                                                                        next - x, walk, z,
                                                                        uint32_t(dz));
                                  });
            } else {
                const PlaneWalk walk{address, runU, runV, uint32_t(du), uint32_t(dv)};
                FillRun<Mode, WithZ, PairedBlend>(pixels + x, depths + x, next - x, walk, z,
                                                  uint32_t(dz));
            }
            u = uNext;
            v = vNext;
            x = next;
        }
    }
}

}  // namespace

template <int Path>
void RasterizerBuild<Path>::SetUpMappings(const BatchTriangle* triangles, int32_t count,
                                          TextureMapping* out) const {
    // One pass over the batch: the divisions of one triangle's set-up need
    // not wait for the drawing of the one before.
    for (int32_t i = 0; i < count; ++i) {
        SetUpMapping(triangles[i], perspective_ != 0, out[i]);
    }
}

template <int Path>
void RasterizerBuild<Path>::DrawTexturedTriangle(const ScreenPolygon& polygon,
                                                 const BatchTriangle& triangle, int mode,
                                                 const TextureMapping* mapping) {
    if (triangle.texture == nullptr || !CanDraw()) {
        return;
    }
    TextureMapping own;
    if (mapping == nullptr) {
        SetUpMapping(triangle, perspective_ != 0, own);
        mapping = &own;
    }
    SpanList spans;
    if (!mapping->usable || !TraversePolygon(polygon, false, spans)) {
        return;
    }
    const TextureMapping& m = *mapping;
    constexpr bool kPaired = Path == CPU_PATH_P4;
    const SpanTarget target = Target();
    const TextureRecord& texture = *triangle.texture;
    const bool perspective = perspective_ != 0;
    if (mode == kTextureModeBlend) {
        depthTest_ ? FillTexturedSpans<kTextureModeBlend, true, kPaired>(spans, texture, m, target,
                                                                          perspective)
                   : FillTexturedSpans<kTextureModeBlend, false, kPaired>(spans, texture, m, target,
                                                                           perspective);
    } else if (mode == kTextureModeAlphaTest) {
        depthTest_ ? FillTexturedSpans<kTextureModeAlphaTest, true, kPaired>(spans, texture, m,
                                                                              target, perspective)
                   : FillTexturedSpans<kTextureModeAlphaTest, false, kPaired>(spans, texture, m,
                                                                               target, perspective);
    } else {
        depthTest_ ? FillTexturedSpans<kTextureModeOpaque, true, kPaired>(spans, texture, m, target,
                                                                           perspective)
                   : FillTexturedSpans<kTextureModeOpaque, false, kPaired>(spans, texture, m,
                                                                            target, perspective);
    }
}

template <int Path>
template <int Mode, bool WithZ>
void RasterizerBuild<Path>::TextureSpans(const SpanList& spans, const BatchTriangle& triangle) {
    TextureMapping m;
    if (!CanDraw() || !SetUpMapping(triangle, perspective_ != 0, m)) {
        return;
    }
    FillTexturedSpans<Mode, WithZ, Path == CPU_PATH_P4>(spans, *triangle.texture, m, Target(),
                                                        perspective_ != 0);
}

template <int Path>
void RasterizerBuild<Path>::TextureSpansOpaqueZ(const SpanList& s, const BatchTriangle& t) {
    TextureSpans<kTextureModeOpaque, true>(s, t);
}

template <int Path>
void RasterizerBuild<Path>::TextureSpansOpaque(const SpanList& s, const BatchTriangle& t) {
    TextureSpans<kTextureModeOpaque, false>(s, t);
}

template <int Path>
void RasterizerBuild<Path>::TextureSpansAlphaTestZ(const SpanList& s, const BatchTriangle& t) {
    TextureSpans<kTextureModeAlphaTest, true>(s, t);
}

template <int Path>
void RasterizerBuild<Path>::TextureSpansAlphaTest(const SpanList& s, const BatchTriangle& t) {
    TextureSpans<kTextureModeAlphaTest, false>(s, t);
}

template <int Path>
void RasterizerBuild<Path>::TextureSpansBlendZ(const SpanList& s, const BatchTriangle& t) {
    TextureSpans<kTextureModeBlend, true>(s, t);
}

template <int Path>
void RasterizerBuild<Path>::TextureSpansBlend(const SpanList& s, const BatchTriangle& t) {
    TextureSpans<kTextureModeBlend, false>(s, t);
}
