// A status bar of panes by id, as MFC's: each pane's first text is the
// string of its id, and the update handlers of the ids set the panes' texts
// and states. In a frame it is the frame's status bar; in any other window a
// child along the window's bottom edge, which its owner may move; a window
// narrower than its panes cuts the bar off at its edge.
#pragma once

#include <QString>
#include <vector>

#include "ControlBar.h"

class QLabel;
class QStatusBar;

inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;

class CStatusBar : public CControlBar {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id; ID_SEPARATOR panes start empty and are not updated.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nID) const;
    BOOL SetPaneText(int nIndex, const QString& text);
    QString GetPaneText(int nIndex) const;
    QLabel* GetPane(int nIndex) const;
    QStatusBar* GetStatusBarCtrl() const;

    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;

private:
    // Outside a frame the bar is never narrower than its panes need.
    void KeepPanesApart();

    struct Pane {
        UINT id = 0;
        QLabel* label = nullptr;
    };
    std::vector<Pane> m_panes;
};
