// The modeless window shown while folders are scanned (scan mode: the path
// being looked at) and while rows are inserted (build mode: the path and a
// bar). The callers pump no events: the window is mapped and painted when
// it opens and at each change (a few times a second at most), with the
// window-system events of painting and nothing else.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "Dialog.h"
#include "GalleryDbHelper.h"

class QBuffer;
class QMovie;

// The program's own animations: the scan plays 233, the build 232.
inline constexpr UINT kScanAnimationId = 233;
inline constexpr UINT kBuildAnimationId = 232;

class ScanProgressDialog : public CDialog, public ScanProgress {
public:
    ScanProgressDialog();
    ~ScanProgressDialog() override;

    // Before the window is made; 0 plays nothing.
    void SetAnimation(UINT id) { m_animationId = id; }
    // 0 scan (bar and control 1156 hidden), 1 build.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // Build mode: the bar at fraction x 100 cut to an integer, the fraction
    // held to 0-1 (NaN counts as 0); 1. Scan mode: nothing, 0.
    int SetProgress(double fraction);
    // Shows the path shortened to the width of the path text, at the next
    // painting of the window (at once when the last one is a while ago).
    void SetPath(const std::string& path) override;

    // Made from template 230 without a parent, centred, shown and painted.
    BOOL Open(UINT animationId, int mode);
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

    // The scan's window: opened in scan mode with animation 233, closed after.
    void Begin() override { Open(kScanAnimationId, 0); }
    void End() override { DestroyWindow(); }
    // The scan stops once the session ends.
    bool StopRequested() override;

private:
    // The window painted with its changes, unless it was a moment ago.
    void Repaint();
    void ShowPath(const std::string& path);

    UINT m_animationId = 0;
    int m_mode = 0;
    std::unique_ptr<QBuffer> m_animationData;
    std::unique_ptr<QMovie> m_movie;
    QElapsedTimer m_lastPaint;
    std::optional<std::string> m_pendingPath;  // set, not yet shown
};
