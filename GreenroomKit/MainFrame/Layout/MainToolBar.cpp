/*
 * Sets up the toolbar's dragging and floating from its style bits and takes the system menu off
 * its window when it floats. Creation connects topLevelChanged to OnWindowPosChanged, which does
 * that work. A flag limits it to once per float, and docking clears the flag.
 */
#include "MainToolBar.h"

#include <QToolBar>

BOOL CMainToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID) {
    if (!Create(pParentWnd, dwStyle, nID)) return FALSE;
    m_dwBarStyle = dwStyle;
    QToolBar* bar = GetToolBar();
    const bool gripper = dwStyle & CBRS_GRIPPER;
    bar->setMovable(gripper);
    // Floating needs both bits; a gripper alone makes the bar movable only.
    bar->setFloatable(gripper && (dwStyle & CBRS_FLOAT_MULTI));
    QObject::connect(bar, &QToolBar::topLevelChanged, bar, [this] { OnWindowPosChanged(); });
    return TRUE;
}

BOOL CMainToolBar::IsFloating() const {
    QToolBar* bar = GetToolBar();
    return bar && bar->isFloating();
}

void CMainToolBar::OnWindowPosChanged() {
    QToolBar* bar = GetToolBar();
    if (!bar) return;
    if (!bar->isFloating()) {
        m_bSysMenuRemoved = FALSE;
        return;
    }
    if (m_bSysMenuRemoved) return;
    // Changing a window's flags hides it; it is shown again at once.
    bar->setWindowFlag(Qt::WindowSystemMenuHint, false);
    bar->show();
    m_bSysMenuRemoved = TRUE;
}
