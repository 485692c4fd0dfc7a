// A device that passes every call the head renderer makes on to a real
// generic device and logs the ones the tests look at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SoftDevice.h"
#include "SoftDeviceFactory.h"

// All arguments are stored as double, so calls with integers, bytes and floats can be compared in
// one way.
struct DeviceCall {
    std::string name;
    std::vector<double> args;
};

// Each logged call is recorded before it is passed on, so the log has the order in which the
// renderer made the calls. Calls that are only passed on, such as MatrixMode or Normal3fv, leave
// no trace in it.
class SpyDevice final : public SoftDevice {
public:
    // The log belongs to the caller and must outlive the device, which keeps only the pointer.
    explicit SpyDevice(std::vector<DeviceCall>* log)
        : m_inner(CreateSoftDevice(CPU_PATH_GENERIC)), m_log(log) {}

    // Calls made through this reference reach the real device without being logged.
    SoftDevice& Inner() { return *m_inner; }

    void ClearColor(double r, double g, double b, double a) override {
        m_inner->ClearColor(r, g, b, a);
    }
    void ShadeModel(int mode) override { m_inner->ShadeModel(mode); }
    void Enable(int capability) override {
        Log("Enable", {double(capability)});
        m_inner->Enable(capability);
    }
    void Disable(int capability) override {
        Log("Disable", {double(capability)});
        m_inner->Disable(capability);
    }
    void Viewport(int x, int y, int width, int height) override {
        Log("Viewport", {double(x), double(y), double(width), double(height)});
        m_inner->Viewport(x, y, width, height);
    }
    void GetIntegerv(int name, int32_t* out) override { m_inner->GetIntegerv(name, out); }
    void GenTextures(int n, uint32_t* ids) override { m_inner->GenTextures(n, ids); }
    void DeleteTextures(int n, const uint32_t* ids) override {
        // Only the first id is logged, and it is read whatever n is, so a call needs at least one
        // id.
        Log("DeleteTextures", {double(ids[0])});
        m_inner->DeleteTextures(n, ids);
    }
    void BindTexture(int target, uint32_t id) override {
        // The one argument is the texture id; the target is not logged.
        Log("BindTexture", {double(id)});
        m_inner->BindTexture(target, id);
    }
    void TexImage2D(int target, int level, int internalFormat, int width, int height, int border,
                    int format, int type, const void* pixels) override {
        // Of the nine arguments only the size is logged, width in args[0] and height in args[1].
        Log("TexImage2D", {double(width), double(height)});
        m_inner->TexImage2D(target, level, internalFormat, width, height, border, format, type,
                            pixels);
    }
    void Clear(uint32_t mask) override { m_inner->Clear(mask); }
    void MatrixMode(int mode) override { m_inner->MatrixMode(mode); }
    void LoadIdentity() override { m_inner->LoadIdentity(); }
    void Translated(double x, double y, double z) override {
        Log("Translated", {x, y, z});
        m_inner->Translated(x, y, z);
    }
    void Rotated(double angle, double x, double y, double z) override {
        // The angle comes first, then the axis, so the axis starts at args[1].
        Log("Rotated", {angle, x, y, z});
        m_inner->Rotated(angle, x, y, z);
    }
    void LookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                double centreZ, double upX, double upY, double upZ) override {
        Log("LookAt", {eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ});
        m_inner->LookAt(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
    }
    void Color3ub(uint8_t r, uint8_t g, uint8_t b) override {
        Log("Color3ub", {double(r), double(g), double(b)});
        m_inner->Color3ub(r, g, b);
    }
    void TexCoord2d(double s, double t) override { m_inner->TexCoord2d(s, t); }
    void Begin(int mode) override {
        Log("Begin", {double(mode)});
        m_inner->Begin(mode);
    }
    void Normal3fv(const float* v) override { m_inner->Normal3fv(v); }
    void Vertex3fv(const float* v) override {
        // The three values are copied out of the array, so the entry stays right when the caller
        // reuses it for the next vertex. A float becomes a double without loss.
        Log("Vertex3fv", {v[0], v[1], v[2]});
        m_inner->Vertex3fv(v);
    }
    void End() override {
        // Has no arguments, but marks where a primitive closes: the Vertex3fv entries between a
        // Begin and its End are that primitive's vertices.
        Log("End", {});
        m_inner->End();
    }
    void Finish() override { m_inner->Finish(); }
    void ReadPixels(int x, int y, int width, int height, int format, int type, void* out) override {
        m_inner->ReadPixels(x, y, width, height, format, type, out);
    }
    void Frustum(double left, double right, double bottom, double top, double zNear,
                 double zFar) override {
        Log("Frustum", {left, right, bottom, top, zNear, zFar});
        m_inner->Frustum(left, right, bottom, top, zNear, zFar);
    }
    void Ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override {
        Log("Ortho", {left, right, bottom, top, zNear, zFar});
        m_inner->Ortho(left, right, bottom, top, zNear, zFar);
    }
    int GetError() override { return m_inner->GetError(); }
    void SetFrameBuffer(void* pixels) override {
        // The entry tells when a buffer was set, not which one, as the arguments hold numbers
        // only.
        Log("SetFrameBuffer", {});
        m_inner->SetFrameBuffer(pixels);
    }

private:
    void Log(const char* name, std::vector<double> args) {
        // Entries are only ever added here; a test that wants to look at one frame alone has to
        // empty its log before it.
        m_log->push_back({name, std::move(args)});
    }

    // The real device is owned here and goes away with the spy, so a reference from Inner must not
    // be kept longer.
    std::unique_ptr<SoftDevice> m_inner;
    std::vector<DeviceCall>* m_log;
};

// The calls of one name, in order.
inline std::vector<DeviceCall> CallsNamed(const std::vector<DeviceCall>& log,
                                          const std::string& name) {
    // The result holds copies, so it stays valid when the log grows or is cleared. It is empty
    // when the name never occurs, and it no longer tells what was called in between; for that,
    // walk the log itself.
    std::vector<DeviceCall> out;
    for (const DeviceCall& call : log) {
        if (call.name == name) {
            out.push_back(call);
        }
    }
    return out;
}
