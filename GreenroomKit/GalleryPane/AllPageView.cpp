/*
 * Passes each request from the frame on to the gallery dialog embedded in the view, and keeps no
 * settings of its own. A request takes one of four routes: to the dialog itself, to its tab
 * control, to the pages in turn, or to a single page found by being current or by file type. The
 * routes share one test, whether the dialog has a window. A setting made before OnCreate has built
 * the dialog is therefore dropped, not saved for later, so the messages and the owner must be set
 * after the view exists.
 */
#include "AllPageView.h"

#include <QWidget>

#include "GalleryListPage.h"

// The runtime class makes the view through its default constructor, so that constructor has to
// stay free of arguments.
IMPLEMENT_DYNCREATE(AllPageView, CView)

AllPageView::AllPageView() = default;
AllPageView::~AllPageView() = default;

// Only a failure of the base class returns -1, which cancels the window. If the dialog cannot be
// made, the view still opens, empty, and HasDialog() then turns later requests away.
int AllPageView::OnCreate(const CREATESTRUCT& cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    if (!m_dialog.Create(GalleryDialog::IDD, this)) return 0;
    EmbedChild(m_dialog, cs.cx, cs.cy);  // made as a window of its own; it lives inside the view
    return 0;
}

// A size message can arrive while the dialog has no window, hence the test before moving it.
void AllPageView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (HasDialog()) m_dialog.MoveWindow(0, 0, cx, cy);
}

// Null without a dialog, so callers test the result before using it.
GalleryListPage* AllPageView::Current() {
    return HasDialog() ? m_dialog.GetTabCtrl().GetCurrentPage() : nullptr;
}

GalleryListPage* AllPageView::OfType(int type) {
    return HasDialog() ? m_dialog.GetTabCtrl().GetPageOfType(type) : nullptr;
}

// The template can be defined here rather than in the header because it is private and used only
// in this file. An index whose page is null is skipped, so `fn` may take a reference.
template <typename Fn>
void AllPageView::ForAllPages(Fn fn) {
    if (!HasDialog()) return;
    for (int i = 0; i < GalleryTabCtrl::kPageCount; ++i) {
        if (GalleryListPage* page = m_dialog.GetTabCtrl().GetPage(i)) fn(*page);
    }
}

// ForAllPages makes its own check; the one here protects the direct call to the tab control below
// it.
void AllPageView::SetOwnerWindow(CWnd* owner) {
    if (!HasDialog()) return;
    ForAllPages([owner](GalleryListPage& page) { page.SetOwnerWindow(owner); });
    m_dialog.GetTabCtrl().SetOwnerWindow(owner);
}

void AllPageView::SetSelectMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetSelectMessage(message); });
}

void AllPageView::SetDoubleClickMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetDoubleClickMessage(message); });
}

void AllPageView::SetListEmptiedMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetListEmptiedMessage(message); });
}

void AllPageView::SetPropertiesMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetPropertiesMessage(message); });
}

void AllPageView::SetEditFileMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetEditFileMessage(message); });
}

void AllPageView::SetSelectionClearedMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetSelectionClearedMessage(message); });
}

void AllPageView::SetViewModeMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetViewModeMessage(message); });
}

void AllPageView::SetCreateNewMessage(UINT message) {
    ForAllPages([message](GalleryListPage& page) { page.SetCreateNewMessage(message); });
}

void AllPageView::SetThumbnailSize(int cx, int cy) {
    ForAllPages([cx, cy](GalleryListPage& page) { page.SetThumbnailSize(cx, cy); });
}

void AllPageView::SetTooltipFields(const TooltipFields* fields) {
    ForAllPages([fields](GalleryListPage& page) { page.SetTooltipFields(fields); });
}

void AllPageView::SetAutoArrange(BOOL arrange) {
    ForAllPages([arrange](GalleryListPage& page) { page.SetAutoArrange(arrange); });
}

void AllPageView::RefreshAllPages() {
    ForAllPages([](GalleryListPage& page) { page.RefreshAll(); });
}

void AllPageView::SetPageChangedMessage(UINT message) {
    if (HasDialog()) m_dialog.GetTabCtrl().SetPageChangedMessage(message);
}

void AllPageView::SelectPage(GalleryPageIndex index) {
    if (HasDialog()) m_dialog.GetTabCtrl().SelectPage(index);
}

void AllPageView::SetViewMode(UINT command) {
    if (GalleryListPage* page = Current()) page->SetViewMode(command);
}

void AllPageView::ExecutePageCommand(UINT command) {
    if (GalleryListPage* page = Current()) page->ExecutePageCommand(command);
}

void AllPageView::ExecuteItemCommand(UINT command) {
    if (GalleryListPage* page = Current()) page->ExecuteItemCommand(command);
}

void AllPageView::SortBy(UINT command) {
    if (GalleryListPage* page = Current()) page->SortBy(command);
}

// With no current page `cmdUI` is left untouched.
void AllPageView::UpdateSortCommand(CCmdUI* cmdUI) {
    if (GalleryListPage* page = Current()) page->UpdateSortCommand(cmdUI);
}

void AllPageView::FilterByCategory(const ComboItemData* item) {
    if (GalleryListPage* page = Current()) page->FilterByCategory(item);
}

int AllPageView::IsEditingLabel() {
    GalleryListPage* page = Current();
    return page ? page->IsEditingLabel() : 0;
}

void AllPageView::RefreshItem(int type, const std::string& path) {
    if (GalleryListPage* page = OfType(type)) page->RefreshItem(path);
}

// Asking the table first decides the call: an answer of 1 re-reads the existing row, 0 adds the
// path as a new one.
void AllPageView::AddOrRefreshItem(int type, const std::string& path) {
    GalleryListPage* page = OfType(type);
    if (!page) return;
    switch (page->IsInTable(path)) {
    case 1: page->RefreshItem(path); break;
    case 0: page->AddReported(path); break;
    default: break;  // the table cannot be read: nothing is added
    }
}

// A null `path` gives 0 without asking the page.
int AllPageView::GetSelectedPath(int type, std::string* path) {
    GalleryListPage* page = OfType(type);
    return page && path ? page->GetSelectedPath(path) : 0;
}

void AllPageView::ArrangeIcons(int type) {
    if (GalleryListPage* page = OfType(type)) page->ArrangeIcons();
}

// The 0 given without a dialog reads as no work left, so an idle loop ends.
int AllPageView::LoadNextThumbnail() {
    return HasDialog() ? m_dialog.GetTabCtrl().LoadNextThumbnail() : 0;
}

CDaoDatabase* AllPageView::GetDatabase() {
    return HasDialog() ? m_dialog.GetDatabase() : nullptr;
}

void AllPageView::AddDatabaseBorrower(CWnd& window, GalleryDatabaseBorrower& borrower) {
    if (HasDialog()) m_dialog.AddDatabaseBorrower(window, borrower);
}

// File system exceptions derive from std::system_error and are caught here too; an exception of
// another kind passes on to the caller. A result of 0 can mean a missing dialog as well as a
// reported error.
int AllPageView::RebuildDatabase() {
    if (!HasDialog()) return 0;
    try {
        return m_dialog.RebuildDatabase(0);
    } catch (const std::system_error& error) {
        ReportFileError(error);
        return 0;
    }
}
