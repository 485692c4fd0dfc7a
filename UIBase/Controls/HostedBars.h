// A toolbar and a status bar that work inside a dialog: on WM_IDLEUPDATECMDUI
// they bring their buttons and panes up to date against their parent's
// update handlers, which MFC does on its own only for bars of a frame.
#pragma once

#include "ControlBar.h"
#include "StatusBar.h"

// Runs the bar's command-UI update with its parent as the target, only
// while the bar is visible and has a parent. wParam: disable items that
// have no handler. Answers 0.
LRESULT HostedBarIdleUpdate(CControlBar& bar, WPARAM wParam);

class CHostedToolBar : public CToolBar {
public:
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CHostedStatusBar : public CStatusBar {
public:
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
