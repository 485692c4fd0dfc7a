// The operations of the software device that reach its rasterizer build:
// capabilities, viewport and frame buffer, projection, clearing, lights and
// the triangle pipeline. One body for the three builds.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>

#include "FixedPoint.h"
#include "RasterizerBuild.h"
#include "SoftDeviceState.h"

// Carries the buffered triangles from model space to the frame and passes settings on to the
// rasterizer of the chosen build. The base class fills the batch and calls Flush when it is full
// or the block ends. Flush transforms the vertices once, then takes the triangles in order through
// culling, clipping, projection and filling. The rasterizer holds the frame pointer and view
// itself, so a change of viewport, frame or projection has to be handed to it before the next
// drawing.
template <typename RasterizerType>
class SoftDeviceBuild : public SoftDeviceState {
public:
    ~SoftDeviceBuild() override = default;

    void Enable(int capability) override { SetCapability(capability, 1); }
    void Disable(int capability) override { SetCapability(capability, 0); }
    void Viewport(int x, int y, int width, int height) override;
    void Lightfv(int light, int name, const float* values) override;
    void Clear(uint32_t mask) override;
    void Frustum(double left, double right, double bottom, double top, double zNear,
                 double zFar) override;
    void Ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override;
    void SetFrameBuffer(void* pixels) override;
    void Flush() override;

    const RasterizerType& Raster() const { return rasterizer_; }

protected:
    explicit SoftDeviceBuild(MatrixProductFn product) : SoftDeviceState(product) {
        SetUpRasterizer();
    }

private:
    void SetCapability(int capability, int on);
    void SetProjectionVolume(int kind, double left, double right, double bottom, double top,
                             double zNear, double zFar);
    void SetUpRasterizer();
    void TransformBatch();
    void DrawTriangle(BatchTriangle& triangle, const TextureMapping* mapping);

    RasterizerType rasterizer_;
    // The texture mappings of the next few triangles of a batch, set up
    // together so that their divisions overlap, few enough that the batch's
    // vertices are still at hand when the triangles are drawn.
    static constexpr int32_t kMappingsAhead = 16;
    TextureMapping mappings_[kMappingsAhead];
};

// Hands the whole view to the rasterizer. The vertical limits go in negated and swapped, so the
// smaller still comes first: bottom -0.5 and top 1 become -1 and 0.5.
template <typename R>
void SoftDeviceBuild<R>::SetUpRasterizer() {
    rasterizer_.SetViewport(projectionKind_, viewportWidth_, viewportHeight_, float(-top_),
                            float(-bottom_), float(left_), float(right_), float(near_), float(far_),
                            frameBuffer_);
}

// Switches that the device tests itself are kept in its own fields, while depth test and lighting
// live in the rasterizer. A refused value changes nothing but the error.
template <typename R>
void SoftDeviceBuild<R>::SetCapability(int capability, int on) {
    if (!Guard()) {
        return;
    }
    switch (capability) {
        case SD_DEPTH_TEST:
            rasterizer_.SetDepthTest(on);
            return;
        case SD_CULL_FACE:
            cullFace_ = on;
            return;
        case SD_ALPHA_TEST:
            alphaTest_ = on;
            return;
        case SD_BLEND:
            blend_ = on;
            return;
        case SD_TEXTURE_2D:
            texture2D_ = on;
            return;
        case SD_LIGHTING:
            rasterizer_.SetLighting(on);
            return;
        default:
            break;
    }
    if (capability >= SD_LIGHT0 && R::IsValidLightIndex(capability - SD_LIGHT0)) {
        rasterizer_.EnableLight(capability - SD_LIGHT0, on);
        return;
    }
    error_ = SD_INVALID_ENUM;
}

// Moves drawing to a fresh owned frame, so a caller's frame must be set again afterwards. The
// allocation has to come before SetUpRasterizer, which passes on the new pointer.
template <typename R>
void SoftDeviceBuild<R>::Viewport(int x, int y, int width, int height) {
    if (!Guard()) {
        return;
    }
    // The cap keeps the frame's byte count far inside the address range.
    if (x != 0 || y != 0 || width < 0 || height < 0 || width > kMaxFrameSide ||
        height > kMaxFrameSide) {
        error_ = SD_INVALID_VALUE;
        return;
    }
    viewportWidth_ = width;
    viewportHeight_ = height;
    AllocOwnedFrame(width, height);
    SetUpRasterizer();
    // The size stands, but nothing can be drawn at it until a size whose
    // memory can be had comes.
    if (frameBuffer_ == nullptr || !rasterizer_.HasSizeTables()) {
        error_ = SD_OUT_OF_MEMORY;
    }
}

template <typename R>
void SoftDeviceBuild<R>::SetFrameBuffer(void* pixels) {
    if (!Guard()) {
        return;
    }
    // Freed even when pixels is null; the next Viewport brings an owned frame back.
    ownedFrame_.reset();
    frameBuffer_ = static_cast<uint32_t*>(pixels);
    // Handed over at once: the rasterizer never keeps the freed owned frame.
    rasterizer_.SetFrameBuffer(frameBuffer_);
    if (pixels != nullptr && !rasterizer_.HasSizeTables()) {
        error_ = SD_OUT_OF_MEMORY;
    }
}

// Acts at once and makes no block test, so inside a block it runs before the triangles still
// waiting in the batch are drawn.
template <typename R>
void SoftDeviceBuild<R>::Clear(uint32_t mask) {
    if (mask & SD_DEPTH_BUFFER_BIT) {
        rasterizer_.ClearZBuffer();
    }
    if ((mask & SD_COLOR_BUFFER_BIT) && frameBuffer_ != nullptr) {
        size_t n = size_t(viewportWidth_) * size_t(viewportHeight_);
        for (size_t i = 0; i < n; ++i) {
            frameBuffer_[i] = clearColour_;
        }
    }
}

// Replaces the volume outright instead of multiplying it onto an earlier one. Kind 1 is the
// perspective volume of Frustum, 0 the parallel one of Ortho.
template <typename R>
void SoftDeviceBuild<R>::SetProjectionVolume(int kind, double left, double right, double bottom,
                                             double top, double zNear, double zFar) {
    if (!Guard()) {
        return;
    }
    left_ = left;
    right_ = right;
    bottom_ = bottom;
    top_ = top;
    near_ = zNear;
    far_ = zFar;
    if (matrixMode_ == SD_PROJECTION) {
        projectionKind_ = kind;
        SetUpRasterizer();
    }
}

template <typename R>
void SoftDeviceBuild<R>::Frustum(double left, double right, double bottom, double top, double zNear,
                                 double zFar) {
    SetProjectionVolume(1, left, right, bottom, top, zNear, zFar);
}

template <typename R>
void SoftDeviceBuild<R>::Ortho(double left, double right, double bottom, double top, double zNear,
                               double zFar) {
    SetProjectionVolume(0, left, right, bottom, top, zNear, zFar);
}

template <typename R>
void SoftDeviceBuild<R>::Lightfv(int light, int name, const float* values) {
    if (!Guard()) {
        return;
    }
    int32_t maxLights = 0;
    GetIntegerv(SD_GET_MAX_LIGHTS, &maxLights);
    if (light < SD_LIGHT0 || light >= SD_LIGHT0 + maxLights ||
        (name != SD_AMBIENT && name != SD_DIFFUSE && name != SD_SPECULAR && name != SD_POSITION)) {
        error_ = SD_INVALID_ENUM;
        return;
    }
    if (values == nullptr) {
        error_ = SD_INVALID_VALUE;
        return;
    }
    const int index = light - SD_LIGHT0;
    if (name == SD_POSITION) {
        // Passed on without the modelview, with z negated because depth grows as eye z falls.
        rasterizer_.SetLightDirection(index, values[0], values[1], -values[2], values[3]);
        return;
    }
    // Truncated and not clamped: 0.5 becomes 127 and 1.5 becomes 382.
    const int r = TruncToInt32(values[0] * 255.0f);
    const int g = TruncToInt32(values[1] * 255.0f);
    const int b = TruncToInt32(values[2] * 255.0f);
    if (name == SD_AMBIENT) {
        rasterizer_.SetLightAmbient(index, r, g, b);
    } else if (name == SD_DIFFUSE) {
        rasterizer_.SetLightDiffuse(index, r, g, b);
    } else {
        rasterizer_.SetLightSpecular(index, r, g, b);
    }
}

// Eye positions (x, y, depth) of every buffered vertex, and for smooth
// shading the eye-space normal that per-corner lighting reads: the normal
// turned by the modelview, in the orientation of FaceNormal (front faces
// along +depth). Flat shading lights the face normal and never reads them.
template <typename R>
void SoftDeviceBuild<R>::TransformBatch() {
    // A copy, which the stores into the batch cannot alias.
    const Matrix4f modelview = modelview_;
    const float* m = modelview.m;
    const bool cornerNormals = shadeModel_ != SD_FLAT;
    for (int32_t i = 0; i < vertexCount_; ++i) {
        BatchVertex& v = vertices_[i];
        const Vec3f eye = modelview.TransformPoint(Vec3f(v.x, v.y, v.z));
        v.eyeX = eye.x;
        v.eyeY = eye.y;
        // The view looks down -z, so a point at z = -5 gets depth 5.
        v.eyeZ = -eye.z;
        if (!cornerNormals) {
            continue;
        }
        // AddVertex stored the normal with z negated, and this restores the caller's sign. With an
        // identity modelview the normal (0, 0, 1), towards the viewer, comes out with enz = 1,
        // along +depth. Only the 3 x 3 part is used, so a translation does not bend normals.
        const float nz = -v.nz;
        v.enx = -(m[0] * v.nx + m[1] * v.ny + m[2] * nz);
        v.eny = -(m[4] * v.nx + m[5] * v.ny + m[6] * nz);
        v.enz = m[8] * v.nx + m[9] * v.ny + m[10] * nz;
    }
}

// Takes one triangle to the frame, leaving at the first stage that finds nothing to draw.
// TransformBatch must have run, since the depths read here are its results.
template <typename R>
void SoftDeviceBuild<R>::DrawTriangle(BatchTriangle& triangle, const TextureMapping* mapping) {
    const int front = rasterizer_.IsFrontFacing(triangle);
    triangle.backFacing = front ? 0 : 1;
    // With SD_CCW the triangles that fail the front test are dropped, with SD_CW those that pass
    // it.
    if (cullFace_ && (frontFace_ == SD_CCW ? !front : front)) {
        return;
    }
    float nearest = 1000000.0f;
    float farthest = -1000000.0f;
    for (const BatchVertex* v : triangle.vertex) {
        nearest = v->eyeZ < nearest ? v->eyeZ : nearest;
        farthest = v->eyeZ > farthest ? v->eyeZ : farthest;
    }
    triangle.nearestDepth = nearest;
    triangle.farthestDepth = farthest;
    // Drops a triangle wholly at or before the near plane: with near 1, depths 0.2, 0.5 and 1 go,
    // while 0.2, 0.5 and 1.5 stay to be clipped.
    if (!(double(farthest) > near_)) {
        return;
    }
    const bool flat = shadeModel_ == SD_FLAT;
    ScreenPolygon screen;
    // Only flat shading tries the short way: when ProjectUnclipped answers true, screen is ready
    // and both clips are skipped. Smooth shading takes the long way, where its corners are lit.
    if (!flat || !rasterizer_.ProjectUnclipped(triangle, screen)) {
        ClipPolygon clipped;
        if (flat ? rasterizer_.ClipNear(triangle, clipped)
                 : rasterizer_.LightAndClipNear(triangle, clipped)) {
            return;
        }
        rasterizer_.Project(clipped);
        if (flat ? rasterizer_.ClipScreen(clipped, screen)
                 : rasterizer_.ClipScreenShaded(clipped, screen)) {
            return;
        }
    }
    // Blending (2) wins over the alpha test (1), and both reach only textured triangles. A
    // triangle whose bound id had no texture falls through to the plain fills.
    if (texture2D_ && triangle.texture != nullptr) {
        rasterizer_.DrawTexturedTriangle(screen, triangle, blend_ ? 2 : (alphaTest_ ? 1 : 0),
                                         mapping);
    } else if (flat) {
        rasterizer_.DrawFlatTriangle(screen, triangle);
    } else {
        rasterizer_.DrawGouraudTriangle(screen, triangle);
    }
}

// Draws the waiting batch and empties it, even when the rasterizer cannot draw, so the arrays
// never overfill. It makes no block test because AddVertex and End call it inside a block. Corners
// of an unfinished triangle are dropped.
template <typename R>
void SoftDeviceBuild<R>::Flush() {
    if (rasterizer_.CanDraw()) {
        TransformBatch();
        // Forty triangles go in runs of 16, 16 and 8. Each run is drawn before the next overwrites
        // mappings_.
        for (int32_t first = 0; first < triangleCount_; first += kMappingsAhead) {
            const int32_t count = std::min(kMappingsAhead, triangleCount_ - first);
            if (texture2D_) {
                rasterizer_.SetUpMappings(triangles_ + first, count, mappings_);
            }
            for (int32_t i = 0; i < count; ++i) {
                DrawTriangle(triangles_[first + i], texture2D_ ? &mappings_[i] : nullptr);
            }
        }
    }
    vertexCount_ = 0;
    corner_ = 0;
    triangleCount_ = 0;
}
