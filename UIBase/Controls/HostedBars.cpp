/*
 * Sends WM_IDLEUPDATECMDUI from both hosted bars to one shared function, which runs the bar's
 * OnUpdateCmdUI against its parent. A hidden bar, or one whose parent has no window, is skipped.
 */
#include "HostedBars.h"

LRESULT HostedBarIdleUpdate(CControlBar& bar, WPARAM wParam) {
    CWnd* parent = bar.GetParent();
    if (bar.IsWindowVisible() && parent && parent->GetSafeHwnd()) bar.OnUpdateCmdUI(parent, static_cast<BOOL>(wParam));
    return 0;
}

BEGIN_MESSAGE_MAP(CHostedToolBar, CToolBar)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

LRESULT CHostedToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    return HostedBarIdleUpdate(*this, wParam);
}

BEGIN_MESSAGE_MAP(CHostedStatusBar, CStatusBar)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

LRESULT CHostedStatusBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    return HostedBarIdleUpdate(*this, wParam);
}
