// What every device context shares, whatever surface it draws on: the pixel
// format OpenGL set on it, which stays for the DC's life once set.
#pragma once

#include <cstdint>

class DeviceContext {
public:
    DeviceContext() = default;
    virtual ~DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // 0 until a pixel format is set.
    int32_t GetPixelFormatIndex() const { return m_pixelFormat; }
    void SetPixelFormatIndex(int32_t index) { m_pixelFormat = index; }

private:
    int32_t m_pixelFormat = 0;
};
