// The query result pane: the lower pane of the main frame's splitter, which
// makes it by its runtime class. It holds the query result dialog over its
// whole area and hands it the frame's calls; every call does nothing while
// the dialog has no window. It is never lower than its status bar and a row
// of thumbnails.
#pragma once

#include <QString>

#include "QueryResultDialog.h"
#include "View.h"

class CDaoDatabase;
struct TooltipFields;

class ShowQuery : public CView {
    DECLARE_DYNCREATE(ShowQuery)

public:
    ShowQuery() = default;
    ~ShowQuery() override;

    int OnCreate(const CREATESTRUCT& cs) override;
    void OnSize(UINT nType, int cx, int cy) override;

    // See QueryResultDialog for the messages the owner gets.
    void SetOwnerWindow(CWnd* owner);
    void SetSelectMessage(UINT message);
    void SetDoubleClickMessage(UINT message);
    void SetListEmptiedMessage(UINT message);

    void RunQuery(CDaoDatabase* database, const QString& where, int kind);
    // Accepted and without effect: results are always 64 x 64.
    void SetThumbnailSize(int cx, int cy);
    void SetAutoArrange(BOOL arrange);
    // A null pointer changes nothing.
    void SetTooltipFields(const TooltipFields* fields);
    void ClearResults();

    QueryResultDialog& GetResultDialog() { return m_dialog; }

private:
    bool HasDialog() const { return m_dialog.GetSafeHwnd() != nullptr; }

    QueryResultDialog m_dialog;
};
