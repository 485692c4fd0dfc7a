// A gallery page's commands and the messages it posts to its owner: the
// selection notifications, the context menus, view modes, sorting by the
// menu and the category filter.
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <iterator>
#include <set>

#include "CmdUI.h"
#include "ComboItemData.h"
#include "GalleryDataFolder.h"
#include "GalleryListPage.h"
#include "GalleryMessages.h"
#include "GalleryPageFiles.h"
#include "GalleryPageMenu.h"
#include "GalleryQuery.h"
#include "ListViewWidget.h"
#include "MessageBox.h"
#include "ResourceIds.h"

namespace {

// The order column of each sort command, 32979 on.
constexpr const char* kSortColumns[] = {"filename", "filefolder", "date", "size",
                                        "author",   "company",    "title", "keyword"};
// OnSortCommand indexes the table by the command's distance from ID_PAGE_SORT_NAME, so a command
// without a column must not compile. Only the count is checked; the order has to be kept by hand.
static_assert(std::size(kSortColumns) == ID_PAGE_SORT_KEYWORD - ID_PAGE_SORT_NAME + 1);

// Maps by distance from the first id: 40010 is 2 past 40008 and gives 32981, the date order. An id
// outside the range falls back to the name order, so callers that must ignore such ids test the
// range first.
UINT SortCommandFor(UINT frameId) {
    if (frameId < ID_GALLERY_SORT_FIRST || frameId > ID_GALLERY_SORT_LAST) return ID_PAGE_SORT_NAME;
    return ID_PAGE_SORT_NAME + (frameId - ID_GALLERY_SORT_FIRST);
}

// Hands context-menu requests over the list (mouse or menu key) to the page.
class ContextMenuWatcher : public QObject {
public:
    ContextMenuWatcher(GalleryListPage* page, CWnd* list) : page_(page), list_(list) {}
    // Returning true consumes the request, so the widget does not handle it as well; other events
    // pass through untouched.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        page_->OnContextMenu(list_, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    GalleryListPage* page_;
    CWnd* list_;
};

}  // namespace

BEGIN_MESSAGE_MAP(GalleryListPage, CDialog)
    ON_COMMAND_RANGE(ID_PAGE_EDIT, ID_PAGE_COPY, OnItemCommand)
    ON_COMMAND(ID_PAGE_ARRANGE, ArrangeIcons)
    ON_COMMAND(ID_PAGE_CREATE_NEW, OnCreateNewCommand)
    ON_COMMAND_RANGE(ID_PAGE_VIEW_THUMBNAILS, ID_PAGE_VIEW_REPORT, OnViewModeCommand)
    ON_COMMAND_RANGE(ID_PAGE_SORT_NAME, ID_PAGE_SORT_KEYWORD, OnSortCommand)
END_MESSAGE_MAP()

void GalleryListPage::WatchContextMenus() {
    // Without its widget the list has nothing to watch, so this has to run after the list is
    // created.
    ListViewWidget* widget = list.GetListWidget();
    if (!widget) return;
    menuWatcher = std::make_unique<ContextMenuWatcher>(this, &list);
    widget->installEventFilter(menuWatcher.get());
    // In a Qt scroll area mouse requests arrive at the viewport, while those of the menu key go to
    // the widget holding the focus, hence the filter on both.
    widget->viewport()->installEventFilter(menuWatcher.get());
}

void GalleryListPage::UnwatchContextMenus() {
    ListViewWidget* widget = list.GetListWidget();
    if (!widget || !menuWatcher) return;
    widget->removeEventFilter(menuWatcher.get());
    widget->viewport()->removeEventFilter(menuWatcher.get());
}

// ---- Posting to the owner -----------------------------------------------------

int GalleryListPage::SelectedIndex() const {
    // Callers hand the result straight to ItemAt and rely on a null item for -1, which also covers
    // a list that has no window yet.
    return list.GetWidget() ? list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

std::string GalleryListPage::ItemPath(const PageItem& item) const { return JoinGalleryPath(item.folder, item.name); }

// The file type goes along as wParam, which tells the owner which page is speaking. The message is
// queued, so the owner acts on it only after the current handler.
void GalleryListPage::Post(UINT message, LPARAM lParam) {
    if (owner && message) owner->PostMessage(message, static_cast<WPARAM>(values.type), lParam);
}

void GalleryListPage::PostPath(UINT message, const std::string& path) {
    // The buffer takes at most 259 bytes and the terminator, so a longer path is cut here, though
    // not in the message. It is filled even when nothing is posted.
    std::snprintf(pathBuffer, sizeof pathBuffer, "%s", path.c_str());
    // The path travels with the message: the receiver never reads this page's buffer.
    if (owner && message) owner->PostMessage(message, static_cast<WPARAM>(values.type), 0, path);
}

// A null `path` just asks whether something is selected; with no selection the caller's string is
// left as it was.
int GalleryListPage::GetSelectedPath(std::string* path) {
    const PageItem* item = ItemAt(SelectedIndex());
    if (!item) return 0;
    if (path) *path = ItemPath(*item);
    return 1;
}

void GalleryListPage::NotifySelection() {
    if (const PageItem* item = ItemAt(SelectedIndex())) PostPath(selectMessage, ItemPath(*item));
    else Post(selectionClearedMessage, 0);
}

void GalleryListPage::EditSelected() {
    if (const PageItem* item = ItemAt(SelectedIndex())) PostPath(editFileMessage, ItemPath(*item));
}

void GalleryListPage::ShowSelectedProperties() {
    if (const PageItem* item = ItemAt(SelectedIndex())) PostPath(propertiesMessage, ItemPath(*item));
}

void GalleryListPage::OnCreateNewCommand() { Post(createNewMessage, 0); }

// ---- The list's notifications ---------------------------------------------------

BOOL GalleryListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The null test matters before the list has a window: its handle is then null too and would
    // match a header without a sender.
    if (header && header->hwndFrom && header->hwndFrom == list.GetSafeHwnd()) {
        LRESULT ignored = 0;
        LRESULT* out = result ? result : &ignored;
        switch (header->code) {
        case LVN_ITEMCHANGED: OnItemChanged(header, out); return TRUE;
        case NM_DBLCLK: OnDblClk(header, out); return TRUE;
        case NM_SETFOCUS:
        case NM_KILLFOCUS: OnFocusChange(header, out); return TRUE;
        case LVN_BEGINLABELEDIT: OnBeginLabelEdit(header, out); return TRUE;
        case LVN_ENDLABELEDIT: OnEndLabelEdit(header, out); return TRUE;
        default: break;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

bool GalleryListPage::IsHiddenPage() const {
    const QWidget* widget = GetWidget();
    // Qt's isHidden differs from "not visible": a page whose parent window is not shown yet, but
    // which was not hidden itself, still counts as on show.
    return widget && widget->isHidden();
}

void GalleryListPage::OnItemChanged(NMHDR*, LRESULT* result) {
    // A hidden page's list changes too (reloaded for a new thumbnail size, an
    // add reported by another program): only the page on show tells the
    // owner what is selected; a page coming into view announces its own.
    if (!IsHiddenPage()) {
        const int count = list.GetWidget() ? list.GetItemCount() : 0;
        const PageItem* current = nullptr;
        for (int i = 0; i < count && !current; ++i) {
            // Both bits must be set, so with several items selected the focused one is reported,
            // not the first. A selection without the focus is posted as cleared.
            if (list.GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED) == (LVIS_SELECTED | LVIS_FOCUSED))
                current = ItemAt(i);
        }
        if (current) PostPath(selectMessage, ItemPath(*current));
        else Post(selectionClearedMessage, 0);
    }
    // The status bar belongs to the page, so its text is brought up to date even while the page is
    // hidden.
    UpdateSelectionStatus();
    if (result) *result = 0;
}

void GalleryListPage::OnDblClk(NMHDR*, LRESULT* result) {
    const int index = SelectedIndex();
    if (index >= 0 && (list.GetItemState(index, LVIS_FOCUSED) & LVIS_FOCUSED)) {
        if (const PageItem* item = ItemAt(index)) PostPath(doubleClickMessage, ItemPath(*item));
    }
    if (result) *result = 0;
}

void GalleryListPage::OnFocusChange(NMHDR*, LRESULT* result) {
    // Only the lack of a selection is told on a focus change; an existing selection is not
    // announced again.
    if (SelectedIndex() < 0 && !IsHiddenPage()) Post(selectionClearedMessage, 0);
    if (result) *result = 0;
}

// ---- Context menus --------------------------------------------------------------

void GalleryListPage::OnContextMenu(CWnd* wnd, QPoint point) {
    if (wnd != &list || !list.GetWidget()) return;
    UINT chosen = 0;
    // The selection decides which menu opens, not what lies under the pointer.
    if (SelectedIndex() >= 0) {
        chosen = TrackResourceMenu(IDR_GALLERY_ITEM_MENU, {}, point, GetWidget());
    } else {
        // Mode 2 marks 32974 + 2 - 1 = 32975; mode 5 and values out of range mark the report item.
        const UINT viewMark = viewMode >= 1 && viewMode <= 4 ? ID_PAGE_VIEW_THUMBNAILS + viewMode - 1 : ID_PAGE_VIEW_REPORT;
        chosen = TrackResourceMenu(IDR_GALLERY_PAGE_MENU, {viewMark, sortCommand}, point, GetWidget());
    }
    // As a tracked menu does: the pick reaches the page as a command once the menu is gone.
    if (chosen) SendMessage(WM_COMMAND, chosen, 0);
}

void GalleryListPage::OnItemCommand(UINT id) {
    // The menu's item commands in order, as the frame's forwarded ones.
    constexpr UINT kFrameCommands[] = {ID_ITEM_EDIT, ID_ITEM_DELETE, ID_ITEM_ADD, ID_ITEM_RENAME, ID_ITEM_COPY};
    static_assert(std::size(kFrameCommands) == ID_PAGE_COPY - ID_PAGE_EDIT + 1);
    // The id's offset picks the frame command, 32965 giving ID_ITEM_DELETE, so both menus end in
    // the same code.
    if (id >= ID_PAGE_EDIT && id <= ID_PAGE_COPY) ExecutePageCommand(kFrameCommands[id - ID_PAGE_EDIT]);
}

// ---- Forwarded commands -----------------------------------------------------------

void GalleryListPage::ExecutePageCommand(UINT id) {
    if (id >= ID_VIEW_MODE_FIRST && id <= ID_VIEW_MODE_LAST) {
        SetViewMode(id);
        return;
    }
    switch (id) {
    case ID_ITEM_EDIT: EditSelected(); break;
    case ID_ITEM_PROPERTIES: ShowSelectedProperties(); break;
    case ID_VIEW_ARRANGE: ArrangeIcons(); break;
    default: ExecuteItemCommand(id); break;
    }
}

void GalleryListPage::ExecuteItemCommand(UINT id) {
    switch (id) {
    case ID_ITEM_ADD: AddWithDialog(); break;
    case ID_ITEM_DELETE: DeleteSelected(); break;
    case ID_ITEM_COPY: CopySelected(); break;
    case ID_ITEM_RENAME: RenameSelected(); break;
    default: break;
    }
}

// ---- View modes, sorting and the category filter -------------------------------------

void GalleryListPage::SetViewMode(UINT id) {
    if (id < ID_VIEW_MODE_FIRST || id > ID_VIEW_MODE_LAST) return;
    // 33001 becomes mode 1 and 33005 mode 5.
    viewMode = static_cast<int>(id - (ID_VIEW_MODE_FIRST - 1));
    // Only modes 1 and 2 bring an image list of the page's; the others pass none.
    list.SetViewMode(viewMode, viewMode == 1 ? &thumbnailImages : (viewMode == 2 ? &largeImages : nullptr));
}

// For 32976 the mode is 3, and 33003 goes to SetViewMode. That function posts nothing itself, so a
// mode forwarded by the owner is not echoed back to it.
void GalleryListPage::OnViewModeCommand(UINT id) {
    const UINT mode = id - (ID_PAGE_VIEW_THUMBNAILS - 1);
    Post(viewModeMessage, static_cast<LPARAM>(mode));
    SetViewMode(ID_VIEW_MODE_FIRST - 1 + mode);
}

void GalleryListPage::OnSortCommand(UINT id) {
    if (id < ID_PAGE_SORT_NAME || id > ID_PAGE_SORT_KEYWORD) return;
    sortCommand = id;
    // Load appends to the list, so the old rows must go first, and it reads the order column,
    // which therefore has to be set before the call. Called without a query it uses baseQuery, so
    // a category filter stays in force.
    ClearList();
    orderColumn = kSortColumns[id - ID_PAGE_SORT_NAME];
    Load();
}

void GalleryListPage::SortBy(UINT id) { OnSortCommand(SortCommandFor(id)); }

void GalleryListPage::UpdateSortCommand(CCmdUI* cmdUI) {
    // The range is tested here because SortCommandFor would turn a foreign id into the name order
    // and could mark it.
    if (!cmdUI || cmdUI->m_nID < ID_GALLERY_SORT_FIRST || cmdUI->m_nID > ID_GALLERY_SORT_LAST) return;
    cmdUI->SetRadio(SortCommandFor(cmdUI->m_nID) == sortCommand);
}

void GalleryListPage::FilterByCategory(const ComboItemData* item) {
    if (!item) return;
    try {
        // The whole table is synced, not just the category, since changed files may have changed
        // their category as well. If that fails with a file error, the list and the filter stay as
        // they were.
        Sync(WholeTable(), nullptr);
    } catch (const CFileException& error) {
        AfxMessageBox(QString::fromStdString(error.what()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ClearList();
    // Keeping the query in baseQuery makes later sorts and reloads stay within the category.
    baseQuery = GalleryQuery::Category(values.type, item->value);
    Load();
}
