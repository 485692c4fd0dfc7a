// The gallery pane: the upper pane of the main frame's splitter, a view
// made by its runtime class that holds the gallery dialog over its whole
// area. The main frame never calls a page: every request comes here and is
// handed to the current page, to the page of a file type (0 projects, 1
// head definition packs, 2 head animation packs; another type does nothing)
// or to all three. Without the dialog's window every request does nothing
// and answers 0 (or none).
#pragma once

#include <string>

#include "GalleryDialog.h"
#include "View.h"

class CCmdUI;
class CDaoDatabase;
class GalleryListPage;
struct ComboItemData;
struct TooltipFields;

class AllPageView : public CView {
    DECLARE_DYNCREATE(AllPageView)
public:
    AllPageView();
    ~AllPageView() override;

    int OnCreate(const CREATESTRUCT& cs) override;
    void OnSize(UINT nType, int cx, int cy) override;

    GalleryDialog& GetDialog() { return m_dialog; }

    // All pages.
    void SetOwnerWindow(CWnd* owner);  // the tab control's owner too
    void SetSelectMessage(UINT message);
    void SetDoubleClickMessage(UINT message);
    void SetListEmptiedMessage(UINT message);
    void SetPropertiesMessage(UINT message);
    void SetEditFileMessage(UINT message);
    void SetSelectionClearedMessage(UINT message);
    void SetViewModeMessage(UINT message);
    void SetCreateNewMessage(UINT message);
    void SetThumbnailSize(int cx, int cy);
    void SetTooltipFields(const TooltipFields* fields);
    void SetAutoArrange(BOOL arrange);
    void RefreshAllPages();

    // The tab control.
    void SetPageChangedMessage(UINT message);
    void SelectPage(GalleryPageIndex index);

    // The current page.
    void SetViewMode(UINT command);
    void ExecutePageCommand(UINT command);
    void ExecuteItemCommand(UINT command);
    void SortBy(UINT command);
    void UpdateSortCommand(CCmdUI* cmdUI);
    void FilterByCategory(const ComboItemData* item);
    int IsEditingLabel();

    // The page of a file type.
    void RefreshItem(int type, const std::string& path);
    // Re-reads the file's row when the page's table has it, else adds the
    // file; nothing when the table cannot be read.
    void AddOrRefreshItem(int type, const std::string& path);
    int GetSelectedPath(int type, std::string* path);
    void ArrangeIcons(int type);

    // One step of idle thumbnail work, the current page first; non-zero
    // while work is left.
    int LoadNextThumbnail();
    CDaoDatabase* GetDatabase();
    // See GalleryDialog::AddDatabaseBorrower.
    void AddDatabaseBorrower(CWnd& window, GalleryDatabaseBorrower& borrower);
    // A file error that ends the rebuild is told in a box; 0 then.
    int RebuildDatabase();

private:
    bool HasDialog() const { return m_dialog.GetSafeHwnd() != nullptr; }
    GalleryListPage* Current();
    GalleryListPage* OfType(int type);
    template <typename Fn>
    void ForAllPages(Fn fn);

    GalleryDialog m_dialog;
};
