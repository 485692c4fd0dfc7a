/*
 * Gives the device calls bodies that do nothing: arguments are discarded, no state changes and
 * control returns at once. Calls therefore have no order to respect here, and nothing set by one
 * is seen by another. GetError alone returns a value, a constant.
 */
#include "SoftDevice.h"

SoftDevice::~SoftDevice() = default;

void SoftDevice::ClearColor(double, double, double, double) {}
void SoftDevice::ShadeModel(int) {}
void SoftDevice::Enable(int) {}
void SoftDevice::Disable(int) {}
void SoftDevice::Viewport(int, int, int, int) {}
// Nothing is written through the pointer, so the caller's variable keeps the value it had before
// the call.
void SoftDevice::GetIntegerv(int, int32_t*) {}
void SoftDevice::Lightfv(int, int, const float*) {}
// The array is left as it was; a caller that reads names from it must have initialised it.
void SoftDevice::GenTextures(int, uint32_t*) {}
void SoftDevice::DeleteTextures(int, const uint32_t*) {}
void SoftDevice::BindTexture(int, uint32_t) {}
void SoftDevice::TexImage2D(int, int, int, int, int, int, int, int, const void*) {}
void SoftDevice::Clear(uint32_t) {}
void SoftDevice::FrontFace(int) {}
void SoftDevice::MatrixMode(int) {}
void SoftDevice::LoadIdentity() {}
void SoftDevice::Translated(double, double, double) {}
void SoftDevice::Rotated(double, double, double, double) {}
// The matrix is not read, so this body places no demand on the pointer.
void SoftDevice::MultMatrixf(const float*) {}
void SoftDevice::MultMatrixd(const double*) {}
void SoftDevice::LookAt(double, double, double, double, double, double, double, double, double) {}
void SoftDevice::Color3ub(uint8_t, uint8_t, uint8_t) {}
void SoftDevice::Color3d(double, double, double) {}
void SoftDevice::Color3f(float, float, float) {}
void SoftDevice::Color4ub(uint8_t, uint8_t, uint8_t, uint8_t) {}
void SoftDevice::Color4d(double, double, double, double) {}
void SoftDevice::Color4f(float, float, float, float) {}
void SoftDevice::Color3fv(const float*) {}
void SoftDevice::Color3dv(const double*) {}
void SoftDevice::Color3ubv(const uint8_t*) {}
void SoftDevice::Color4fv(const float*) {}
void SoftDevice::Color4dv(const double*) {}
void SoftDevice::Color4ubv(const uint8_t*) {}
void SoftDevice::TexCoord2d(double, double) {}
void SoftDevice::Begin(int) {}
void SoftDevice::Normal3fv(const float*) {}
void SoftDevice::Normal3dv(const double*) {}
void SoftDevice::Vertex3fv(const float*) {}
void SoftDevice::Vertex3dv(const double*) {}
void SoftDevice::End() {}
void SoftDevice::Finish() {}
// The destination buffer keeps its earlier contents.
void SoftDevice::ReadPixels(int, int, int, int, int, int, void*) {}
void SoftDevice::Frustum(double, double, double, double, double, double) {}
void SoftDevice::Ortho(double, double, double, double, double, double) {}
// No body here records an error, so the answer does not depend on earlier calls.
int SoftDevice::GetError() {
    return SD_NO_ERROR;
}
void SoftDevice::SetFrameBuffer(void*) {}
void SoftDevice::Flush() {}
