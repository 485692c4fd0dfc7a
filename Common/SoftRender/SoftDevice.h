// The drawing interface of the software renderer: an immediate-mode state
// machine that draws only triangles into a 32-bit frame (pixels are bytes
// blue, green, red and a fourth byte).
//
// Slot 0 is the destructor; the 46 operations follow in slot order. Every
// default body only accepts its arguments; GetError's answers SD_NO_ERROR.
#pragma once

#include <cstdint>

#include "SoftDeviceTypes.h"

// Lets callers draw without knowing which processor build does the work. State calls set up the
// viewport, matrices, lights and textures beforehand; Begin then opens a block, the vertex calls
// feed it corners, three to a triangle, and End draws it. Colour, normal and texture coordinates
// are current values that may change between vertices, and a vertex or finished triangle picks up
// what is current. The slots follow declaration order, so inserting or moving an operation breaks
// callers compiled against another order.
class SoftDevice {
public:
    // Being pure keeps the class abstract, yet derived destructors still call it, so it needs a
    // body outside the class.
    virtual ~SoftDevice() = 0;

    virtual void ClearColor(double r, double g, double b, double a);
    virtual void ShadeModel(int mode);
    virtual void Enable(int capability);
    virtual void Disable(int capability);
    virtual void Viewport(int x, int y, int width, int height);
    // SD_GET_VIEWPORT fills four values and SD_GET_MAX_LIGHTS one, so out needs that much room.
    virtual void GetIntegerv(int name, int32_t* out);
    virtual void Lightfv(int light, int name, const float* values);
    virtual void GenTextures(int n, uint32_t* ids);
    virtual void DeleteTextures(int n, const uint32_t* ids);
    virtual void BindTexture(int target, uint32_t id);
    virtual void TexImage2D(int target, int level, int internalFormat, int width, int height,
                            int border, int format, int type, const void* pixels);
    virtual void Clear(uint32_t mask);
    virtual void FrontFace(int mode);
    virtual void MatrixMode(int mode);
    virtual void LoadIdentity();
    virtual void Translated(double x, double y, double z);
    virtual void Rotated(double angle, double x, double y, double z);
    virtual void MultMatrixf(const float* m);
    virtual void MultMatrixd(const double* m);
    virtual void LookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                        double centreZ, double upX, double upY, double upZ);
    virtual void Color3ub(uint8_t r, uint8_t g, uint8_t b);
    virtual void Color3d(double r, double g, double b);
    virtual void Color3f(float r, float g, float b);
    virtual void Color4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    virtual void Color4d(double r, double g, double b, double a);
    virtual void Color4f(float r, float g, float b, float a);
    virtual void Color3fv(const float* v);
    virtual void Color3dv(const double* v);
    virtual void Color3ubv(const uint8_t* v);
    virtual void Color4fv(const float* v);
    virtual void Color4dv(const double* v);
    virtual void Color4ubv(const uint8_t* v);
    virtual void TexCoord2d(double s, double t);
    virtual void Begin(int mode);
    virtual void Normal3fv(const float* v);
    virtual void Normal3dv(const double* v);
    virtual void Vertex3fv(const float* v);
    virtual void Vertex3dv(const double* v);
    virtual void End();
    virtual void Finish();
    virtual void ReadPixels(int x, int y, int width, int height, int format, int type, void* out);
    virtual void Frustum(double left, double right, double bottom, double top, double zNear,
                         double zFar);
    virtual void Ortho(double left, double right, double bottom, double top, double zNear,
                       double zFar);
    virtual int GetError();
    // The caller keeps owning the pixels and must keep them alive, with room for the whole
    // viewport, while they are set.
    virtual void SetFrameBuffer(void* pixels);
    virtual void Flush();
};
