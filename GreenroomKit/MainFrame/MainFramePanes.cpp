// The frame's client area and the calls the application makes on the
// gallery: the gallery pane above, the query result pane below it, hidden
// until a query is run or the pane is asked for.
#include <QWidget>

#include "AllPageView.h"
#include "GalleryMessages.h"
#include "MainFrame.h"
#include "ShowQuery.h"
#include "WindowStyles.h"

namespace {

// However narrow the frame, the gallery keeps a column of its largest
// thumbnails in view: a 128-pixel thumbnail's cell (168 pixels), the page's
// margins, the list's frame and its scroll bar.
constexpr int kGalleryMinimumWidth = 200;

}  // namespace

BOOL CPVGreenroomKitMainFrame::OnCreateClient() {
    if (!m_splitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    if (QWidget* client = m_splitter.GetWidget()) client->setMinimumWidth(kGalleryMinimumWidth);
    if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(AllPageView), QSize(500, 300)) ||
        !m_splitter.CreateView(1, 0, RUNTIME_CLASS(ShowQuery), QSize(100, 100))) {
        m_splitter.DestroyWindow();
        return FALSE;
    }
    ShowQuery* query = GetQueryView();
    if (!query) return FALSE;
    query->SetOwnerWindow(this);
    query->SetSelectMessage(WM_GALLERY_SELECT);
    query->SetDoubleClickMessage(WM_GALLERY_DBLCLK);
    query->SetListEmptiedMessage(WM_GALLERY_LIST_EMPTIED);
    m_splitter.HideRow(1);

    AllPageView* gallery = GetGalleryView();
    if (!gallery) return FALSE;
    gallery->SetOwnerWindow(this);
    gallery->SetSelectMessage(WM_GALLERY_SELECT);
    gallery->SetDoubleClickMessage(WM_GALLERY_DBLCLK);
    gallery->SetListEmptiedMessage(WM_GALLERY_LIST_EMPTIED);
    gallery->SetPropertiesMessage(WM_GALLERY_PROPERTIES);
    gallery->SetEditFileMessage(WM_GALLERY_EDIT_FILE);
    gallery->SetPageChangedMessage(WM_GALLERY_PAGE_CHANGED);
    gallery->SetSelectionClearedMessage(WM_GALLERY_SELECTION_CLEARED);
    gallery->SetViewModeMessage(WM_GALLERY_VIEW_MODE);
    gallery->SetCreateNewMessage(WM_GALLERY_CREATE_NEW);
    const int size = ThumbnailSizeOf(m_thumbnailSizeOption);
    gallery->SetThumbnailSize(size, size);
    gallery->SetTooltipFields(&m_tooltips);
    gallery->SetAutoArrange(m_bAutoArrange);
    // The results' tips read the gallery's database, which a rebuild replaces.
    gallery->AddDatabaseBorrower(query->GetResultDialog(), query->GetResultDialog());
    return TRUE;
}

AllPageView* CPVGreenroomKitMainFrame::GetGalleryView() const {
    return dynamic_cast<AllPageView*>(m_splitter.GetPane(0, 0));
}

ShowQuery* CPVGreenroomKitMainFrame::GetQueryView() const {
    // Row 1 while it is shown; hidden, its pane carries the id of the row
    // past the last.
    if (auto* query = dynamic_cast<ShowQuery*>(m_splitter.GetPane(1, 0))) return query;
    return dynamic_cast<ShowQuery*>(m_splitter.GetPaneById(m_splitter.IdFromRowCol(m_splitter.GetRowCount() + 1, 0)));
}

BOOL CPVGreenroomKitMainFrame::DoGalleryIdleWork() {
    AllPageView* gallery = GetGalleryView();
    return gallery ? gallery->LoadNextThumbnail() : FALSE;
}

BOOL CPVGreenroomKitMainFrame::IsGalleryEditingLabel() const {
    AllPageView* gallery = GetGalleryView();
    return gallery ? gallery->IsEditingLabel() : FALSE;
}

void CPVGreenroomKitMainFrame::RefreshGalleryItem(GalleryFileType type, const char* path) {
    if (AllPageView* gallery = GetGalleryView()) gallery->RefreshItem(type, path);
}
