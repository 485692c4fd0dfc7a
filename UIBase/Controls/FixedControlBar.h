// A control bar of a fixed size that its subclass gives (CalcFixedLayout):
// a dock widget the user cannot resize, whose client area has the button-face
// background and the arrow cursor. It has no buttons, so its command-UI
// update does nothing.
#pragma once

#include <QSize>
#include <QString>

#include "ControlBar.h"

class QDockWidget;

class CFixedControlBar : public CControlBar {
public:
    static constexpr const char* kRuntimeClassName = "CFixedControlBar";

    // The extra argument is ignored.
    BOOL Create(const QString& windowName, CWnd* pParentWnd, int width, int height, UINT extra, UINT nID,
                DWORD dwStyle);
    // Keeps dwStyle AND CBRS_ALL as the bar style; the window gets the rest
    // of the style (WS_VISIBLE shows it), the name as its title and the
    // size (0, 0, width, height) until the subclass says otherwise.
    BOOL Create(const QString& windowName, CWnd* pParentWnd, int width, int height, UINT nID, DWORD dwStyle);

    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }
    DWORD GetStyle() const { return m_dwStyle; }

    // The bar's size; by default the size it was created with.
    virtual QSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Gives the client area the size CalcFixedLayout reports.
    void RecalcFixedLayout();

    QDockWidget* GetDockWidget() const;
    // Where the bar's own windows go.
    QWidget* GetClientWidget() const;

    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}

private:
    DWORD m_dwBarStyle = 0;
    DWORD m_dwStyle = 0;
    QSize m_createSize;
};
