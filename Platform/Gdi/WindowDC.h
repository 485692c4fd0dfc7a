// The device context of a window that is drawn double-buffered: a back
// buffer of the window's client size that drawing goes to, and a swap that
// hands it to the window (its presenter), which copies it to the screen.
// The window's render lock guards the size and the buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "DeviceContext.h"

class WindowDC : public DeviceContext {
public:
    // Widest and tallest back buffer; a larger client shows its lower left part.
    static constexpr int32_t kMaxSide = 8192;

    // Called under the render lock with the back buffer: 32-bit pixels,
    // bytes blue, green, red, alpha, rows bottom-up.
    using Presenter = std::function<void(const uint32_t* pixels, int32_t width, int32_t height)>;

    // renderLock (not null) is borrowed and must outlive the DC.
    WindowDC(std::recursive_mutex* renderLock, Presenter presenter);

    // The window's new client size, each side kept within 1 to kMaxSide.
    void SetClientSize(int32_t width, int32_t height);
    void GetClientSize(int32_t& width, int32_t& height) const;

    // The back buffer, resized to the client first (its pixels are then
    // cleared); valid until the next call. The caller holds the render lock.
    uint32_t* GetBackBuffer(int32_t& width, int32_t& height);

    // Hands the back buffer to the presenter under the render lock.
    void Present();

    std::recursive_mutex* GetRenderLock() const { return m_renderLock; }

private:
    std::recursive_mutex* const m_renderLock;
    const Presenter m_presenter;
    int32_t m_clientWidth = 1;
    int32_t m_clientHeight = 1;
    int32_t m_backWidth = 0;
    int32_t m_backHeight = 0;
    std::vector<uint32_t> m_back;
};
