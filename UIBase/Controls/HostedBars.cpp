#include "HostedBars.h"

#include <QPointer>
#include <QWidget>
#include <vector>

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

void SendMessageToDescendants(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* root = wnd ? wnd->GetWidget() : nullptr;
    if (!root) return;
    // Collected first: a handler may create or destroy windows.
    std::vector<QPointer<QWidget>> below;
    for (QWidget* child : root->findChildren<QWidget*>()) below.emplace_back(child);
    for (const QPointer<QWidget>& child : below) {
        if (!child) continue;
        if (CWnd* target = CWnd::FromWidget(child)) target->SendMessage(message, wParam, lParam);
    }
}
