// A tab control: a QTabBar laid over the whole area of its pages, which are
// its child windows placed below the tabs. Made by Create or bound to a
// template's "SysTabControl32" control. A left button press and a size
// change reach the virtual OnLButtonDown and OnSize; the default press
// selects the tab under the point and tells the parent TCN_SELCHANGE.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTabBar>

#include "ControlWnd.h"

inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);

class CTabCtrl : public CControlOf<QTabBar> {
public:
    BOOL Create(DWORD dwStyle, const QRect& rect, CWnd* pParentWnd, UINT nID);

    // The index the tab got, or -1 without a window.
    int InsertItem(int nItem, const QString& text);
    BOOL DeleteItem(int nItem);
    int GetItemCount() const;
    // The selected tab, or -1 with none; SetCurSel answers the one before.
    int GetCurSel() const;
    int SetCurSel(int nItem);
    // The tab with the keyboard focus: the selected one.
    int GetCurFocus() const { return GetCurSel(); }
    BOOL GetItemRect(int nItem, QRect* rect) const;
    QRect GetClientRect() const;
    // The tab under a point of the control, or -1.
    int HitTest(const QPoint& point) const;

    // Makes a page's window a plain child of the control (a dialog is made
    // as a window of its own), free to be sized by the control.
    BOOL AdoptPage(CWnd* page);

    virtual void OnLButtonDown(UINT nFlags, QPoint point);
    virtual void OnSize(UINT nType, int cx, int cy);

protected:
    // Subclasses that override this call it first: it hooks the events.
    void PreSubclassWindow() override;
};
