// The list-view control's styles, states, notification codes and records,
// with their Windows values, and the rectangle and colour types its drawing
// speaks (right and bottom edges exclusive, colours 0x00BBGGRR).
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include "AfxTypes.h"
#include "ColorRef.h"

// Red sits in the lowest byte, so 0x000000FF gives pure red. The top byte is dropped: CLR_NONE
// would come out white and CLR_DEFAULT black, so test for those two before converting.
inline QColor ColorOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF ColorRefOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
// The non-zero top byte keeps these two markers apart from real colours, which fill just the lower
// 24 bits.
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Right and bottom lie one past the last pixel, so width is a plain difference and neighbouring
// rectangles can share an edge value without overlapping.
struct CRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // QRect::right() is left + width - 1, so the edges are computed from the size instead:
    // QRect(0, 0, 10, 10) gives right = 10 and bottom = 10.
    explicit CRect(const QRect& q) : left(q.left()), top(q.top()), right(q.left() + q.width()), bottom(q.top() + q.height()) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // An inverted rectangle counts as empty too, not just one of zero size.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool PtInRect(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // The inverse of the QRect constructor; a round trip gives back the same edges.
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    QPoint TopLeft() const { return QPoint(left, top); }
    bool operator==(const CRect&) const = default;
};

// View styles (the type mask) and the other list styles.
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
// The two type bits form a number, not flags: LVS_LIST equals LVS_REPORT | LVS_SMALLICON. Mask the
// style first and compare for equality; testing with & would take a list view for a report.
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;

// Item states.
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;

// Item fields.
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
// As an item's stored image this makes the list ask its owner with LVN_GETDISPINFO whenever it
// needs the image.
inline constexpr int I_IMAGECALLBACK = -1;

// GetNextItem flags.
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;

// GetItemRect codes.
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;

// Column formats.
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
// Like the view type, the alignment is a number under a mask; left is 0 and cannot be tested with
// &.
inline constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// Hit-test results.
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
// Covers both result bits, so a hit on either part is found with flags & LVHT_ONITEM.
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL;

// FindItem.
inline constexpr UINT LVFI_NEARESTXY = 0x0040;
inline constexpr UINT VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;

// Image list sets.
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;

// Notification codes.
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// Codes are small negative numbers held in an unsigned type; -3 is stored as 0xFFFFFFFD. Compare
// with these constants, not with a signed literal.
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
inline constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
inline constexpr UINT LVN_GETDISPINFO = static_cast<UINT>(-177);
inline constexpr UINT LVN_BEGINLABELEDIT = static_cast<UINT>(-175);
inline constexpr UINT LVN_ENDLABELEDIT = static_cast<UINT>(-176);
inline constexpr UINT TTN_NEEDTEXTA = static_cast<UINT>(-520);
inline constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(-530);

// Custom draw stages and answers.
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
// The item bit joined to the stage bit gives 0x00010001. It contains CDDS_PREPAINT, so a handler
// has to compare the whole stage for equality to tell an item from the list.
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr LRESULT CDRF_DODEFAULT = 0x00;
// The answers are bits and may be combined. With this one the list takes the item's text colour
// back from clrText; without it a changed clrText has no effect.
inline constexpr LRESULT CDRF_NEWFONT = 0x02;
// Wins over the other item answers: the item is not drawn and no post-paint notification follows
// for it.
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_FOCUS = 0x0010;

class CDC;
using HDC = CDC*;

// The mask tells which fields carry a value. In a display request the owner writes its answer into
// the same record.
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    QString pszText;
    // A null text: the end of a cancelled edit; given to InsertItem or
    // SetItem with LVIF_TEXT, a text the list asks its owner for.
    bool textIsNull = false;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

// Serves item changes, column clicks and mouse clicks alike. An iItem of -1 means no item: a click
// on empty space, or a column click, where iSubItem is the column.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    // New and old are the item's full states, not just the bits that differ; a handler finds the
    // changed bits by comparing the two.
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    QPoint ptAction;
    LPARAM lParam = 0;
};
using NMITEMACTIVATE = NMLISTVIEW;

// The header stays first, since the notification passes a pointer to it and the receiver casts
// that back to the whole record.
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    // At the list's own stages this is the area being repainted; at an item's stages it is that
    // item's bounds in client coordinates.
    CRect rc;
    UINT_PTR dwItemSpec = 0;
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};

struct LVHITTESTINFO {
    QPoint pt;
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

struct LVFINDINFO {
    UINT flags = 0;
    QPoint pt;
    UINT vkDirection = VK_RIGHT;
};

// A tool of the tool-tip machinery; text callback: ask the owner when shown.
struct TOOLINFO {
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    CRect rect;
    bool textCallback = false;
    QString text;
};

// A tip-text request: the owner fills `text`.
struct NMTTDISPINFO {
    NMHDR hdr;
    QString text;
};

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
