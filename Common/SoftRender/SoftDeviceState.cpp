/*
 * Records what the caller sets and gathers vertices into triangles until a flush draws them.
 * Guarded calls are refused inside a block and otherwise clear the error first, so the error
 * describes the latest of them. This also freezes matrix, shading and textures while a block is
 * open, which lets the batch be transformed and drawn late under the state it was given in.
 * Colour, normal and texture coordinates stay open to change, and AddVertex copies them into the
 * batch.
 */
#include "SoftDeviceState.h"

#include <cmath>
#include <cstring>
#include <new>

#include "FixedPoint.h"

namespace {

// Gives 0xAARRGGBB, which little-endian memory holds blue first: 255, 1, 2, 3 give 0xFF010203. The
// masks keep a wide value out of its neighbours.
uint32_t PackColour(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// A colour fraction times 255, truncated, low 8 bits kept: no clamping, so
// 1.5 gives 382 and keeps 126.
uint32_t FractionByte(double v) {
    // The mask wraps negatives too: -0.5 gives -127 and keeps 129.
    return static_cast<uint32_t>(TruncToInt32(v * 255.0)) & 0xFF;
}

// A clear-colour fraction clamped to 0..1, times 255, truncated.
uint32_t ClampedFractionByte(double v) {
    // Written as a negation so that NaN also gives 0.
    if (!(v > 0.0)) {
        return 0;
    }
    if (v >= 1.0) {
        return 255;
    }
    return static_cast<uint32_t>(TruncToInt32(v * 255.0));
}

}  // namespace

// The default size comes from the member initialisers, which have run before this body. The pixels
// hold no set value until they are cleared or drawn.
SoftDeviceState::SoftDeviceState(MatrixProductFn product) : product_(product) {
    ownedFrame_.reset(new uint32_t[size_t(viewportWidth_) * size_t(viewportHeight_)]);
    frameBuffer_ = ownedFrame_.get();
}

bool SoftDeviceState::Guard() {
    if (inBlock_) {
        error_ = SD_INVALID_OPERATION;
        return false;
    }
    error_ = SD_NO_ERROR;
    return true;
}

// The old frame is freed before the new one is asked for, so the two never need memory together.
void SoftDeviceState::AllocOwnedFrame(int width, int height) {
    ownedFrame_.reset();
    frameBuffer_ = nullptr;
    ownedFrame_.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
    frameBuffer_ = ownedFrame_.get();
}

void SoftDeviceState::ClearColor(double r, double g, double b, double a) {
    if (!Guard()) {
        return;
    }
    clearColour_ = PackColour(ClampedFractionByte(a), ClampedFractionByte(r),
                              ClampedFractionByte(g), ClampedFractionByte(b));
}

void SoftDeviceState::ShadeModel(int mode) {
    if (!Guard()) {
        return;
    }
    if (mode != SD_FLAT && mode != SD_SMOOTH) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    shadeModel_ = mode;
}

void SoftDeviceState::GetIntegerv(int name, int32_t* out) {
    if (!Guard()) {
        return;
    }
    if (name == SD_GET_VIEWPORT) {
        if (out != nullptr) {
            out[0] = viewportX_;
            out[1] = viewportY_;
            out[2] = viewportWidth_;
            out[3] = viewportHeight_;
        }
    } else if (name == SD_GET_MAX_LIGHTS) {
        if (out != nullptr) {
            out[0] = kMaxLights;
        }
    } else {
        error_ = SD_INVALID_ENUM;
    }
}

// Lists free ids from 1 up without reserving them: an id stays free until TexImage2D fills its
// entry. With 1 and 3 filled, asking for two gives 2 and 4. If too few are free, those found are
// still written.
void SoftDeviceState::GenTextures(int n, uint32_t* ids) {
    if (!Guard() || n <= 0) {
        return;
    }
    if (ids == nullptr) {
        error_ = SD_INVALID_VALUE;
        return;
    }
    int written = 0;
    for (uint32_t id = 1; id < kTextureIdCount && written < n; ++id) {
        if (textureTable_[id] == nullptr) {
            ids[written++] = id;
        }
    }
    if (written < n) {
        error_ = SD_INVALID_VALUE;
    }
}

void SoftDeviceState::DeleteTextures(int n, const uint32_t* ids) {
    if (!Guard()) {
        return;
    }
    if (n < 0 || (n > 0 && ids == nullptr)) {
        error_ = SD_INVALID_VALUE;
        return;
    }
    // Unknown and empty ids are skipped, and clearing the entry lets a repeated id pass as empty.
    // The binding stays, so a deleted id that is bound can be filled again.
    for (int i = 0; i < n; ++i) {
        uint32_t id = ids[i];
        if (id < kTextureIdCount && textureTable_[id] != nullptr) {
            textures_.Delete(textureTable_[id]);
            textureTable_[id] = nullptr;
        }
    }
}

void SoftDeviceState::BindTexture(int target, uint32_t id) {
    if (!Guard()) {
        return;
    }
    if (target != SD_TEXTURE_2D) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    // This range test is what lets TexImage2D and AddVertex index the table unchecked. An id with
    // an empty entry may be bound.
    if (id >= kTextureIdCount) {
        error_ = SD_INVALID_OPERATION;
        return;
    }
    boundTexture_ = static_cast<int32_t>(id);
}

void SoftDeviceState::TexImage2D(int target, int level, int internalFormat, int width, int height,
                                 int border, int format, int type, const void* pixels) {
    if (!Guard()) {
        return;
    }
    if (target != SD_TEXTURE_2D || internalFormat != SD_INTERNAL_RGBA || format != SD_RGBA ||
        type != SD_UNSIGNED_BYTE) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    if (TextureSizeLog2(width) < 0 || TextureSizeLog2(height) < 0 || border != 0 || level != 0) {
        error_ = SD_INVALID_VALUE;
        return;
    }
    // A reference, so the table itself takes the new record. No waiting triangle still points at
    // the old one, because End has flushed the batch before the guard lets this through.
    TextureRecord*& entry = textureTable_[boundTexture_];
    textures_.Delete(entry);
    entry = textures_.Create(pixels, width, height);
}

void SoftDeviceState::FrontFace(int mode) {
    if (!Guard()) {
        return;
    }
    if (mode != SD_CW && mode != SD_CCW) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    frontFace_ = mode;
}

void SoftDeviceState::MatrixMode(int mode) {
    if (!Guard()) {
        return;
    }
    if (mode != SD_MODELVIEW && mode != SD_PROJECTION) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    matrixMode_ = mode;
}

// modelview_ is both left factor and result, so Multiply must allow that overlap. The new matrix
// stands on the right and acts on a vertex before the earlier ones.
void SoftDeviceState::MultiplyModelview(const Matrix4f& n) {
    Multiply(modelview_, n, modelview_, product_);
}

// In projection mode this and the other modelview calls do nothing and report no error.
void SoftDeviceState::LoadIdentity() {
    if (Guard() && matrixMode_ == SD_MODELVIEW) {
        modelview_.SetIdentity();
    }
}

void SoftDeviceState::Translated(double x, double y, double z) {
    if (Guard() && matrixMode_ == SD_MODELVIEW) {
        MultiplyModelview(Matrix4f::Translation(float(x), float(y), float(z)));
    }
}

void SoftDeviceState::Rotated(double angle, double x, double y, double z) {
    if (Guard() && matrixMode_ == SD_MODELVIEW) {
        float radians = float(angle) * 3.14159265358979f / 180.0f;
        MultiplyModelview(Matrix4f::Rotation(radians, Vec3f(float(x), float(y), float(z))));
    }
}

template <typename T>
void SoftDeviceState::MultiplyColumnMajor(const T* m) {
    if (!Guard() || matrixMode_ != SD_MODELVIEW) {
        return;
    }
    if (m == nullptr) {
        error_ = SD_INVALID_VALUE;
        return;
    }
    Matrix4f n;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Turns columns into rows: the caller's m[12], the x shift, has r = 0 and c = 3 and
            // lands at index 3.
            n.Set(4 * r + c, float(m[4 * c + r]));
        }
    }
    MultiplyModelview(n);
}

void SoftDeviceState::MultMatrixf(const float* m) {
    MultiplyColumnMajor(m);
}

void SoftDeviceState::MultMatrixd(const double* m) {
    MultiplyColumnMajor(m);
}

void SoftDeviceState::LookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                             double centreZ, double upX, double upY, double upZ) {
    if (!Guard() || matrixMode_ != SD_MODELVIEW) {
        return;
    }
    Vec3f eye{float(eyeX), float(eyeY), float(eyeZ)};
    Vec3f f = Normalize(Vec3f(float(centreX), float(centreY), float(centreZ)) - eye);
    Vec3f up = Normalize(Vec3f(float(upX), float(upY), float(upZ)));
    // The side vector is normalised too, so an up vector that is not at right
    // angles to the view direction does not scale the picture.
    Vec3f s = Normalize(Cross(f, up));
    Vec3f u = Cross(s, f);
    Matrix4f n;
    // The view direction is negated because the view looks down -z. Only the 3 x 3 part is set
    // below, so the rest must already be an identity's.
    const Vec3f rows[3] = {s, u, f * -1.0f};
    for (int r = 0; r < 3; ++r) {
        n.Set(4 * r + 0, rows[r].x);
        n.Set(4 * r + 1, rows[r].y);
        n.Set(4 * r + 2, rows[r].z);
    }
    MultiplyModelview(n);
    // Multiplied in second, so a vertex is first moved by minus the eye and then turned. With the
    // eye at (0, 0, 5) looking at the origin, the origin ends at z = -5.
    Translated(-double(eye.x), -double(eye.y), -double(eye.z));
}

// The colour calls make no block test, so the colour can change inside a block. Those with three
// parts set the fourth byte to 255.
void SoftDeviceState::Color3ub(uint8_t r, uint8_t g, uint8_t b) {
    currentColour_ = PackColour(0xFF, r, g, b);
}

void SoftDeviceState::Color3d(double r, double g, double b) {
    currentColour_ = PackColour(0xFF, FractionByte(r), FractionByte(g), FractionByte(b));
}

void SoftDeviceState::Color3f(float r, float g, float b) {
    Color3d(r, g, b);
}

void SoftDeviceState::Color4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    currentColour_ = PackColour(a, r, g, b);
}

void SoftDeviceState::Color4d(double r, double g, double b, double a) {
    currentColour_ = PackColour(FractionByte(a), FractionByte(r), FractionByte(g), FractionByte(b));
}

void SoftDeviceState::Color4f(float r, float g, float b, float a) {
    Color4d(r, g, b, a);
}

// A null pointer leaves the current colour as it was and sets no error; the other array forms do
// the same.
void SoftDeviceState::Color3fv(const float* v) {
    if (v != nullptr) {
        Color3d(v[0], v[1], v[2]);
    }
}

void SoftDeviceState::Color3dv(const double* v) {
    if (v != nullptr) {
        Color3d(v[0], v[1], v[2]);
    }
}

void SoftDeviceState::Color3ubv(const uint8_t* v) {
    if (v != nullptr) {
        Color3ub(v[0], v[1], v[2]);
    }
}

void SoftDeviceState::Color4fv(const float* v) {
    if (v != nullptr) {
        Color4d(v[0], v[1], v[2], v[3]);
    }
}

void SoftDeviceState::Color4dv(const double* v) {
    if (v != nullptr) {
        Color4d(v[0], v[1], v[2], v[3]);
    }
}

void SoftDeviceState::Color4ubv(const uint8_t* v) {
    if (v != nullptr) {
        Color4ub(v[0], v[1], v[2], v[3]);
    }
}

void SoftDeviceState::TexCoord2d(double s, double t) {
    texS_ = s;
    texT_ = t;
}

void SoftDeviceState::Normal3fv(const float* v) {
    if (v != nullptr) {
        normal_[0] = v[0];
        normal_[1] = v[1];
        normal_[2] = v[2];
    }
}

void SoftDeviceState::Normal3dv(const double* v) {
    if (v != nullptr) {
        normal_[0] = v[0];
        normal_[1] = v[1];
        normal_[2] = v[2];
    }
}

void SoftDeviceState::Begin(int mode) {
    if (!Guard()) {
        return;
    }
    if (mode != SD_TRIANGLES) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    primitive_ = mode;
    inBlock_ = 1;
    vertexCount_ = 0;
    corner_ = 0;
    triangleCount_ = 0;
}

void SoftDeviceState::AddVertex(float x, float y, float z) {
    if (!inBlock_) {
        error_ = SD_INVALID_OPERATION;
        return;
    }
    error_ = SD_NO_ERROR;
    // triangleCount_ grows only when a third corner comes in, so a full batch is flushed between
    // triangles and none loses a corner.
    if (triangleCount_ >= kMaxBatchTriangles) {
        Flush();
    }
    BatchVertex& v = vertices_[vertexCount_];
    v.x = x;
    v.y = y;
    v.z = z;
    v.nx = float(normal_[0]);
    v.ny = float(normal_[1]);
    // Stored with z negated; TransformBatch turns it back.
    v.nz = -float(normal_[2]);
    v.s = float(texS_);
    v.t = float(texT_);
    BatchTriangle& triangle = triangles_[triangleCount_];
    triangle.vertex[corner_] = &v;
    ++vertexCount_;
    ++corner_;
    if (corner_ == 3) {
        // Texture and colour are taken at the third corner and hold for the whole triangle, unlike
        // normals and texture coordinates, which each corner keeps. The fourth colour byte is left
        // behind.
        triangle.texture = textureTable_[boundTexture_];
        const uint8_t bgr[3] = {uint8_t(currentColour_), uint8_t(currentColour_ >> 8),
                                uint8_t(currentColour_ >> 16)};
        for (int i = 0; i < 3; ++i) {
            triangle.colour[i] = bgr[i];
            triangle.backColour[i] = bgr[i];
        }
        corner_ = 0;
        ++triangleCount_;
    }
}

void SoftDeviceState::Vertex3fv(const float* v) {
    if (v == nullptr) {
        return;
    }
    AddVertex(v[0], v[1], v[2]);
}

void SoftDeviceState::Vertex3dv(const double* v) {
    if (v == nullptr) {
        return;
    }
    AddVertex(float(v[0]), float(v[1]), float(v[2]));
}

// Draws the whole triangles gathered since the last flush; one or two leftover corners are
// dropped.
void SoftDeviceState::End() {
    if (!inBlock_) {
        error_ = SD_INVALID_OPERATION;
        return;
    }
    error_ = SD_NO_ERROR;
    if (primitive_ == SD_TRIANGLES) {
        Flush();
    }
    inBlock_ = 0;
}

// End has already drawn its block, so only the block test and the error reset remain.
void SoftDeviceState::Finish() {
    Guard();
}

// Only the whole viewport can be read. The bytes are copied as they lie, blue first, from
// whichever frame is set, owned or the caller's.
void SoftDeviceState::ReadPixels(int x, int y, int width, int height, int format, int type,
                                 void* out) {
    if (!Guard()) {
        return;
    }
    if (format != SD_RGBA || type != SD_UNSIGNED_BYTE) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    if (x != 0 || y != 0 || width != viewportWidth_ || height != viewportHeight_ ||
        out == nullptr) {
        error_ = SD_INVALID_VALUE;
        return;
    }
    if (frameBuffer_ == nullptr) {
        error_ = SD_OUT_OF_MEMORY;  // the frame could not be had
        return;
    }
    memcpy(out, frameBuffer_, size_t(width) * size_t(height) * 4);
}

// Reading does not clear the error; the next guarded call does. Asking inside a block is itself an
// error and replaces the one held.
int SoftDeviceState::GetError() {
    if (inBlock_) {
        error_ = SD_INVALID_OPERATION;
    }
    return error_;
}
