// The state and the build-independent operations of the software device:
// error rules, colours, normals, texture coordinates, the vertex batch,
// textures, the modelview matrix and the read-back. The operations that
// touch the rasterizer are the build's (SoftDeviceBuild.h).
#pragma once

#include <cstdint>
#include <memory>

#include "Matrix4f.h"
#include "SoftDevice.h"
#include "TextureStore.h"

class SoftDeviceState : public SoftDevice {
public:
    ~SoftDeviceState() override = default;

    void ClearColor(double r, double g, double b, double a) override;
    void ShadeModel(int mode) override;
    void GetIntegerv(int name, int32_t* out) override;
    void GenTextures(int n, uint32_t* ids) override;
    void DeleteTextures(int n, const uint32_t* ids) override;
    void BindTexture(int target, uint32_t id) override;
    void TexImage2D(int target, int level, int internalFormat, int width, int height, int border,
                    int format, int type, const void* pixels) override;
    void FrontFace(int mode) override;
    void MatrixMode(int mode) override;
    void LoadIdentity() override;
    void Translated(double x, double y, double z) override;
    void Rotated(double angle, double x, double y, double z) override;
    void MultMatrixf(const float* m) override;
    void MultMatrixd(const double* m) override;
    void LookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                double centreZ, double upX, double upY, double upZ) override;
    void Color3ub(uint8_t r, uint8_t g, uint8_t b) override;
    void Color3d(double r, double g, double b) override;
    void Color3f(float r, float g, float b) override;
    void Color4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    void Color4d(double r, double g, double b, double a) override;
    void Color4f(float r, float g, float b, float a) override;
    void Color3fv(const float* v) override;
    void Color3dv(const double* v) override;
    void Color3ubv(const uint8_t* v) override;
    void Color4fv(const float* v) override;
    void Color4dv(const double* v) override;
    void Color4ubv(const uint8_t* v) override;
    void TexCoord2d(double s, double t) override;
    void Begin(int mode) override;
    void Normal3fv(const float* v) override;
    void Normal3dv(const double* v) override;
    void Vertex3fv(const float* v) override;
    void Vertex3dv(const double* v) override;
    void End() override;
    void Finish() override;
    void ReadPixels(int x, int y, int width, int height, int format, int type, void* out) override;
    int GetError() override;

    // Read access for the renderer front end, the tests and the benchmarks.
    const Matrix4f& Modelview() const { return modelview_; }
    uint32_t CurrentColour() const { return currentColour_; }
    uint32_t ClearColourValue() const { return clearColour_; }
    const TextureRecord* TextureEntry(uint32_t id) const {
        return id < kTextureIdCount ? textureTable_[id] : nullptr;
    }
    const uint32_t* FramePixels() const { return frameBuffer_; }
    int32_t TriangleCount() const { return triangleCount_; }
    int32_t VertexCount() const { return vertexCount_; }
    const BatchTriangle& Triangle(int index) const { return triangles_[index]; }

protected:
    // The constructor allocates the 256 x 256 frame; the build sets its
    // rasterizer up afterwards. Allocation failure throws std::bad_alloc.
    explicit SoftDeviceState(MatrixProductFn product);

    // The block test of every guarded operation: inside a block the error
    // becomes SD_INVALID_OPERATION and the answer is false; outside it is
    // reset to SD_NO_ERROR.
    bool Guard();
    // M := M x n in modelview mode, with the build's product kernel.
    void MultiplyModelview(const Matrix4f& n);
    // M := M x m for a caller's column-major matrix of float or double.
    template <typename T>
    void MultiplyColumnMajor(const T* m);
    // Replaces the owned frame by a new one of width x height pixels; on
    // allocation failure the frame is null and the device draws nothing.
    void AllocOwnedFrame(int width, int height);
    void AddVertex(float x, float y, float z);

    TextureStore textures_;
    Matrix4f modelview_;
    double left_ = -1.0, right_ = 1.0, top_ = 1.0, bottom_ = -1.0, near_ = 1.0, far_ = 10.0;
    int32_t viewportX_ = 0, viewportY_ = 0, viewportWidth_ = 256, viewportHeight_ = 256;
    double normal_[3] = {0.0, 0.0, 1.0};
    double texS_ = 0.0, texT_ = 0.0;
    int32_t boundTexture_ = 0;
    TextureRecord* textureTable_[kTextureIdCount] = {};
    int32_t projectionKind_ = 0;
    int32_t inBlock_ = 0;
    int32_t alphaTest_ = 0, blend_ = 0, cullFace_ = 0, texture2D_ = 0;
    uint32_t clearColour_ = 0;
    uint32_t currentColour_ = 0xFFFFFFFF;
    int32_t matrixMode_ = SD_MODELVIEW;
    int32_t primitive_ = 0;
    int32_t shadeModel_ = SD_FLAT;
    int32_t frontFace_ = SD_CCW;
    int32_t error_ = SD_NO_ERROR;
    int32_t vertexCount_ = 0;
    int32_t corner_ = 0;
    BatchVertex vertices_[kMaxBatchVertices];
    int32_t triangleCount_ = 0;
    BatchTriangle triangles_[kMaxBatchTriangles];
    uint32_t* frameBuffer_ = nullptr;
    // The device's own frame; null while drawing into a caller's frame, or
    // after its allocation failed.
    std::unique_ptr<uint32_t[]> ownedFrame_;
    MatrixProductFn product_;
};
