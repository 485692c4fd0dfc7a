/*
 * Offers the list-control interface over a ListViewWidget, which holds the real state: items,
 * column formats, colours, image lists and scroll position. Calls check that a widget is attached
 * and the index is in range, change that state, then ask the widget for a new layout or repaint.
 * Without a widget they return a neutral value such as 0, -1 or FALSE. News travels the other way
 * through SendListNotify, to this control's own handler or else to the parent. Such a handler may
 * change the list or end it, so references and W() must be checked afresh after a notification.
 */
#include "ListCtrl.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>
#include <cmath>

#include "DC.h"
#include "ImageList.h"
#include "ListViewWidget.h"
#include "WindowStyles.h"

CListCtrl::~CListCtrl() {
    // The widget may outlive this object, so its back pointer is cleared to keep it from calling a
    // dead owner.
    if (ListViewWidget* w = W()) w->owner = nullptr;
}

ListViewWidget* CListCtrl::W() const {
    // The unchecked cast holds because both ways of attaching here, Create and SubclassDlgItem,
    // supply a ListViewWidget.
    return static_cast<ListViewWidget*>(GetWidget());
}

ListViewWidget* CListCtrl::GetListWidget() const {
    return W();
}

void CListCtrl::WidgetGone() {
    Detach();
}

// Also false when there is no widget, so callers may use W() and index `items` without a further
// test once this has passed.
bool CListCtrl::Valid(int index) const {
    return W() && index >= 0 && index < static_cast<int>(W()->items.size());
}

// Links both directions and records id and parent. It runs before PreSubclassWindow, so that hook
// already finds a usable control.
void CListCtrl::Bind(ListViewWidget* widget, UINT nID, CWnd* parent) {
    m_nID = nID;
    m_pParent = parent;
    widget->owner = this;
    widget->setProperty("pvControlId", nID);
}

BOOL CListCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT nID) {
    if (GetWidget()) return FALSE;
    QWidget* host = parent ? parent->GetWidget() : nullptr;
    auto* widget = new ListViewWidget(style, host);
    widget->setGeometry(rect.ToQRect());
    Attach(widget, true);
    Bind(widget, nID, parent);
    PreSubclassWindow();
    if (style & WS_VISIBLE) widget->show();
    return TRUE;
}

BOOL CListCtrl::SubclassDlgItem(UINT nID, CWnd* parent) {
    if (GetWidget() || !parent) return FALSE;
    // The cast gives null for a control of another kind, and a widget that already has an owner is
    // refused, so two controls never share one.
    auto* widget = dynamic_cast<ListViewWidget*>(parent->GetDlgItemWidget(static_cast<int>(nID)));
    if (!widget || widget->owner) return FALSE;
    Attach(widget, false);
    Bind(widget, nID, parent);
    PreSubclassWindow();
    return TRUE;
}

void CListCtrl::PreSubclassWindow() {}

DWORD CListCtrl::GetStyle() const {
    return W() ? W()->style : 0;
}

BOOL CListCtrl::ModifyStyle(DWORD remove, DWORD add) {
    if (!W()) return FALSE;
    // Removal comes first, so a bit in both arguments ends up set: style 6, remove 3, add 1 gives
    // 5.
    W()->style = (W()->style & ~remove) | add;
    W()->ApplyStyle();
    return TRUE;
}

DWORD CListCtrl::GetExtendedStyle() const {
    return W() ? W()->exStyle : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    if (!W()) return 0;
    const DWORD old = W()->exStyle;
    // Replaces the whole value. To change one bit, callers combine it with GetExtendedStyle
    // themselves.
    W()->exStyle = exStyle;
    W()->ApplyStyle();
    return old;
}

// Keeps three parallel records in step: the header model, `columnFormats` and each item's
// `subItems`. Column 0 is the item's own text, so the text of column c sits at `subItems[c - 1]`.
// Inserting column 2 into a row holding a, b, c puts an empty string at position 1. Rows too short
// to reach the column are left short. A position past the end appends.
int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
    ListViewWidget* w = W();
    if (!w || column < 0) return -1;
    QStandardItemModel* model = w->HeaderModel();
    column = std::min(column, model->columnCount());
    model->insertColumn(column);
    auto* item = new QStandardItem(heading);
    const int justify = format & LVCFMT_JUSTIFYMASK;
    item->setTextAlignment((justify == LVCFMT_RIGHT ? Qt::AlignRight : justify == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
                           Qt::AlignVCenter);
    model->setHorizontalHeaderItem(column, item);
    w->columnFormats.insert(w->columnFormats.begin() + column, format);
    // A negative width leaves the header's default size.
    if (width >= 0) w->Header()->resizeSection(column, width);
    // Sub-items follow their column.
    if (column > 0)
        for (ListItemData& data : w->items)
            if (column - 1 <= data.subItems.size()) data.subItems.insert(column - 1, QString());
    w->Relayout();
    return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
    ListViewWidget* w = W();
    if (!w || column < 0 || column >= w->HeaderModel()->columnCount()) return FALSE;
    w->HeaderModel()->removeColumn(column);
    w->columnFormats.erase(w->columnFormats.begin() + column);
    // The same shift by one as in InsertColumn: deleting column 2 removes `subItems[1]`, and rows
    // that never had that entry are skipped.
    if (column > 0)
        for (ListItemData& data : w->items)
            if (column - 1 < data.subItems.size()) data.subItems.removeAt(column - 1);
    w->Relayout();
    return TRUE;
}

int CListCtrl::GetColumnFormat(int column) const {
    if (!W() || column < 0 || column >= static_cast<int>(W()->columnFormats.size())) return LVCFMT_LEFT;
    return W()->columnFormats[static_cast<size_t>(column)];
}

int CListCtrl::GetColumnWidth(int column) const {
    if (!W() || column < 0 || column >= W()->Header()->count()) return 0;
    return W()->Header()->sectionSize(column);
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    if (!W() || column < 0 || column >= W()->Header()->count() || width < 0) return FALSE;
    W()->Header()->resizeSection(column, width);
    return TRUE;
}

QHeaderView* CListCtrl::GetHeaderCtrl() const {
    return W() ? W()->Header() : nullptr;
}

int CListCtrl::GetItemCount() const {
    return W() ? static_cast<int>(W()->items.size()) : 0;
}

int CListCtrl::InsertItem(const LVITEM& item) {
    ListViewWidget* w = W();
    // Only whole rows can be inserted; a sub-item's text is set afterwards with SetItem or
    // SetItemText.
    if (!w || item.iItem < 0 || item.iSubItem != 0) return -1;
    const int index = std::min(item.iItem, GetItemCount());
    ListItemData data;
    if (item.mask & LVIF_TEXT) {
        data.text = item.pszText;
        data.textCallback = item.textIsNull;  // a null text asks the owner
    }
    if (item.mask & LVIF_IMAGE) data.image = item.iImage;
    if (item.mask & LVIF_PARAM) data.data = item.lParam;
    // Only selection and focus bits that the mask also names are kept. They are stored directly,
    // without ChangeState.
    if (item.mask & LVIF_STATE) data.state = item.state & item.stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
    w->items.insert(w->items.begin() + index, data);
    // The mark stays on the same row: with the mark at 3, an insertion at 2 moves it to 4. An
    // unset mark, -1, is below any index and stays put.
    if (w->selectionMark >= index) ++w->selectionMark;
    w->Relayout();
    return index;
}

int CListCtrl::InsertItem(int index, const QString& text, int image) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = text;
    item.iImage = image;
    return InsertItem(item);
}

BOOL CListCtrl::DeleteItem(int index) {
    if (!Valid(index)) return FALSE;
    ListViewWidget* w = W();
    // The editor was opened for a row by index, so it is closed before the rows shift.
    if (w->LabelEditor()) w->EndLabelEdit(true);
    w->items.erase(w->items.begin() + index);
    // Deleting the marked row clears the mark; deleting an earlier one pulls it down, so mark 5
    // becomes 4 when row 3 goes.
    if (w->selectionMark == index) w->selectionMark = -1;
    else if (w->selectionMark > index) --w->selectionMark;
    w->Relayout();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    ListViewWidget* w = W();
    if (!w) return FALSE;
    if (w->LabelEditor()) w->EndLabelEdit(true);
    w->items.clear();
    w->selectionMark = -1;
    w->verticalScrollBar()->setValue(0);
    w->horizontalScrollBar()->setValue(0);
    w->Relayout();
    return TRUE;
}

// `iItem`, `iSubItem`, `mask` and `stateMask` are inputs, and only the fields named in `mask` are
// written. The sub-item affects the text alone; image, data and state belong to the row. A zero
// `stateMask` gives a zero state.
BOOL CListCtrl::GetItem(LVITEM* item) const {
    if (!item || !Valid(item->iItem)) return FALSE;
    const ListItemData& data = W()->items[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) item->pszText = GetItemText(item->iItem, item->iSubItem);
    if (item->mask & LVIF_IMAGE) item->iImage = data.image;
    if (item->mask & LVIF_PARAM) item->lParam = data.data;
    if (item->mask & LVIF_STATE) item->state = data.state & item->stateMask;
    return TRUE;
}

// Expects an index already checked by the caller. The new text is stored before the notification,
// so a handler that reads the item sees it, and setting the same text again notifies nobody.
void CListCtrl::SetLabel(int index, const QString& text, bool callback) {
    ListItemData& data = W()->items[static_cast<size_t>(index)];
    const bool changed = data.text != text || data.textCallback != callback;
    data.text = text;
    data.textCallback = callback;
    if (!changed) return;
    // As the list view does, a changed label is an item change: the owner
    // hears of a renamed selection.
    NMLISTVIEW nm;
    nm.hdr = W()->MakeHeader(LVN_ITEMCHANGED);
    nm.iItem = index;
    // Equal old and new states tell the owner that only the text differs.
    nm.uNewState = nm.uOldState = data.state;
    nm.uChanged = LVIF_TEXT;
    nm.lParam = data.data;
    // Has to stay last: the handler may delete the item, which would leave `data` dangling.
    W()->Notify(&nm.hdr);
}

BOOL CListCtrl::SetItem(const LVITEM& item) {
    if (!Valid(item.iItem)) return FALSE;
    // Sub-item text goes first because it is the part that can fail, for a column that doesn't
    // exist; the row's other fields are then still unchanged.
    if ((item.mask & LVIF_TEXT) && item.iSubItem != 0 && !SetItemText(item.iItem, item.iSubItem, item.pszText))
        return FALSE;
    ListItemData& data = W()->items[static_cast<size_t>(item.iItem)];
    if (item.mask & LVIF_IMAGE) data.image = item.iImage;
    if (item.mask & LVIF_PARAM) data.data = item.lParam;
    // Last: the owner hears of these changes and may change the list.
    if (item.mask & LVIF_STATE) W()->ChangeState(item.iItem, item.state, item.stateMask);
    // The index is checked again, since the owner may have removed the row while hearing of the
    // state change. `data` must not be used from here on.
    if ((item.mask & LVIF_TEXT) && item.iSubItem == 0 && Valid(item.iItem))
        SetLabel(item.iItem, item.pszText, item.textIsNull);
    // A handler may have ended the window, hence the fresh test.
    if (W()) W()->Relayout();
    return TRUE;
}

QString CListCtrl::GetItemText(int index, int column) const {
    return Valid(index) ? W()->ItemText(index, column) : QString();
}

BOOL CListCtrl::SetItemText(int index, int column, const QString& text) {
    if (!Valid(index) || column < 0) return FALSE;
    if (column == 0) {
        // Giving the label a text also ends its callback mode.
        SetLabel(index, text, false);
    } else {
        if (column >= std::max<int>(W()->Header()->count(), 1)) return FALSE;
        ListItemData& data = W()->items[static_cast<size_t>(index)];
        while (data.subItems.size() < column) data.subItems.append(QString());
        // The row has just been padded with empty strings up to this column: writing column 3 in a
        // row with one sub-item adds two, then fills `subItems[2]`.
        data.subItems[column - 1] = text;
    }
    if (W()) W()->Relayout();
    return TRUE;
}

LPARAM CListCtrl::GetItemData(int index) const {
    return Valid(index) ? W()->items[static_cast<size_t>(index)].data : 0;
}

BOOL CListCtrl::SetItemData(int index, LPARAM data) {
    if (!Valid(index)) return FALSE;
    W()->items[static_cast<size_t>(index)].data = data;
    return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
    return Valid(index) ? W()->items[static_cast<size_t>(index)].state & mask : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    if (index != -1 && !Valid(index)) return FALSE;
    // Index -1 is passed on to ChangeState and skips the Valid test above, so the widget needs its
    // own check.
    if (!W()) return FALSE;
    W()->ChangeState(index, state, mask);
    return TRUE;
}

// The search starts after `start`, so -1 begins at row 0 and feeding each result back in walks
// through all matches. With both flags a row must be selected and focused; with neither, `wanted`
// is 0 and the next row matches. The LVNI flags are compared with the state bits directly, so they
// must keep the same values as their LVIS counterparts.
int CListCtrl::GetNextItem(int start, UINT flags) const {
    const int n = GetItemCount();
    const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int i = std::max(start + 1, 0); i < n; ++i) {
        const UINT state = W()->items[static_cast<size_t>(i)].state;
        if ((state & wanted) == wanted) return i;
    }
    return -1;
}

// Counts by walking the rows at each call, so it is better kept out of inner loops.
UINT CListCtrl::GetSelectedCount() const {
    UINT count = 0;
    for (int i = 0; i < GetItemCount(); ++i) count += GetItemState(i, LVIS_SELECTED) ? 1 : 0;
    return count;
}

int CListCtrl::GetSelectionMark() const {
    return W() ? W()->selectionMark : -1;
}

int CListCtrl::SetSelectionMark(int index) {
    if (!W()) return -1;
    const int old = W()->selectionMark;
    // An index out of range clears the mark and is not an error.
    W()->selectionMark = Valid(index) ? index : -1;
    return old;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
    ListViewWidget* w = W();
    if (!w) return nullptr;
    // A reference to the chosen slot, so the assignment below changes the widget. Any value other
    // than LVSIL_SMALL picks the normal list. Only the pointer is stored, so the image list must
    // live as long as it is set here.
    CImageList*& slot = which == LVSIL_SMALL ? w->smallImages : w->normalImages;
    CImageList* old = slot;
    slot = list;
    w->Relayout();
    return old;
}

CImageList* CListCtrl::GetImageList(int which) const {
    if (!W()) return nullptr;
    return which == LVSIL_SMALL ? W()->smallImages : W()->normalImages;
}

QSize CListCtrl::SetIconSpacing(int cx, int cy) {
    ListViewWidget* w = W();
    if (!w) return {};
    const QSize old = w->EffectiveSpacing();
    // A negative value in either direction stores an invalid size, meaning that no explicit
    // spacing is set.
    w->iconSpacing = cx < 0 || cy < 0 ? QSize() : QSize(cx, cy);
    w->Relayout();
    return old;
}

QSize CListCtrl::GetIconSpacing() const {
    return W() ? W()->EffectiveSpacing() : QSize();
}

BOOL CListCtrl::Arrange(UINT) {
    ListViewWidget* w = W();
    if (!w || (w->View() != LVS_ICON && w->View() != LVS_SMALLICON)) return FALSE;
    w->Relayout(true);
    return TRUE;
}

void CListCtrl::SetRedraw(BOOL redraw) {
    if (ListViewWidget* w = W()) w->HoldLayout(!redraw);
}

BOOL CListCtrl::GetItemRect(int index, CRect* rect, int code) const {
    if (!Valid(index) || !rect) return FALSE;
    const ListViewWidget::Geometry g = W()->ItemGeometry(index);
    switch (code) {
        case LVIR_BOUNDS: *rect = g.bounds; return TRUE;
        case LVIR_ICON: *rect = g.icon; return TRUE;
        case LVIR_LABEL: *rect = g.label; return TRUE;
        // `rect` is left as it was for an unknown code.
        default: return FALSE;
    }
}

BOOL CListCtrl::GetSubItemRect(int index, int column, int code, CRect* rect) const {
    if (!Valid(index) || !rect || column < 0) return FALSE;
    // Column 0 and the views without columns use the item's own rectangles. `code` matters only
    // there; for other report columns the cell rectangle is returned whatever the code.
    if (column == 0 || W()->View() != LVS_REPORT) return GetItemRect(index, rect, code);
    if (column >= W()->Header()->count()) return FALSE;
    *rect = W()->SubItemRect(index, column);
    return TRUE;
}

BOOL CListCtrl::GetItemPosition(int index, QPoint* point) const {
    if (!Valid(index) || !point) return FALSE;
    *point = W()->ViewPosition(index);
    return TRUE;
}

BOOL CListCtrl::SetItemPosition(int index, QPoint point) {
    ListViewWidget* w = W();
    if (!Valid(index) || (w->View() != LVS_ICON && w->View() != LVS_SMALLICON)) return FALSE;
    w->items[static_cast<size_t>(index)].position = point;
    // Marks the position as given explicitly, before the layout below reads the item.
    w->items[static_cast<size_t>(index)].placed = true;
    w->Relayout();
    return TRUE;
}

BOOL CListCtrl::GetOrigin(QPoint* origin) const {
    if (!W() || !origin) return FALSE;
    *origin = W()->Origin();
    return TRUE;
}

int CListCtrl::HitTest(QPoint point, UINT* flags) const {
    return W() ? W()->HitTest(point, flags, nullptr) : -1;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
    if (!W() || !info) return -1;
    info->iItem = W()->HitTest(info->pt, &info->flags, &info->iSubItem);
    return info->iItem;
}

int CListCtrl::FindItem(const LVFINDINFO& find, int start) const {
    // Search by position is the only kind handled; other requests find nothing.
    if (!(find.flags & LVFI_NEARESTXY) || !W()) return -1;
    // The nearest item in the direction given, measured to its rectangle (an
    // item under the point is nearest); the first of equals.
    int best = -1;
    double bestDistance = 0;
    for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i) {
        const CRect b = W()->ItemGeometry(i).bounds;
        // Zero when the point lies within the item's width, otherwise the gap to its nearest
        // pixel. `right` is exclusive: for an item from 100 to 150, x 90 gives 10, x 149 gives 0
        // and x 160 gives 11.
        const int dx = std::max({b.left - find.pt.x(), 0, find.pt.x() - (b.right - 1)});
        const int dy = std::max({b.top - find.pt.y(), 0, find.pt.y() - (b.bottom - 1)});
        // An item qualifies as soon as part of it reaches past the point in that direction, so one
        // lying under the point counts too. A direction other than right, left or down is taken as
        // up.
        const bool ahead = find.vkDirection == VK_RIGHT ? b.right > find.pt.x()
                           : find.vkDirection == VK_LEFT ? b.left < find.pt.x()
                           : find.vkDirection == VK_DOWN ? b.bottom > find.pt.y()
                                                         : b.top < find.pt.y();
        if (!ahead) continue;
        const double distance = std::hypot(dx, dy);
        // The strict comparison keeps the lowest index on a tie. Gaps of 3 and 4 give a distance
        // of 5.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) {
    return W() ? W()->EnsureVisible(index, partialOK) : FALSE;
}

BOOL CListCtrl::Scroll(QSize by) {
    if (!W()) return FALSE;
    // The amounts are added to the current values; QScrollBar holds the result within its range.
    W()->horizontalScrollBar()->setValue(W()->horizontalScrollBar()->value() + by.width());
    W()->verticalScrollBar()->setValue(W()->verticalScrollBar()->value() + by.height());
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int first, int last) {
    if (!W()) return FALSE;
    // `last` is included, and both ends are cut to the rows that exist. The update only queues a
    // repaint, so nothing is drawn before this returns.
    for (int i = std::max(first, 0); i <= last && i < GetItemCount(); ++i)
        W()->viewport()->update(W()->ItemGeometry(i).bounds.ToQRect());
    return TRUE;
}

QRect CListCtrl::GetClientRect() const {
    return W() ? QRect(QPoint(0, 0), W()->viewport()->size()) : QRect();
}

COLORREF CListCtrl::GetBkColor() const {
    return W() ? W()->bkColour : 0;
}

BOOL CListCtrl::SetBkColor(COLORREF colour) {
    if (!W()) return FALSE;
    W()->bkColour = colour;
    // A colour doesn't affect any position, so a repaint is enough and no layout is done.
    W()->viewport()->update();
    return TRUE;
}

COLORREF CListCtrl::GetTextColor() const {
    return W() ? W()->textColour : 0;
}

BOOL CListCtrl::SetTextColor(COLORREF colour) {
    if (!W()) return FALSE;
    W()->textColour = colour;
    W()->viewport()->update();
    return TRUE;
}

// The callback receives the two items' data values and not their indexes, and must order them
// consistently, as std::stable_sort requires. Rows it calls equal keep their order. Selection and
// focus are stored in the items and so move with them; the mark is an index and has to be found
// again.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM data) {
    ListViewWidget* w = W();
    if (!w || !compare) return FALSE;
    if (w->LabelEditor()) w->EndLabelEdit(true);
    // Read before the sort, when the index still fits. With data 30, 10, 20 and the mark on row 0,
    // an ascending sort puts 30 last and the mark becomes 2.
    const LPARAM markData = Valid(w->selectionMark) ? w->items[static_cast<size_t>(w->selectionMark)].data : 0;
    const bool hadMark = Valid(w->selectionMark);
    std::stable_sort(w->items.begin(), w->items.end(), [compare, data](const ListItemData& a, const ListItemData& b) {
        return compare(a.data, b.data, data) < 0;
    });
    if (hadMark) {
        for (size_t i = 0; i < w->items.size(); ++i)
            if (w->items[i].data == markData) w->selectionMark = static_cast<int>(i);
    }
    w->Relayout(true);
    return TRUE;
}

QWidget* CListCtrl::EditLabel(int index) {
    if (!Valid(index)) return nullptr;
    W()->setFocus();
    return W()->BeginLabelEdit(index);
}

LRESULT CListCtrl::SendListNotify(NMHDR* header) {
    // The control's own handler first; one that exists takes it.
    LRESULT result = 0;
    if (const AfxMsgMapEntry* e = FindEntry(AfxMsgMapEntry::Notify, AfxMsgMapEntry::Notify, header->code, kReflectedNotifyId)) {
        AfxDispatch d;
        d.id = m_nID;
        d.notify = header;
        d.result = &result;
        e->call(this, d);
        return result;
    }
    // The parent given at binding is preferred; otherwise the owning window is searched for from
    // the widget's parent. With neither, the answer is 0.
    CWnd* parent = m_pParent ? m_pParent : (W() ? CWnd::FindOwningWindow(W()->parentWidget()) : nullptr);
    if (!parent) return 0;
    // The header goes by address, so it must stay alive until the call returns; its sender keeps
    // it.
    return parent->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(header));
}

void CListCtrl::OnPaint() {
    // `m_paintDC` is set only while PaintFromWindow runs, so a call at another time draws nothing.
    if (W() && m_paintDC) W()->PaintItems(*m_paintDC, m_paintArea);
}

// OnPaint takes no arguments, so the context and area are passed through members. The pointer is
// cleared afterwards because the context belongs to the caller and may be gone after this paint.
void CListCtrl::PaintFromWindow(CDC* dc, const QRect& area) {
    m_paintDC = dc;
    m_paintArea = area;
    OnPaint();
    m_paintDC = nullptr;
}

void CListCtrl::EnableToolTips(BOOL enable) {
    m_toolTips = enable;
    if (!enable && W()) W()->HideTip();
}

INT_PTR CListCtrl::OnToolHitTest(QPoint, TOOLINFO*) const {
    // -1 means no tool at this point, which makes RelayToolTip hide the tip.
    return -1;
}

BOOL CListCtrl::OnToolTipText(UINT, NMHDR*, LRESULT*) {
    // FALSE means no text was supplied; RelayToolTip then treats it as empty and hides the tip.
    return FALSE;
}

void CListCtrl::SetMaxTipWidth(int width) {
    if (!W()) return;
    QLabel* tip = W()->TipWindow();
    tip->setWordWrap(width > 0);
    // Zero or a negative width turns wrapping off and lifts the limit to Qt's largest widget size.
    tip->setMaximumWidth(width > 0 ? width : QWIDGETSIZE_MAX);
}

QLabel* CListCtrl::GetToolTipWindow() const {
    return W() ? W()->TipWindow() : nullptr;
}

// Decides whether a tip appears, changes or goes for one pointer position. OnToolHitTest names the
// tool under the point, the text comes from its answer or from OnToolTipText, and the widget's
// label shows it.
void CListCtrl::RelayToolTip(QPoint client, QPoint global, bool fromHelpEvent) {
    ListViewWidget* w = W();
    if (!w || !m_toolTips) return;
    TOOLINFO info;
    const INT_PTR id = OnToolHitTest(client, &info);
    if (id == -1) {
        w->HideTip();
        return;
    }
    QLabel* tip = w->TipWindow();
    // Still on the same tool: the tip stays where it is and does not follow the pointer or fetch
    // its text again.
    if (static_cast<UINT_PTR>(id) == w->shownToolId && tip->isVisible()) return;
    // A first tip appears only on a help event. Once one is showing, plain moves may switch it to
    // another tool.
    if (!fromHelpEvent && !tip->isVisible()) return;
    QString text = info.text;
    // The text is asked for only now, when a tip is really about to be shown. `request` is local,
    // so its text is copied out before the block ends.
    if (info.textCallback) {
        NMTTDISPINFO request;
        request.hdr.hwndFrom = GetSafeHwnd();
        request.hdr.idFrom = static_cast<UINT_PTR>(id);
        request.hdr.code = TTN_NEEDTEXTW;
        LRESULT result = 0;
        text = OnToolTipText(static_cast<UINT>(id), &request.hdr, &result) ? request.text : QString();
    }
    if (text.isEmpty()) {
        w->HideTip();
        return;
    }
    tip->setText(text);
    // Sized after the text is set, as the label would otherwise keep the previous tip's size.
    tip->adjustSize();
    // Placed slightly right of and below the point, so that the pointer doesn't cover the text.
    tip->move(global + QPoint(2, 18));
    tip->show();
    // Recorded only once the tip is up, for the same-tool test on the next call.
    w->shownToolId = static_cast<UINT_PTR>(id);
}
