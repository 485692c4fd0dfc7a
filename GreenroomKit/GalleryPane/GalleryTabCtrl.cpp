/*
 * Keeps three list pages, one per file type, under a tab control and shows one of them at a time.
 * The page objects exist from construction, but their windows only from CreatePages on, so most
 * methods check for a window before using a page. The owner sets the database pointer before
 * CreatePages or AttachDatabase, which pass it on, and DetachDatabase takes it back. Clicks and
 * SelectPage both end in SwitchTo, which changes m_current and tells the owner.
 */
#include "GalleryTabCtrl.h"

#include <QWidget>

#include "GalleryListPages.h"
#include "GalleryQuery.h"

GalleryTabCtrl::GalleryTabCtrl() {
    m_pages[PAGE_HDP] = std::make_unique<HDPListPage>();
    m_pages[PAGE_HAP] = std::make_unique<HAPListPage>();
    m_pages[PAGE_PVP] = std::make_unique<PVPListPage>();
}

GalleryTabCtrl::~GalleryTabCtrl() = default;

GalleryFileType GalleryTabCtrl::TypeOfPage(GalleryPageIndex index) {
    switch (index) {
        case PAGE_HDP: return FILETYPE_HDP;
        case PAGE_HAP: return FILETYPE_HAP;
        case PAGE_PVP: break;
    }
    return FILETYPE_PVP;
}

// May be called again: pages that have a window keep it, but the first page becomes current once
// more.
void GalleryTabCtrl::CreatePages() {
    m_current = PAGE_HDP;
    for (int i = 0; i < kPageCount; ++i) {
        GalleryListPage& page = *m_pages[i];
        if (!page.GetSafeHwnd()) {
            page.Create(page.Values().templateId, this);
            AdoptPage(&page);
        }
        page.ShowWindow(i == m_current ? SW_SHOW : SW_HIDE);
        page.SetDatabase(m_database);
    }
}

// Null for an index out of range and also for a page whose window does not exist yet, so callers
// need only one check.
GalleryListPage* GalleryTabCtrl::GetPage(int index) const {
    if (index < 0 || index >= kPageCount) return nullptr;
    GalleryListPage* page = m_pages[index].get();
    return page->GetSafeHwnd() ? page : nullptr;
}

GalleryListPage* GalleryTabCtrl::GetPageOfType(int type) const {
    switch (type) {
        case FILETYPE_PVP: return GetPage(PAGE_PVP);
        case FILETYPE_HDP: return GetPage(PAGE_HDP);
        case FILETYPE_HAP: return GetPage(PAGE_HAP);
        default: return nullptr;
    }
}

// The pointer goes to every page, but only those with a window load their whole table.
void GalleryTabCtrl::AttachDatabase() {
    for (auto& page : m_pages) page->SetDatabase(m_database);
    for (int i = 0; i < kPageCount; ++i) {
        GalleryListPage* page = GetPage(i);
        if (!page) continue;
        const DaoSelect whole = GalleryQuery::WholeTable(TypeOfPage(static_cast<GalleryPageIndex>(i)));
        page->SetQuery(whole);
        page->Load(whole);
        page->WriteTotal(0);
    }
}

// Each page loses the pointer before its list is cleared, so clearing cannot reach a database
// about to be closed.
void GalleryTabCtrl::DetachDatabase() {
    m_database = nullptr;
    for (auto& page : m_pages) {
        page->SetDatabase(nullptr);
        if (page->GetSafeHwnd()) page->ClearList();
    }
}

void GalleryTabCtrl::OnLButtonDown(UINT nFlags, QPoint point) {
    CTabCtrl::OnLButtonDown(nFlags, point);
    // Read after the base class has handled the click, when the focus is already on the clicked
    // tab.
    const int focused = GetCurFocus();
    if (focused >= 0 && focused < kPageCount && focused != m_current)
        SwitchTo(static_cast<GalleryPageIndex>(focused));
}

void GalleryTabCtrl::SelectPage(GalleryPageIndex index) {
    if (index == m_current || index < 0 || index >= kPageCount) return;
    SetCurSel(index);
    SwitchTo(index);
}

void GalleryTabCtrl::SwitchTo(GalleryPageIndex index) {
    // The old page must be hidden before m_current changes, as GetCurrentPage then answers with
    // the new one.
    if (GalleryListPage* page = GetCurrentPage()) page->ShowWindow(SW_HIDE);
    m_current = index;
    if (GalleryListPage* page = GetCurrentPage()) {
        page->ShowWindow(SW_SHOW);
        if (QWidget* widget = page->GetWidget()) widget->setFocus();
        page->NotifySelection();
    }
    // The message carries the file type, not the page index.
    if (m_owner && m_pageChangedMessage)
        m_owner->PostMessage(m_pageChangedMessage, static_cast<WPARAM>(TypeOfPage(index)), 0);
}

void GalleryTabCtrl::OnSize(UINT nType, int cx, int cy) {
    CTabCtrl::OnSize(nType, cx, cy);
    QRect item;
    if (!GetItemRect(0, &item)) return;
    const QRect client = GetClientRect();
    // Windows rectangles: right and bottom lie just outside.
    const int x = item.left();
    // The pages start 5 below the tabs and end 3 short of the right and bottom edges. A first tab
    // at (2, 2) with height 20 in a 400 by 300 client gives x 2, y 27, width 395 and height 270.
    const int y = item.top() + item.height() + 5;
    const int width = client.width() - item.left() - 3;
    const int height = client.height() - y - 3;
    for (auto& page : m_pages) {
        QWidget* widget = page->GetSafeHwnd() ? page->GetWidget() : nullptr;
        if (!widget) continue;
        widget->hide();
        widget->raise();
        // A client smaller than the tab row gives negative sizes, which become 0.
        widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    }
    if (GalleryListPage* page = GetCurrentPage()) page->ShowWindow(SW_SHOW);
}

// Asks the visible page first, then the others, and stops at the first nonzero answer; 0 means no
// page had one. Each row of kOrder must begin with the page whose index selects it.
int GalleryTabCtrl::LoadNextThumbnail() {
    static constexpr GalleryPageIndex kOrder[kPageCount][kPageCount] = {
        {PAGE_HDP, PAGE_HAP, PAGE_PVP},
        {PAGE_HAP, PAGE_HDP, PAGE_PVP},
        {PAGE_PVP, PAGE_HDP, PAGE_HAP},
    };
    for (GalleryPageIndex index : kOrder[m_current]) {
        if (GalleryListPage* page = GetPage(index)) {
            if (const int answer = page->LoadNextThumbnail()) return answer;
        }
    }
    return 0;
}
