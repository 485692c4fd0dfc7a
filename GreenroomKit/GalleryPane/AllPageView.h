// The gallery pane: the upper pane of the main frame's splitter, a view
// made by its runtime class that holds the gallery dialog over its whole
// area. The main frame never calls a page: every request comes here and is
// handed to the dialog's tab control. Without the dialog's window every
// request does nothing and answers 0 (or none).
#pragma once

#include <QString>

#include "GalleryDialog.h"
#include "View.h"

class CDaoDatabase;
struct TooltipFields;

class AllPageView : public CView {
    DECLARE_DYNCREATE(AllPageView)
public:
    AllPageView();
    ~AllPageView() override;

    int OnCreate(const CREATESTRUCT& cs) override;
    void OnSize(UINT nType, int cx, int cy) override;

    GalleryDialog& GetDialog() { return m_dialog; }

    void SetOwnerWindow(CWnd* owner);
    void SetPageChangedMessage(UINT message);
    void SetThumbnailSize(int cx, int cy);
    void SetTooltipFields(const TooltipFields* fields);
    void SetAutoArrange(BOOL arrange);
    void RefreshAllPages();
    // By file type (0-2); another type does nothing.
    void RefreshItem(int type, const QString& path);
    void SelectPage(GalleryPageIndex index);
    // One step of idle thumbnail work; non-zero while work is left.
    int LoadNextThumbnail();
    CDaoDatabase* GetDatabase();
    int RebuildDatabase();

private:
    bool HasDialog() const { return m_dialog.GetSafeHwnd() != nullptr; }
    GalleryTabCtrl& Tabs() { return m_dialog.GetTabCtrl(); }
    template <typename Fn>
    void ForAllPages(Fn fn);

    GalleryDialog m_dialog;
};
