// The main frame's top toolbar. Floating, its window has no system menu;
// without a gripper it cannot be dragged, so presses on its empty part do
// nothing. The combo box it holds reports to the frame as the frame's own
// control.
#pragma once

#include "ControlBar.h"

class QEvent;

class CMainToolBar : public CToolBar {
public:
    // The toolbar in its frame with the bar style dwStyle; CBRS_GRIPPER makes
    // it movable and floatable.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID = AFX_IDW_TOOLBAR);
    DWORD GetBarStyle() const { return m_dwBarStyle; }

    // The system menu of the floating window has been taken away.
    BOOL IsSysMenuRemoved() const { return m_bSysMenuRemoved; }
    BOOL IsFloating() const;

    // After a position change: a floating bar loses its system menu once, a
    // docked one is ready to lose it again.
    void OnWindowPosChanged();

private:
    BOOL m_bSysMenuRemoved = FALSE;
    DWORD m_dwBarStyle = 0;
};
