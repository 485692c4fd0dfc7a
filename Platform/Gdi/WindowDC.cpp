/*
 * Keeps the client size and the back buffer's size apart, under one borrowed lock. SetClientSize
 * only records the new size; the next GetBackBuffer reallocates, and until then Present hands over
 * the old buffer with its old size.
 */
#include "WindowDC.h"

#include <algorithm>
#include <utility>

WindowDC::WindowDC(std::recursive_mutex* renderLock, Presenter presenter)
    : m_renderLock(renderLock), m_presenter(std::move(presenter)) {}

void WindowDC::SetClientSize(int32_t width, int32_t height) {
    std::lock_guard<std::recursive_mutex> guard(*m_renderLock);
    m_clientWidth = std::clamp(width, 1, kMaxSide);
    m_clientHeight = std::clamp(height, 1, kMaxSide);
}

void WindowDC::GetClientSize(int32_t& width, int32_t& height) const {
    std::lock_guard<std::recursive_mutex> guard(*m_renderLock);
    width = m_clientWidth;
    height = m_clientHeight;
}

uint32_t* WindowDC::GetBackBuffer(int32_t& width, int32_t& height) {
    // The caller already holds this lock, which works because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(*m_renderLock);
    if (m_backWidth != m_clientWidth || m_backHeight != m_clientHeight) {
        m_back.assign(static_cast<size_t>(m_clientWidth) * static_cast<size_t>(m_clientHeight), 0);
        m_backWidth = m_clientWidth;
        m_backHeight = m_clientHeight;
    }
    width = m_backWidth;
    height = m_backHeight;
    return m_back.data();
}

void WindowDC::Present() {
    std::lock_guard<std::recursive_mutex> guard(*m_renderLock);
    // Before the first GetBackBuffer there are no pixels to show.
    if (m_presenter && !m_back.empty()) {
        m_presenter(m_back.data(), m_backWidth, m_backHeight);
    }
}
