// The frame's client area and the calls the application makes on the
// gallery. The client area holds the gallery pane alone: the query result
// pane's library cannot yet be linked beside the File Content Window (both
// define a class ResizeWatcher), so its row is left out until it can.
#include "AllPageView.h"
#include "GalleryMessages.h"
#include "MainFrame.h"
#include "WindowStyles.h"

BOOL CPVGreenroomKitMainFrame::OnCreateClient() {
    if (!m_splitter.CreateStatic(this, 1, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(AllPageView), QSize(500, 300))) {
        m_splitter.DestroyWindow();
        return FALSE;
    }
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
    return TRUE;
}

AllPageView* CPVGreenroomKitMainFrame::GetGalleryView() const {
    return dynamic_cast<AllPageView*>(m_splitter.GetPane(0, 0));
}

ShowQuery* CPVGreenroomKitMainFrame::GetQueryView() const {
    return nullptr;  // no query row yet (see above)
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
