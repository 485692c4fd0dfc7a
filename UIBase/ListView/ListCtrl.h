// The list-view control as the program's window classes use it: items with
// text, sub-items, an image (or an image the owner gives when asked), item
// data and states; icon, small-icon, list and report views; columns under a
// header; image lists; label editing; sorting by a compare function.
//
// Notifications go first to the control's own reflected handlers
// (ON_NOTIFY_REFLECT: a handler there takes the notification), then as
// WM_NOTIFY to the parent window, whose ON_NOTIFY entries get them.
//
// Tool tips: with EnableToolTips the control asks OnToolHitTest where the
// mouse rests; a tool whose text is a callback is asked for it through
// OnToolTipText each time the tool id under the mouse changes.
#pragma once

#include <QPoint>
#include <QString>

#include "ListViewTypes.h"
#include "Wnd.h"

class CDC;
class CImageList;
class ListViewWidget;
class QHeaderView;
class QLabel;

// A control's handler for one of its own notifications, ahead of its parent.
inline constexpr UINT kReflectedNotifyId = 0xFFFFFFFF;
#define ON_NOTIFY_REFLECT(code, fn) AfxEntryNotify<ThisClass>((code), kReflectedNotifyId, &ThisClass::fn),

class CListCtrl : public CWnd {
public:
    CListCtrl() = default;
    ~CListCtrl() override;

    // Makes the control's window as a child of the parent's window.
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT nID);
    // Takes over the list window the parent's dialog template made for `nID`.
    BOOL SubclassDlgItem(UINT nID, CWnd* parent);
    ListViewWidget* GetListWidget() const;

    // Styles.
    DWORD GetStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add);
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD exStyle);

    // Columns.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column);
    int GetColumnFormat(int column) const;
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    QHeaderView* GetHeaderCtrl() const;

    // Items.
    int GetItemCount() const;
    int InsertItem(const LVITEM& item);
    int InsertItem(int index, const QString& text, int image = 0);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM& item);
    QString GetItemText(int index, int column) const;
    BOOL SetItemText(int index, int column, const QString& text);
    LPARAM GetItemData(int index) const;
    BOOL SetItemData(int index, LPARAM data);
    UINT GetItemState(int index, UINT mask) const;
    BOOL SetItemState(int index, UINT state, UINT mask);  // -1: every item
    int GetNextItem(int start, UINT flags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);

    // Images.
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const;

    // Layout and geometry; rectangles in client coordinates, positions in view coordinates.
    QSize SetIconSpacing(int cx, int cy);  // a negative size restores the default; returns the former
    QSize GetIconSpacing() const;
    BOOL Arrange(UINT code = 0);
    BOOL GetItemRect(int index, CRect* rect, int code) const;
    BOOL GetSubItemRect(int index, int column, int code, CRect* rect) const;
    BOOL GetItemPosition(int index, QPoint* point) const;
    BOOL SetItemPosition(int index, QPoint point);
    BOOL GetOrigin(QPoint* origin) const;
    int HitTest(QPoint point, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;
    int FindItem(const LVFINDINFO& find, int start = -1) const;
    BOOL EnsureVisible(int index, BOOL partialOK);
    BOOL Scroll(QSize by);
    BOOL RedrawItems(int first, int last);
    // Off: while many items change, the list neither lays itself out nor
    // paints; on again: one layout and one repaint.
    void SetRedraw(BOOL redraw = TRUE);
    QRect GetClientRect() const;

    // Colours.
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF colour);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF colour);

    BOOL SortItems(PFNLVCOMPARE compare, LPARAM data);
    // The list's own label editor over the item's label, or null.
    QWidget* EditLabel(int index);

    void EnableToolTips(BOOL enable = TRUE);
    // The tool under a client point: its id, or -1 for none.
    virtual INT_PTR OnToolHitTest(QPoint point, TOOLINFO* info) const;
    // A tip-text request (TTN_NEEDTEXTA or TTN_NEEDTEXTW) for the tool id in
    // idFrom; TRUE when handled.
    virtual BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    // The window the tips show in; a width above 0 makes it break lines there.
    void SetMaxTipWidth(int width);
    QLabel* GetToolTipWindow() const;

    // Called by the list window.
    LRESULT SendListNotify(NMHDR* header);
    void PaintFromWindow(CDC* dc, const QRect& area);
    void RelayToolTip(QPoint client, QPoint global, bool fromHelpEvent);
    void WidgetGone();

protected:
    virtual void PreSubclassWindow();
    // WM_PAINT; the default draws the items. PaintDC is the device of the paint in progress.
    virtual void OnPaint();
    CDC* PaintDC() const { return m_paintDC; }
    QRect PaintArea() const { return m_paintArea; }

private:
    void Bind(ListViewWidget* widget, UINT nID, CWnd* parent);
    ListViewWidget* W() const;
    bool Valid(int index) const;
    // An item's label; a change is reported to the owner as an item change.
    void SetLabel(int index, const QString& text, bool callback);

    CDC* m_paintDC = nullptr;
    QRect m_paintArea;
    bool m_toolTips = false;
};
