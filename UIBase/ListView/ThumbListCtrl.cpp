/*
 * Runs a list-view control whose thumbnail mode is painted here while the base class still does
 * the layout. In mode 1 the list holds one blank cell-sized image, which sets the size of its icon
 * rectangles, and the custom-draw handler paints frame, picture and caption into them. Owner
 * callbacks supply picture indices, tip texts and the sort order; each may be null. Tips take two
 * steps: the hit test packs item and column into a tool id, and the text request unpacks the item
 * from it.
 */
#include "ThumbListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>

#include "AfxResources.h"
#include "DC.h"
#include "InPlaceEdit.h"
#include "ListViewWidget.h"
#include "PathCompact.h"
#include "SysColors.h"
#include "WindowStyles.h"

// Reflected notifications come back from the parent to the control itself, so the list answers its
// own clicks, image requests and custom draw.
BEGIN_MESSAGE_MAP(ThumbListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

ThumbListCtrl::ThumbListCtrl() = default;

// The body runs before layoutImages is destroyed, and the CListCtrl base outlives both, so the
// borrowed pointer has to be taken back here.
ThumbListCtrl::~ThumbListCtrl() {
    // The list must not draw with the layout list once it is gone.
    if (GetImageList(LVSIL_NORMAL) == layoutImages.get()) SetImageList(nullptr, LVSIL_NORMAL);
}

void ThumbListCtrl::PreSubclassWindow() {
    CListCtrl::PreSubclassWindow();
    EnableToolTips(TRUE);
}

void ThumbListCtrl::SetCompareCallback(PFNLVCOMPARE fn, void* data) {
    compareCallback = fn;
    compareData = data;
}

void ThumbListCtrl::SetColumnClickCallback(ThumbColumnClickCallback fn, void* data) {
    columnClickCallback = fn;
    columnClickData = data;
}

void ThumbListCtrl::SetTooltipCallback(ThumbTooltipCallback fn, void* data) {
    tooltipCallback = fn;
    tooltipData = data;
}

void ThumbListCtrl::SetImageIndexCallback(ThumbImageIndexCallback fn, void* data) {
    imageIndexCallback = fn;
    imageIndexData = data;
}

// Replaces the layout image with one of the current cell size. Whether the list is using the old
// one must be found out first, because the comparison needs the old pointer; a list in use is then
// handed the new one, while a list showing other images is left alone.
void ThumbListCtrl::BuildLayoutImages() {
    const bool inUse = layoutImages && GetImageList(LVSIL_NORMAL) == layoutImages.get();
    if (layoutImages) {
        layoutImages->Remove(0);
        layoutImages->DeleteImageList();
    }
    // One blank cell-sized picture: the list lays its items out for it.
    auto list = std::make_unique<CImageList>();
    list->Create(cellWidth, cellHeight, ILC_COLORDDB, 1, 0);
    // One palette entry, black, is enough: in mode 1 OnCustomDraw skips the default painting, so
    // only the size of this picture matters.
    QImage blank(cellWidth, cellHeight, QImage::Format_Indexed8);
    blank.setColorCount(1);
    blank.setColor(0, qRgb(0, 0, 0));
    blank.fill(0);
    list->Add(blank);
    layoutImages = std::move(list);
    if (inUse) SetImageList(layoutImages.get(), LVSIL_NORMAL);
}

// The cell is 10 pixels larger than the picture each way, which leaves a 5-pixel margin once the
// picture is centred: 128 by 128 gives a cell of 138 by 138.
void ThumbListCtrl::SetThumbnailSize(int cx, int cy) {
    thumbWidth = cx;
    thumbHeight = cy;
    cellWidth = cx + 10;
    cellHeight = cy + 10;
    BuildLayoutImages();
}

// Modes 1 and 2 share the LVS_ICON style and differ in image list, spacing and background, so each
// sets all three and undoes what the other left. Modes 3 to 5 change only the style and the
// background.
void ThumbListCtrl::SetViewMode(int mode, CImageList* images) {
    switch (mode) {
        case 1:
            if (currentMode == 1) return;
            pictureImages = images;
            // When no thumbnail size was ever set, the image is built here from the default size.
            if (!layoutImages) BuildLayoutImages();
            SetImageList(layoutImages.get(), LVSIL_NORMAL);
            ModifyStyle(LVS_TYPEMASK, LVS_ICON);
            // The spacing adds a 30-pixel gap to the cell: a 138-pixel cell is laid out every 168
            // pixels.
            SetIconSpacing(cellWidth + 30, cellHeight + 30);
            Arrange();
            RedrawItems(0, GetItemCount() - 1);
            SetBkColor(GetSysColor(COLOR_BTNFACE));
            break;
        case 2:
            if (currentMode == 2) return;
            SetImageList(images, LVSIL_NORMAL);
            // -1 for both gives up the thumbnail spacing and returns to the default for the image
            // list.
            SetIconSpacing(-1, -1);
            ModifyStyle(LVS_TYPEMASK, LVS_ICON);
            Arrange();
            RedrawItems(0, GetItemCount() - 1);
            SetBkColor(restoreColour);
            break;
        case 3:
        case 4:
        case 5:
            ModifyStyle(LVS_TYPEMASK, mode == 3 ? LVS_SMALLICON : mode == 4 ? LVS_LIST : LVS_REPORT);
            SetBkColor(restoreColour);
            break;
        default:
            break;
    }
    currentMode = mode;
}

// Without a callback the item's own index picks the picture.
int ThumbListCtrl::PictureIndex(int item) const {
    return imageIndexCallback ? imageIndexCallback(item, imageIndexData) : item;
}

void ThumbListCtrl::OnGetDispInfo(NMHDR* header, LRESULT* result) {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
    // Only the image is answered, and only when the mask asks for it. Outside mode 1 every such
    // item shows image 0.
    if (info->item.mask & LVIF_IMAGE) info->item.iImage = currentMode == 1 ? PictureIndex(info->item.iItem) : 0;
    *result = 0;
}

void ThumbListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    *result = CDRF_DODEFAULT;
    // Asking for item notifications here is what brings the item stage below; without it mode 1
    // would get the default painting.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
    // The other modes keep the default painting with black text; CDRF_NEWFONT tells the list that
    // the draw settings were changed.
    if (currentMode != 1) {
        draw->clrText = RGB(0, 0, 0);
        *result = CDRF_NEWFONT;
        return;
    }
    const int item = static_cast<int>(draw->nmcd.dwItemSpec);
    CRect bounds;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    // An item wholly above or left of the client area is skipped before any drawing work.
    if ((bounds.top < 0 && bounds.bottom < 0) || (bounds.left < 0 && bounds.right < 0)) {
        *result = CDRF_SKIPDEFAULT;
        return;
    }
    CDC* dc = draw->nmcd.hdc;
    CRect icon, label;
    GetItemRect(item, &icon, LVIR_ICON);
    GetItemRect(item, &label, LVIR_LABEL);
    // The caption strip takes the icon's width, so that it lines up with the frame above it.
    label.left = icon.left;
    label.right = icon.right;
    // Centres the picture in the icon rectangle: 138 wide with a 128-wide picture puts x 5 pixels
    // in from the left.
    const int x = icon.left + (icon.right - thumbWidth - icon.left) / 2;
    const int y = icon.top + (icon.bottom - thumbHeight - icon.top) / 2;

    const QBrush highlight(ColorOf(GetSysColor(COLOR_HIGHLIGHT)));
    const QBrush face(ColorOf(GetSysColor(COLOR_BTNFACE)));
    const QBrush info(ColorOf(GetSysColor(COLOR_INFOBK)));
    const QPen light = SolidPen(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QPen shadow = SolidPen(GetSysColor(COLOR_BTNSHADOW));
    const QPen dark = SolidPen(GetSysColor(COLOR_3DDKSHADOW));
    // The previous pen and brush are kept, since the device context belongs to the list and must
    // go back as it came.
    const QPen oldPen = dc->SelectPen(Qt::NoPen);
    const QBrush oldBrush = dc->SelectBrush(face);

    const bool selected = item == GetNextItem(-1, LVNI_SELECTED);
    dc->FillRect(icon, selected ? highlight : face);
    dc->FillRect(label, selected ? highlight : info);

    // Raised frame around the item.
    dc->SelectPen(light);
    dc->MoveTo(icon.left, icon.bottom - 2);
    dc->LineTo(icon.left, icon.top);
    dc->LineTo(icon.right - 2, icon.top);
    dc->SelectPen(dark);
    // There is no MoveTo here: the dark edges go on from where the light ones ended, so the order
    // of these lines matters.
    dc->LineTo(icon.right - 2, icon.bottom - 2);
    dc->LineTo(icon.left, icon.bottom - 2);

    // Sunken frames around the picture and the caption.
    dc->SelectPen(shadow);
    dc->MoveTo(x - 1, y + thumbHeight);
    dc->LineTo(x - 1, y - 1);
    dc->LineTo(x + thumbWidth, y - 1);
    dc->SelectPen(light);
    dc->LineTo(x + thumbWidth, y + thumbHeight);
    dc->LineTo(x - 1, y + thumbHeight);
    dc->SelectPen(shadow);
    // The caption's frame runs one pixel outside the label at the left and top, and along its last
    // pixels at the right and bottom.
    dc->MoveTo(label.left - 1, label.bottom - 1);
    dc->LineTo(label.left - 1, label.top - 1);
    dc->LineTo(label.right - 1, label.top - 1);
    dc->SelectPen(light);
    dc->LineTo(label.right - 1, label.bottom - 1);
    dc->LineTo(label.left - 1, label.bottom - 1);

    // An index of -1 means the item has no picture; its frame and caption are drawn all the same.
    const int picture = PictureIndex(item);
    if (picture != -1 && pictureImages)
        pictureImages->DrawEx(dc, picture, QPoint(x, y), QSize(thumbWidth, thumbHeight), CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);

    // The caption, shortened to what a 20-character buffer holds, and then at
    // its end to what its cell shows, as the list's own labels are.
    std::string caption;
    if (PathCompactPathEx(&caption, GetItemText(item, 0).toStdString(), 20)) {
        dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText(QString::fromStdString(caption), label,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    *result = CDRF_SKIPDEFAULT;
}

// A list with items is painted by the base class; an empty one gets a centred text instead.
void ThumbListCtrl::OnPaint() {
    if (GetItemCount() > 0) {
        CListCtrl::OnPaint();
        return;
    }
    CDC* dc = PaintDC();
    if (!dc) return;
    // Saving the whole state covers the colours, background mode and font changed below, which
    // RestoreDC puts back together.
    const int saved = dc->SaveDC();
    const QRect client = GetClientRect();
    CRect rect(client);
    QHeaderView* header = GetHeaderCtrl();
    // Below the header's items when the list shows its header.
    if (header && !header->isHidden() && header->count() > 0) rect.top = header->geometry().bottom() + 1;
    // Leaves a 10-pixel gap above the text: with a header 24 pixels high at the top, bottom() is
    // 23, the rectangle starts at 24 and the text at 34.
    rect.top += 10;
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    // The same background that SetViewMode gives the list, so that the opaque text blends in.
    dc->SetBkColor(currentMode == 1 ? GetSysColor(COLOR_BTNFACE) : restoreColour);
    dc->SetBkMode(OPAQUE);
    dc->SelectFont(QApplication::font());
    dc->DrawText(AfxLoadString(kListEmptyStringId), rect, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    dc->RestoreDC(saved);
}

void ThumbListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
    auto* list = reinterpret_cast<NMLISTVIEW*>(header);
    // Lives on the stack for this one click. The owner's callback runs before the sort, so a
    // column it changes is the one the compare function sees.
    ThumbSortInfo info{this, list->iSubItem};
    if (columnClickCallback) columnClickCallback(header, result, columnClickData, &info);
    // The owner's compare data is not what the sort passes: it gets the sort information.
    if (compareCallback) SortItems(compareCallback, reinterpret_cast<LPARAM>(&info));
    *result = 0;
}

// Returns -1 when the point is over no item. The id holds the column as well, while the tip's
// rectangle is the whole item. Item 2, column 3 gives 2048 + 3 + 1 = 2052.
INT_PTR ThumbListCtrl::OnToolHitTest(QPoint point, TOOLINFO* info) const {
    LVHITTESTINFO hit;
    hit.pt = point;
    if (SubItemHitTest(&hit) < 0) return -1;
    CRect bounds;
    GetItemRect(hit.iItem, &bounds, LVIR_BOUNDS);
    info->rect = bounds;
    info->hwnd = GetSafeHwnd();
    info->uId = ThumbToolId(hit.iItem, hit.iSubItem);
    info->textCallback = true;
    return static_cast<INT_PTR>(info->uId);
}

BOOL ThumbListCtrl::OnToolTipText(UINT id, NMHDR* header, LRESULT* result) {
    // Tool ids start at 1, so 0 names no cell.
    if (id == 0 || (header->code != TTN_NEEDTEXTA && header->code != TTN_NEEDTEXTW)) return FALSE;
    QString text;
    if (tooltipCallback) tooltipCallback(&text, ThumbToolItem(id), tooltipData);
    // Setting a maximum width lets the tip wrap and show several lines.
    SetMaxTipWidth(300);
    tipText = text;
    reinterpret_cast<NMTTDISPINFO*>(header)->text = tipText;
    *result = 0;
    return TRUE;
}

// The item is scrolled into view first, because the rectangles read afterwards are client
// coordinates and scrolling would make them stale.
void ThumbListCtrl::EditSubItem(int item, int column) {
    if (!EnsureVisible(item, TRUE)) return;
    CRect rect;
    // Column 0 edits the label; another column its own cell.
    if (column == 0) GetItemRect(item, &rect, LVIR_LABEL);
    else if (!GetSubItemRect(item, column, LVIR_BOUNDS, &rect)) return;
    // The editor is aligned like its column, so the text does not jump sideways when editing
    // starts.
    const int justify = GetColumnFormat(column) & LVCFMT_JUSTIFYMASK;
    const DWORD align = justify == LVCFMT_RIGHT ? ES_RIGHT : justify == LVCFMT_CENTER ? ES_CENTER : ES_LEFT;
    auto* edit = new InPlaceEdit(item, column, GetItemText(item, column));
    edit->Create(WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | align, rect, this, kInPlaceEditId);
}

int ThumbListCtrl::GetFirstVisibleItem() {
    LVFINDINFO find;
    find.flags = LVFI_NEARESTXY;
    find.pt = QPoint(0, 0);
    find.vkDirection = VK_RIGHT;
    // Nearest item 5 gives 4; item 0, or a search that finds nothing and returns -1, gives 0.
    return std::max(FindItem(find) - 1, 0);
}

int ThumbListCtrl::GetVisibleItemCount() {
    const int n = GetItemCount();
    if (n == 0) return 0;
    QPoint origin;
    GetOrigin(&origin);
    CRect view(GetClientRect());
    // Item positions are in view coordinates, so the client rectangle is moved by the scroll
    // origin to match: 200 pixels high and scrolled down by 300, it covers 300 to 500.
    view.OffsetRect(origin.x(), origin.y());
    CRect first;
    GetItemRect(0, &first, LVIR_BOUNDS);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        QPoint p;
        GetItemPosition(i, &p);
        // Every item is taken to be as large as the first. With 138-pixel items, one at y 250 ends
        // at 388 and counts in that view through its lower corner.
        const QPoint end = p + QPoint(first.Width(), first.Height());
        if (view.PtInRect(p) || view.PtInRect(end)) ++count;
    }
    return count;
}
