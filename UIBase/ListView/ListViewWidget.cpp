/*
 * Lays out, paints and operates the list as a scroll area, and reports what happens to the owning
 * control through Notify. Positions are kept or computed in view coordinates; ItemGeometry
 * subtracts the scroll offset, and painting, hit testing and label editing work from its client
 * rectangles. Relayout has to run after changes to items, sizes or style, as it drops the cached
 * cell width, flows the icons and resets the scroll ranges. Mouse and key input goes through
 * ChangeState, which stores the new state before notifying. Owner handlers may remove items during
 * a notification, so code that goes on afterwards checks its index again.
 */
#include "ListViewWidget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>
#include <utility>

#include "DC.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "SysColors.h"

namespace {

constexpr int kIconMargin = 4;   // around the icon inside its rectangle
constexpr int kCellGap = 10;     // between neighbouring icon-view items

// The list's own label editor: Enter keeps the text, Escape drops it, and
// losing the focus keeps it.
class LabelEdit : public QLineEdit {
public:
    LabelEdit(ListViewWidget* list, QWidget* parent) : QLineEdit(parent), list_(list) {}
    // Set by EndLabelEdit before it hides the editor. Hiding takes the focus away, and without
    // this flag the resulting focus-out would end the same edit a second time.
    bool ending = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter and Escape return without the base handler, so the line edit does not act on a key
        // that has just ended it.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            list_->EndLabelEdit(false);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            list_->EndLabelEdit(true);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (!ending) list_->EndLabelEdit(false);
    }

private:
    ListViewWidget* list_;
};

}  // namespace

QWidget* CreateListViewWidget(DWORD style, QWidget* parent) {
    return new ListViewWidget(style, parent);
}

// The header has to exist before ApplyStyle, which shows or hides it and then lays the list out.
// The window colour is the starting background until something else is set.
ListViewWidget::ListViewWidget(DWORD s, QWidget* parent) : QAbstractScrollArea(parent), style(s) {
    bkColour = GetSysColor(COLOR_WINDOW);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive just while a button is down, and a shown tip could not follow
    // the mouse.
    viewport()->setMouseTracking(true);
    headerModel_ = new QStandardItemModel(0, 0, this);
    // The header is a child of the viewport and covers its top strip, which is why report rows
    // start HeaderHeight() further down.
    header_ = new QHeaderView(Qt::Horizontal, viewport());
    header_->setModel(headerModel_);
    header_->setSectionsClickable(true);
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) {
        NMLISTVIEW nm;
        nm.hdr = MakeHeader(LVN_COLUMNCLICK);
        nm.iItem = -1;
        // The logical section number: after the user drags columns about, a click still reports
        // the column's own index, not its place on screen.
        nm.iSubItem = logical;
        Notify(&nm.hdr);
    });
    // A new column width changes the content width, so the scroll ranges are computed again.
    // Moving a section below keeps the total width and needs just a repaint.
    connect(header_, &QHeaderView::sectionResized, this, [this] { Relayout(); });
    connect(header_, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
    ApplyStyle();
}

ListViewWidget::~ListViewWidget() {
    if (owner) owner->WidgetGone();
}

// Call after a change of style or exStyle. The header's visibility is settled before Relayout
// because row positions and scroll ranges depend on its height.
void ListViewWidget::ApplyStyle() {
    const bool report = View() == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER);
    header_->setHidden(!report);
    header_->setSectionsMovable(exStyle & LVS_EX_HEADERDRAGDROP);
    Relayout();
}

// Without a created image list the sizes fall back to 16 by 16 and 32 by 32, so layout works
// before images are attached.
QSize ListViewWidget::IconSize(bool small) const {
    const CImageList* list = small ? smallImages : normalImages;
    if (list && list->IsCreated()) return list->GetImageSize();
    return small ? QSize(16, 16) : QSize(32, 32);
}

QSize ListViewWidget::EffectiveSpacing() const {
    // Custom spacing counts when both its sides are positive; otherwise the default is derived
    // from the icon and the font.
    if (!iconSpacing.isEmpty()) return iconSpacing;
    const QSize icon = IconSize(false);
    // With 32-pixel icons and a 15-pixel line, the width is max(75, 32 + 20 + 8) = 75 and the
    // height 32 + 8 + 30 + 10 = 80. A 64-pixel icon widens the cell to 92.
    return QSize(std::max(75, icon.width() + 2 * kCellGap + 2 * kIconMargin),
                 icon.height() + 2 * kIconMargin + 2 * fontMetrics().height() + kCellGap);
}

int ListViewWidget::RowHeight() const {
    // A 16-pixel icon beside a 15-pixel font gives rows of 20. The added 4 keeps the result above
    // zero, which the divisions by RowHeight() rely on.
    const int icon = smallImages && smallImages->IsCreated() ? smallImages->GetImageSize().height() : 0;
    return std::max(icon, fontMetrics().height()) + 4;
}

int ListViewWidget::HeaderHeight() const {
    // isHidden() reflects the explicit hide, not whether the window is on screen, so the height is
    // already right before the list is first shown.
    return header_->isHidden() ? 0 : header_->sizeHint().height();
}

// The scroll offset: subtract it from view coordinates to get client ones, add it to go back.
QPoint ListViewWidget::Origin() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int ListViewWidget::ColumnsPerRow() const {
    const int cell = View() == LVS_ICON ? EffectiveSpacing().width() : SmallCellWidth();
    // The inner max avoids a division by zero, the outer one keeps at least one column when the
    // viewport is narrower than a cell.
    return std::max(1, viewport()->width() / std::max(1, cell));
}

int ListViewWidget::RowsPerColumn() const {
    return std::max(1, viewport()->height() / RowHeight());
}

// Small icons and the list view share one cell: icon, gap, the widest text.
int ListViewWidget::SmallCellWidth() const {
    // Holds until Relayout sets it to -1, so the loop over the items runs once per layout and not
    // for each item drawn.
    if (smallCellWidth_ >= 0) return smallCellWidth_;
    int text = 0;
    for (const ListItemData& item : items) {
        // Each item remembers the text it was measured with, so a new layout measures just changed
        // texts. A zero width with non-empty text counts as not yet measured.
        if (item.measuredText != item.text || (item.measuredWidth == 0 && !item.text.isEmpty())) {
            item.measuredText = item.text;
            item.measuredWidth = fontMetrics().horizontalAdvance(item.text);
        }
        text = std::max(text, item.measuredWidth);
    }
    // Text counts for at most 240 pixels, so one very long label cannot stretch the cells: with
    // 16-pixel icons a cell is never wider than 16 + 8 + 240 + 10 = 274.
    smallCellWidth_ = IconSize(true).width() + 8 + std::min(text, 240) + kCellGap;
    return smallCellWidth_;
}

// Answers in view coordinates. The icon views read the position Relayout or a caller stored; list
// and report compute it from the index, so there it cannot go stale.
QPoint ListViewWidget::ViewPosition(int item) const {
    if (item < 0 || item >= static_cast<int>(items.size())) return {};
    switch (View()) {
        case LVS_ICON:
        case LVS_SMALLICON:
            return items[static_cast<size_t>(item)].position;
        case LVS_LIST: {
            const int rows = RowsPerColumn();
            // Items fill a column downwards before the next begins: with 10 rows, item 23 lands in
            // column 2, row 3. The integer division has to come before the multiplication.
            return QPoint(item / rows * SmallCellWidth(), item % rows * RowHeight());
        }
        default:
            return QPoint(0, HeaderHeight() + item * RowHeight());
    }
}

// Turns an item's view position into client rectangles for its icon, label and bounds. An index
// out of range gives a default Geometry.
ListViewWidget::Geometry ListViewWidget::ItemGeometry(int item) const {
    Geometry g;
    if (item < 0 || item >= static_cast<int>(items.size())) return g;
    const QPoint p = ViewPosition(item) - Origin();
    const int line = fontMetrics().height();
    switch (View()) {
        case LVS_ICON: {
            const QSize icon = IconSize(false);
            // The cell less its gap, yet never narrower than the icon with its margins: a 75-pixel
            // cell gives 65, while a tight custom spacing still leaves a 32-pixel icon its 40.
            const int width = std::max(icon.width() + 2 * kIconMargin, EffectiveSpacing().width() - kCellGap);
            g.icon = CRect(p.x(), p.y(), p.x() + width, p.y() + icon.height() + 2 * kIconMargin);
            g.label = CRect(p.x(), g.icon.bottom, p.x() + width, g.icon.bottom + line + 4);
            g.bounds = CRect(p.x(), p.y(), p.x() + width, g.label.bottom);
            break;
        }
        case LVS_SMALLICON:
        case LVS_LIST: {
            const QSize icon = IconSize(true);
            // The gap is left out of the bounds, so a click between two columns of cells hits no
            // item.
            const int width = SmallCellWidth() - kCellGap;
            const int height = RowHeight();
            g.icon = CRect(p.x(), p.y(), p.x() + icon.width() + 4, p.y() + height);
            g.label = CRect(g.icon.right, p.y(), p.x() + width, p.y() + height);
            g.bounds = CRect(p.x(), p.y(), p.x() + width, p.y() + height);
            break;
        }
        default: {
            const int height = RowHeight();
            // At least one pixel wide, so a row without columns does not have empty bounds.
            const int width = std::max(header_->length(), 1);
            g.bounds = CRect(p.x(), p.y(), p.x() + width, p.y() + height);
            // Taken from the header, so the icon and label move along when the user drags column 0
            // elsewhere.
            const CRect first = SubItemRect(item, 0);
            const int icon = smallImages && smallImages->IsCreated() ? smallImages->GetImageSize().width() + 4 : 0;
            g.icon = CRect(first.left, p.y(), first.left + icon, p.y() + height);
            // When the column is narrower than the icon, max keeps the label at zero width and not
            // negative.
            g.label = CRect(g.icon.right, p.y(), std::max(g.icon.right, first.right), p.y() + height);
            break;
        }
    }
    return g;
}

CRect ListViewWidget::SubItemRect(int item, int column) const {
    const int y = ViewPosition(item).y() - Origin().y();
    const int height = RowHeight();
    // An unknown column gives a rectangle of no width that still has the row's top and bottom.
    if (column < 0 || column >= header_->count()) return CRect(0, y, 0, y + height);
    const int x = header_->sectionPosition(column) - Origin().x();
    return CRect(x, y, x + header_->sectionSize(column), y + height);
}

// Walks the items in index order and returns the first hit, so where icons overlap the lower index
// wins. Both outputs are reset first and hold sensible values after a miss.
int ListViewWidget::HitTest(QPoint client, UINT* flags, int* subItem) const {
    if (flags) *flags = LVHT_NOWHERE;
    if (subItem) *subItem = 0;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Geometry g = ItemGeometry(i);
        if (!g.bounds.PtInRect(client)) continue;
        if (View() == LVS_REPORT) {
            // Rows scrolled upwards still have bounds beneath the header; a point in the header
            // strip must not reach them.
            if (client.y() < HeaderHeight()) return -1;
            for (int c = 0; c < header_->count(); ++c) {
                if (SubItemRect(i, c).PtInRect(client) && subItem) *subItem = c;
            }
        }
        const bool onIcon = g.icon.PtInRect(client);
        const bool onLabel = g.label.PtInRect(client);
        // In the report view a point anywhere on the row counts, also over other columns, and is
        // flagged as the label unless it is on the icon.
        if (!onIcon && !onLabel && !(View() == LVS_REPORT)) continue;
        if (flags) *flags = onIcon ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
        return i;
    }
    return -1;
}

QSize ListViewWidget::ContentSize() const {
    const int n = static_cast<int>(items.size());
    switch (View()) {
        case LVS_ICON:
        case LVS_SMALLICON: {
            int right = 0, bottom = 0;
            for (int i = 0; i < n; ++i) {
                const Geometry g = ItemGeometry(i);
                // ItemGeometry has already subtracted the scroll offset; adding it back keeps the
                // content size independent of how far the list is scrolled.
                right = std::max(right, g.bounds.right + Origin().x());
                bottom = std::max(bottom, g.bounds.bottom + Origin().y());
            }
            return QSize(right, bottom);
        }
        case LVS_LIST: {
            const int rows = RowsPerColumn();
            // Rounds up to whole columns: 23 items in 10 rows give (23 + 9) / 10 = 3 columns.
            return QSize((n + rows - 1) / rows * SmallCellWidth(), rows * RowHeight());
        }
        default:
            return QSize(header_->length(), HeaderHeight() + n * RowHeight());
    }
}

void ListViewWidget::UpdateScrollBars() {
    const QSize content = ContentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(View() == LVS_REPORT ? 16 : EffectiveSpacing().width() / 4 + 1);
    // The list view starts new columns to the right and never needs to scroll vertically.
    verticalScrollBar()->setRange(0, View() == LVS_LIST ? 0 : std::max(0, content.height() - view.height()));
    // The header covers part of the viewport, so a page is just what shows below it.
    verticalScrollBar()->setPageStep(std::max(1, view.height() - HeaderHeight()));
    verticalScrollBar()->setSingleStep(View() == LVS_REPORT ? RowHeight() : EffectiveSpacing().height() / 4 + 1);
}

void ListViewWidget::PlaceHeader() {
    header_->setGeometry(0, 0, std::max(viewport()->width(), 1), header_->sizeHint().height());
    // The header does not scroll with the rows by itself; the same offset keeps its sections above
    // their columns.
    header_->setOffset(horizontalScrollBar()->value());
}

// While held, Relayout just notes that it was asked. Letting go runs it once, and not at all when
// nothing asked; the flags are cleared before that call.
void ListViewWidget::HoldLayout(bool hold) {
    layoutHeld_ = hold;
    setUpdatesEnabled(!hold);
    if (hold || !layoutPending_) return;
    layoutPending_ = false;
    Relayout(std::exchange(arrangePending_, false));
}

// With `arrange`, items that were placed by hand are flowed again; without it they stay where they
// are.
void ListViewWidget::Relayout(bool arrange) {
    if (layoutHeld_) {
        layoutPending_ = true;
        // Requests add up: one that asked to arrange is not lost when a plain one follows.
        arrangePending_ = arrangePending_ || arrange;
        return;
    }
    // Must come before the cells are sized, or the small-icon flow would use the width of the
    // former texts.
    smallCellWidth_ = -1;
    if (View() == LVS_ICON || View() == LVS_SMALLICON) {
        const QSize cell = View() == LVS_ICON ? EffectiveSpacing() : QSize(SmallCellWidth(), RowHeight());
        const int perRow = std::max(1, viewport()->width() / std::max(1, cell.width()));
        int slot = 0;
        for (ListItemData& item : items) {
            if (arrange) item.placed = false;
            // A placed item keeps its position and uses up no slot. Items flowed here are not
            // marked as placed, so the next resize flows them again.
            if (item.placed) continue;
            const int gap = View() == LVS_ICON ? kCellGap / 2 : 0;
            // Slot 7 with 3 cells per row of 75 by 80 goes to column 1, row 2: x = 75 + 5 = 80, y
            // = 160 + 2 = 162.
            item.position = QPoint(slot % perRow * cell.width() + gap, slot / perRow * cell.height() + 2);
            ++slot;
        }
    }
    PlaceHeader();
    UpdateScrollBars();
    viewport()->update();
}

// FALSE means a bad index and nothing else; an item already in view gives TRUE without scrolling.
BOOL ListViewWidget::EnsureVisible(int item, bool partialOk) {
    if (item < 0 || item >= static_cast<int>(items.size())) return FALSE;
    const CRect b = ItemGeometry(item).bounds;
    // In the report view the usable area begins below the header, so a row hidden behind it counts
    // as out of view.
    const int top = View() == LVS_REPORT ? HeaderHeight() : 0;
    const int height = viewport()->height(), width = viewport()->width();
    const bool vertical = b.bottom > top && b.top < height;
    const bool horizontal = b.right > 0 && b.left < width;
    const bool whole = b.top >= top && b.bottom <= height && b.left >= 0 && b.right <= width;
    if (whole || (partialOk && vertical && horizontal)) return TRUE;
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // An item taller than the view is aligned by its top: with a height of 200 and an item from
    // 100 to 400, min(200, 100) scrolls by 100 and not 200. The horizontal case works the same
    // way.
    if (b.top < top) v->setValue(v->value() + b.top - top);
    else if (b.bottom > height) v->setValue(v->value() + std::min(b.bottom - height, b.top - top));
    if (b.left < 0) h->setValue(h->value() + b.left);
    else if (b.right > width) h->setValue(h->value() + std::min(b.right - width, b.left));
    return TRUE;
}

NMHDR ListViewWidget::MakeHeader(UINT code) const {
    NMHDR h;
    h.code = code;
    if (owner) {
        h.hwndFrom = owner->GetSafeHwnd();
        h.idFrom = owner->GetDlgCtrlID();
    } else {
        // A list without an owning control takes its id from a property on the widget.
        h.idFrom = property("pvControlId").toUInt();
    }
    return h;
}

// Without an owner the answer is 0, which the callers read as the default: an edit may begin, its
// text is not kept, and no custom drawing is wanted.
LRESULT ListViewWidget::Notify(NMHDR* header) {
    return owner ? owner->SendListNotify(header) : 0;
}

QString ListViewWidget::ItemText(int item, int column) {
    if (item < 0 || item >= static_cast<int>(items.size())) return {};
    const ListItemData& data = items[static_cast<size_t>(item)];
    // Column 0 is the item's own text, so column 1 is subItems[0]. A sub-item never set reads as
    // empty.
    if (column > 0) return column - 1 < data.subItems.size() ? data.subItems[column - 1] : QString();
    if (!data.textCallback) return data.text;
    // A callback text is asked for on each call and not stored. The item's data goes along so the
    // owner can find its record without the index.
    NMLVDISPINFO info;
    info.hdr = MakeHeader(LVN_GETDISPINFO);
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.lParam = data.data;
    Notify(&info.hdr);
    return info.item.pszText;
}

// Works like ItemText: a stored image is returned directly, a callback image is requested each
// time. If the owner leaves the field alone, the result is still -1.
int ListViewWidget::ItemImage(int item) {
    if (item < 0 || item >= static_cast<int>(items.size())) return -1;
    const ListItemData& data = items[static_cast<size_t>(item)];
    if (data.image != I_IMAGECALLBACK) return data.image;
    NMLVDISPINFO info;
    info.hdr = MakeHeader(LVN_GETDISPINFO);
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = item;
    info.item.iImage = I_IMAGECALLBACK;
    info.item.lParam = data.data;
    Notify(&info.hdr);
    return info.item.iImage;
}

// Sets the bits in `mask` to those in `state` and leaves the others; a negative item means all of
// them. Each item that really changes sends its own LVN_ITEMCHANGED.
void ListViewWidget::ChangeState(int item, UINT state, UINT mask) {
    const int n = static_cast<int>(items.size());
    const int first = item < 0 ? 0 : item, last = item < 0 ? n - 1 : item;
    if (item >= n) return;
    // One focused item at most.
    if (state & mask & LVIS_FOCUSED) {
        // Focus is taken from the other items before the new one gets it. The inner calls pass
        // state 0, so they do not come back into this branch, and a mask of 0 makes them do
        // nothing for items without focus.
        for (int i = 0; i < n; ++i)
            if (i < first || i > last) ChangeState(i, 0, items[static_cast<size_t>(i)].state & LVIS_FOCUSED);
    }
    for (int i = first; i <= last; ++i) {
        ListItemData& data = items[static_cast<size_t>(i)];
        const UINT old = data.state;
        // With old = 1 (focused), state = 2 and mask = 3 the result is 2: focus off, selection on.
        // With mask = 2 it would be 3.
        const UINT now = (old & ~mask) | (state & mask);
        if (now == old) continue;
        // Stored before the notification, so a handler that asks for the item's state sees the new
        // one.
        data.state = now;
        viewport()->update();
        NMLISTVIEW nm;
        nm.hdr = MakeHeader(LVN_ITEMCHANGED);
        nm.iItem = i;
        nm.uNewState = now;
        nm.uOldState = old;
        nm.uChanged = LVIF_STATE;
        nm.lParam = data.data;
        Notify(&nm.hdr);
        if (i >= static_cast<int>(items.size())) return;  // the owner removed items
    }
}

int ListViewWidget::FocusedItem() const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].state & LVIS_FOCUSED) return static_cast<int>(i);
    return -1;
}

// Deselects the others first, then selects and focuses the item. With -1 it just clears the
// selection, and the focus stays where it was.
void ListViewWidget::SelectOnly(int item) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (i != item && (items[static_cast<size_t>(i)].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED);
    if (item >= 0) ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Moves the focus as keys and plain clicks do. Shift selects a range from the mark, Ctrl moves the
// focus alone, and otherwise the item becomes the sole selection and the new mark.
void ListViewWidget::MoveFocus(int item, Qt::KeyboardModifiers modifiers) {
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    item = std::clamp(item, 0, n - 1);
    const bool single = style & LVS_SINGLESEL;
    if (!single && (modifiers & Qt::ShiftModifier) && selectionMark >= 0) {
        const int lo = std::min(selectionMark, item), hi = std::max(selectionMark, item);
        // With the mark at 5 and item 2, items 2 to 5 are selected and the rest cleared. The mark
        // stays at 5, so a further Shift move stretches or shrinks the range from the same end.
        for (int i = 0; i < n; ++i) ChangeState(i, i >= lo && i <= hi ? LVIS_SELECTED : 0, LVIS_SELECTED);
        ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (!single && (modifiers & Qt::ControlModifier)) {
        ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(item);
        selectionMark = item;
    }
    EnsureVisible(item, false);
}

// Returns null for a bad index, when the owner refuses, or when the item is gone after asking. The
// editor belongs to the viewport and is closed by EndLabelEdit.
QLineEdit* ListViewWidget::BeginLabelEdit(int item) {
    if (item < 0 || item >= static_cast<int>(items.size())) return nullptr;
    if (labelEditor_) EndLabelEdit(false);
    // Has to happen before the editor exists, since scrolling ends an open edit, and the editor is
    // placed from the item's position after scrolling.
    EnsureVisible(item, false);
    NMLVDISPINFO info;
    info.hdr = MakeHeader(LVN_BEGINLABELEDIT);
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    info.item.iItem = item;
    info.item.pszText = ItemText(item, 0);
    info.item.lParam = items[static_cast<size_t>(item)].data;
    if (Notify(&info.hdr)) return nullptr;  // the owner refused
    // The owner's handler may have removed items while it was being asked.
    if (item >= static_cast<int>(items.size())) return nullptr;
    auto* edit = new LabelEdit(this, viewport());
    labelEditor_ = edit;
    labelItem_ = item;
    const CRect label = ItemGeometry(item).label;
    // At least 40 pixels wide and as tall as a line edit needs, so an empty or small label can
    // still be typed into.
    edit->setGeometry(label.left, label.top, std::max(label.Width(), 40), std::max(label.Height(), edit->sizeHint().height()));
    edit->setText(ItemText(item, 0));
    edit->selectAll();
    edit->show();
    edit->setFocus();
    return edit;
}

// Closes the editor, asks the owner about the new text and stores it if accepted. The edit is
// detached from the list before the owner is asked, so its handler finds no edit in progress.
void ListViewWidget::EndLabelEdit(bool cancelled) {
    auto* edit = static_cast<LabelEdit*>(labelEditor_.data());
    // Does nothing without an open editor, or when called again for one that is already closing.
    if (!edit || edit->ending) return;
    edit->ending = true;
    const int item = labelItem_;
    NMLVDISPINFO info;
    info.hdr = MakeHeader(LVN_ENDLABELEDIT);
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.pszText = cancelled ? QString() : edit->text();
    // The user may enter an empty text on purpose, so a cancelled edit needs this flag to be told
    // from it.
    info.item.textIsNull = cancelled;
    info.item.cchTextMax = static_cast<int>(info.item.pszText.size());
    if (item >= 0 && item < static_cast<int>(items.size())) info.item.lParam = items[static_cast<size_t>(item)].data;
    labelEditor_ = nullptr;
    labelItem_ = -1;
    edit->hide();
    // This is often called from within the editor's own key or focus handler, so deleting it at
    // once would pull the object from under the running call.
    edit->deleteLater();
    if (edit->hasFocus() || !focusWidget()) setFocus();
    const LRESULT keep = Notify(&info.hdr);
    // The text is kept if the owner answers non-zero. The index is tested again because the
    // handler may have removed items.
    if (keep && !cancelled && item >= 0 && item < static_cast<int>(items.size())) {
        // Read from the record after the notification, so a text the owner changed there is the
        // one stored. The item then holds its own text and stops asking for it.
        items[static_cast<size_t>(item)].text = info.item.pszText;
        items[static_cast<size_t>(item)].textCallback = false;
        Relayout();
    }
}

// Made at the first request and used again afterwards. Plain-text format shows angle brackets and
// the like as typed, not as markup.
QLabel* ListViewWidget::TipWindow() {
    if (!tip_) {
        tip_ = new QLabel(this, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
        tip_->setForegroundRole(QPalette::ToolTipText);
        tip_->setBackgroundRole(QPalette::ToolTipBase);
        tip_->setAutoFillBackground(true);
        tip_->setMargin(3);
        tip_->setFrameStyle(QFrame::Box | QFrame::Plain);
        tip_->setTextFormat(Qt::PlainText);
    }
    return tip_;
}

// Also forgets which tool the tip was shown for.
void ListViewWidget::HideTip() {
    if (tip_) tip_->hide();
    shownToolId = 0;
}

void ListViewWidget::DrawItem(CDC& dc, int item, const Geometry& g, COLORREF text) {
    const ListItemData& data = items[static_cast<size_t>(item)];
    // A selected item loses its highlight while the list is without focus, unless the style asks
    // to show it always.
    const bool selected = (data.state & LVIS_SELECTED) && (hasFocus() || (style & LVS_SHOWSELALWAYS));
    const bool small = View() != LVS_ICON;
    CImageList* images = small ? smallImages : normalImages;
    if (images) {
        const QSize size = images->GetImageSize();
        // Centres the image in the icon rectangle: 32 pixels in a width of 65 start (65 - 32) / 2
        // = 16 from the left.
        const QPoint at(g.icon.left + (g.icon.Width() - size.width()) / 2, g.icon.top + (g.icon.Height() - size.height()) / 2);
        images->Draw(&dc, ItemImage(item), at, ILD_NORMAL);
    }
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    CRect label = g.label;
    // Stretches the highlight and focus frame to the row's right end. They still start at the
    // label, so the icon keeps its own background.
    if (View() == LVS_REPORT && (exStyle & LVS_EX_FULLROWSELECT)) label = CRect(g.label.left, g.bounds.top, g.bounds.right, g.bounds.bottom);
    if (selected) dc.FillSolidRect(label, highlight);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    const UINT align = View() == LVS_ICON ? DT_CENTER : DT_LEFT;
    // Uses the original label and not the stretched one, so a long text is cut with an ellipsis at
    // its own column's edge.
    CRect textRect(g.label.left + 2, g.label.top, g.label.right - 2, g.label.bottom);
    dc.DrawText(ItemText(item, 0), textRect, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (View() == LVS_REPORT) {
        for (int c = 1; c < header_->count(); ++c) {
            CRect cell = SubItemRect(item, c);
            cell.left += 4;
            cell.right -= 4;
            // A column with no recorded format is drawn left-aligned.
            const int fmt = c < static_cast<int>(columnFormats.size()) ? columnFormats[static_cast<size_t>(c)] & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT;
            const UINT cellAlign = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
            // Without full-row selection the highlight ends at the label, so the other columns
            // keep the normal text colour even when the item is selected.
            dc.SetTextColor(selected && (exStyle & LVS_EX_FULLROWSELECT) ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            dc.DrawText(ItemText(item, c), cell, cellAlign | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
    if ((data.state & LVIS_FOCUSED) && hasFocus()) {
        QPen pen(ColorOf(text), 0, Qt::DotLine);
        dc.Painter()->save();
        dc.Painter()->setPen(pen);
        dc.Painter()->setBrush(Qt::NoBrush);
        // drawRect puts its right and bottom lines one pixel beyond the given size; the -1 keeps
        // the frame inside the label.
        dc.Painter()->drawRect(label.ToQRect().adjusted(0, 0, -1, -1));
        dc.Painter()->restore();
    }
}

// Asks the owner first about the whole list; its answer decides whether each item is announced too
// and whether a final notice follows. Without an owner the answer is 0 and the items are drawn
// plainly.
void ListViewWidget::PaintItems(CDC& dc, const QRect& area) {
    NMLVCUSTOMDRAW cd;
    cd.nmcd.hdr = MakeHeader(NM_CUSTOMDRAW);
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = &dc;
    cd.nmcd.rc = CRect(area);
    const LRESULT wanted = Notify(&cd.nmcd.hdr);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Geometry g = ItemGeometry(i);
        // Items outside the area being repainted are neither announced nor drawn.
        if (!g.bounds.ToQRect().intersects(area)) continue;
        COLORREF text = textColour;
        if (wanted & CDRF_NOTIFYITEMDRAW) {
            NMLVCUSTOMDRAW item;
            item.nmcd.hdr = MakeHeader(NM_CUSTOMDRAW);
            item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item.nmcd.hdc = &dc;
            item.nmcd.rc = g.bounds;
            item.nmcd.dwItemSpec = static_cast<UINT_PTR>(i);
            const UINT state = items[static_cast<size_t>(i)].state;
            item.nmcd.uItemState = (state & LVIS_SELECTED ? CDIS_SELECTED : 0) | (state & LVIS_FOCUSED ? CDIS_FOCUS : 0);
            item.nmcd.lItemlParam = items[static_cast<size_t>(i)].data;
            item.clrText = textColour;
            item.clrTextBk = bkColour;
            const LRESULT answer = Notify(&item.nmcd.hdr);
            if (i >= static_cast<int>(items.size())) break;  // the owner removed items while drawing
            if (answer & CDRF_SKIPDEFAULT) continue;
            // The item starts with the list's text colour; the owner's choice applies to this item
            // alone.
            if (answer & CDRF_NEWFONT) text = item.clrText;
            DrawItem(dc, i, g, text);
            if (answer & CDRF_NOTIFYPOSTPAINT) {
                item.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                Notify(&item.nmcd.hdr);
            }
            continue;
        }
        DrawItem(dc, i, g, text);
    }
    if (wanted & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(&cd.nmcd.hdr);
    }
}

void ListViewWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The background goes down first, because items fill just their highlight and leave the rest
    // as it is.
    painter.fillRect(event->rect(), ColorOf(bkColour));
    painter.setFont(font());
    CDC dc(&painter);
    dc.SetTextColor(textColour);
    // The owning control gets the paint first, so a derived class can draw around or instead of
    // the items.
    if (owner) owner->PaintFromWindow(&dc, event->rect());
    else PaintItems(dc, event->rect());
}

void ListViewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // How many cells fit in a row or column depends on the viewport size, so the items flow again.
    Relayout();
}

// Repaints everything instead of shifting pixels. An open label editor would stay behind while its
// item moves, so the edit ends here with its text offered to the owner.
void ListViewWidget::scrollContentsBy(int, int) {
    header_->setOffset(horizontalScrollBar()->value());
    if (labelEditor_) EndLabelEdit(false);
    viewport()->update();
}

bool ListViewWidget::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            if (owner) owner->RelayToolTip(help->pos(), help->globalPos(), true);
            // The event counts as handled even without an owner, so Qt's own tool tip does not
            // appear.
            return true;
        }
        case QEvent::Leave:
            HideTip();
            break;
        default:
            break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ListViewWidget::mouseMoveEvent(QMouseEvent* event) {
    // A shown tip follows the tool under the mouse.
    if (owner && tip_ && tip_->isVisible())
        owner->RelayToolTip(event->position().toPoint(), event->globalPosition().toPoint(), false);
    QAbstractScrollArea::mouseMoveEvent(event);
}

// The selection and mark are updated before the click is reported, so the owner's handler already
// sees the result.
void ListViewWidget::mousePressEvent(QMouseEvent* event) {
    HideTip();
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    UINT flags = 0;
    int sub = 0;
    const int item = HitTest(at, &flags, &sub);
    const bool right = event->button() == Qt::RightButton;
    if (item < 0) {
        // A click on empty space clears the selection, but not with Ctrl or Shift held, when the
        // user is likely still building one.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) SelectOnly(-1);
    } else if (right) {
        // A right click on a selected item keeps the whole selection, so a menu can act on all of
        // it; on an unselected item it selects that one first.
        if (!(items[static_cast<size_t>(item)].state & LVIS_SELECTED)) SelectOnly(item);
        else ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
        selectionMark = item;
    } else if (!(style & LVS_SINGLESEL) && (event->modifiers() & Qt::ControlModifier)) {
        const bool selected = items[static_cast<size_t>(item)].state & LVIS_SELECTED;
        // Ctrl flips the selection of this item and always gives it the focus. Both bits are in
        // the mask, so one notification covers the two changes.
        ChangeState(item, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        selectionMark = item;
    } else {
        MoveFocus(item, event->modifiers());
    }
    NMITEMACTIVATE nm;
    nm.hdr = MakeHeader(right ? NM_RCLICK : NM_CLICK);
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = at;
    Notify(&nm.hdr);
}

// Just reports the left double click; the first press of the pair has already set the selection.
// The item is -1 when nothing was hit.
void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    int sub = 0;
    NMITEMACTIVATE nm;
    nm.hdr = MakeHeader(NM_DBLCLK);
    nm.iItem = HitTest(at, nullptr, &sub);
    nm.iSubItem = sub;
    nm.ptAction = at;
    Notify(&nm.hdr);
}

void ListViewWidget::keyPressEvent(QKeyEvent* event) {
    const int n = static_cast<int>(items.size());
    const int focus = std::max(0, FocusedItem());
    const bool vertical = View() == LVS_REPORT || View() == LVS_LIST;
    // Up and Down move by one row in the vertical views and by a full row of cells in the icon
    // views.
    const int step = vertical ? 1 : ColumnsPerRow();
    const int page = vertical ? std::max(1, (viewport()->height() - HeaderHeight()) / RowHeight()) : step;
    // -1 stands for a key that moves nothing and goes to the base class. Up is excepted further
    // down, as it reaches -1 from item 0 and is then clamped back to 0.
    int next = -1;
    switch (event->key()) {
        case Qt::Key_Up: next = focus - step; break;
        // With nothing focused, Down goes to the first item; `focus` alone reads 0 in that case
        // and would skip to the second.
        case Qt::Key_Down: next = FocusedItem() < 0 ? 0 : focus + step; break;
        // In the list view a neighbour to the side is one whole column away: with 10 rows, Left
        // from item 23 goes to 13. The report view leaves sideways keys to the scroll area.
        case Qt::Key_Left: next = View() == LVS_REPORT ? -1 : focus - (View() == LVS_LIST ? RowsPerColumn() : 1); break;
        case Qt::Key_Right: next = View() == LVS_REPORT ? -1 : focus + (View() == LVS_LIST ? RowsPerColumn() : 1); break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = n - 1; break;
        case Qt::Key_PageUp: next = focus - page; break;
        case Qt::Key_PageDown: next = focus + page; break;
        case Qt::Key_F2:
            if ((style & LVS_EDITLABELS) && FocusedItem() >= 0) BeginLabelEdit(FocusedItem());
            // F2 is used up here even when editing is off or no item has the focus.
            return;
        case Qt::Key_A:
            if ((event->modifiers() & Qt::ControlModifier) && !(style & LVS_SINGLESEL)) {
                // The -1 selects all items, and each one newly selected sends its own
                // notification.
                ChangeState(-1, LVIS_SELECTED, LVIS_SELECTED);
                return;
            }
            break;
        default: break;
    }
    if (next == -1 && event->key() != Qt::Key_Up) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (n > 0) MoveFocus(std::clamp(next, 0, n - 1), event->modifiers());
}

void ListViewWidget::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The highlight and the focus frame depend on hasFocus(), so gaining or losing the focus needs
    // a repaint.
    viewport()->update();
    NMHDR h = MakeHeader(NM_SETFOCUS);
    Notify(&h);
}

void ListViewWidget::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    NMHDR h = MakeHeader(NM_KILLFOCUS);
    Notify(&h);
}
