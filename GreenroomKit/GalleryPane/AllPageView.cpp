#include "AllPageView.h"

#include <QDialog>

#include "GalleryListPage.h"

IMPLEMENT_DYNCREATE(AllPageView, CView)

AllPageView::AllPageView() = default;
AllPageView::~AllPageView() = default;

int AllPageView::OnCreate(const CREATESTRUCT& cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    if (!m_dialog.Create(GalleryDialog::IDD, this)) return 0;
    // Made as a window of its own; it lives inside the view.
    QWidget* dialog = m_dialog.GetWidget();
    dialog->setParent(GetWidget(), Qt::Widget);
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_dialog.MoveWindow(0, 0, cs.cx, cs.cy);
    m_dialog.ShowWindow(SW_SHOW);
    return 0;
}

void AllPageView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (HasDialog()) m_dialog.MoveWindow(0, 0, cx, cy);
}

template <typename Fn>
void AllPageView::ForAllPages(Fn fn) {
    if (!HasDialog()) return;
    for (int i = 0; i < GalleryTabCtrl::kPageCount; ++i) {
        if (GalleryListPage* page = Tabs().GetPage(i)) fn(*page);
    }
}

void AllPageView::SetOwnerWindow(CWnd* owner) {
    if (!HasDialog()) return;
    ForAllPages([owner](GalleryListPage& page) { page.SetOwnerWindow(owner); });
    Tabs().SetOwnerWindow(owner);
}

void AllPageView::SetPageChangedMessage(UINT message) {
    if (HasDialog()) Tabs().SetPageChangedMessage(message);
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

void AllPageView::RefreshItem(int type, const QString& path) {
    if (!HasDialog()) return;
    if (GalleryListPage* page = Tabs().GetPageOfType(type)) page->RefreshItem(path.toStdString());
}

void AllPageView::SelectPage(GalleryPageIndex index) {
    if (HasDialog()) Tabs().SelectPage(index);
}

int AllPageView::LoadNextThumbnail() {
    return HasDialog() ? Tabs().LoadNextThumbnail() : 0;
}

CDaoDatabase* AllPageView::GetDatabase() {
    return HasDialog() ? m_dialog.GetDatabase() : nullptr;
}

int AllPageView::RebuildDatabase() {
    if (!HasDialog()) return 0;
    try {
        return m_dialog.RebuildDatabase(0);
    } catch (const std::system_error& error) {
        ReportFileError(error);
        return 0;
    }
}
