// The gallery's tab control: the three list pages as its children, laid out
// below the tabs, one shown at a time. It hands the database to the pages
// and answers, per request, for the current page, the page of a file type or
// all three.
#pragma once

#include <array>
#include <memory>

#include "GalleryFileType.h"
#include "TabCtrl.h"

class CDaoDatabase;
class GalleryListPage;

enum GalleryPageIndex : int {
    PAGE_HDP = 0,
    PAGE_HAP = 1,
    PAGE_PVP = 2,
};

class GalleryTabCtrl : public CTabCtrl {
public:
    static constexpr int kPageCount = 3;

    GalleryTabCtrl();
    ~GalleryTabCtrl() override;

    // Makes the three pages (the head definition page shown, the others
    // hidden) and gives them the tab control's database.
    void CreatePages();

    // The page at an index, or of a file type; none without a window or for
    // another value.
    GalleryListPage* GetPage(int index) const;
    GalleryListPage* GetPageOfType(int type) const;
    GalleryListPage* GetCurrentPage() const { return GetPage(m_current); }
    GalleryPageIndex GetCurrentIndex() const { return m_current; }

    static GalleryFileType TypeOfPage(GalleryPageIndex index);

    void SetDatabase(CDaoDatabase* database) { m_database = database; }
    CDaoDatabase* GetDatabase() const { return m_database; }
    // The pages get the database and load their whole tables.
    void AttachDatabase();
    // The pages forget the database and empty their lists.
    void DetachDatabase();

    void SetOwnerWindow(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwnerWindow() const { return m_owner; }
    void SetPageChangedMessage(UINT message) { m_pageChangedMessage = message; }

    // Makes that page current, as a click on its tab does.
    void SelectPage(GalleryPageIndex index);

    // One step of idle thumbnail work: the current page first, then the
    // others in page order. Non-zero while any page has work left.
    int LoadNextThumbnail();

    void OnLButtonDown(UINT nFlags, QPoint point) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void SwitchTo(GalleryPageIndex index);

    std::array<std::unique_ptr<GalleryListPage>, kPageCount> m_pages;
    CDaoDatabase* m_database = nullptr;
    GalleryPageIndex m_current = PAGE_HDP;
    CWnd* m_owner = nullptr;
    UINT m_pageChangedMessage = 0;
};
