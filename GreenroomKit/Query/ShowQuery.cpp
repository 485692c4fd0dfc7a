/*
 * Creates the result dialog once the view's own window exists and from then on passes size changes
 * and the frame's calls on to it. The forwarding methods check the dialog's window first, so a
 * call made before creation, or after the dialog could not be made, is dropped and not kept for
 * later. The frame therefore has to set the owner and its messages after the pane is created.
 */
#include "ShowQuery.h"

#include <QDialog>

IMPLEMENT_DYNCREATE(ShowQuery, CView)

ShowQuery::~ShowQuery() {
    // The dialog's window lives inside the view's: it goes first.
    m_dialog.DestroyWindow();
}

int ShowQuery::OnCreate(const CREATESTRUCT& cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    // Zero lets the view's window live on without its dialog; in MFC, -1 from OnCreate would make
    // the creation of the pane itself fail.
    if (!m_dialog.Create(QueryResultDialog::IDD, this)) return 0;  // the pane stays empty
    EmbedChild(m_dialog, cs.cx, cs.cy);
    // The splitter opens the pane no lower than this.
    GetWidget()->setMinimumHeight(m_dialog.GetMinimumPaneHeight());
    return 0;
}

void ShowQuery::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (HasDialog()) m_dialog.MoveWindow(0, 0, cx, cy);
}

void ShowQuery::SetOwnerWindow(CWnd* owner) {
    if (HasDialog()) m_dialog.SetOwnerWindow(owner);
}

void ShowQuery::SetSelectMessage(UINT message) {
    if (HasDialog()) m_dialog.SetSelectMessage(message);
}

void ShowQuery::SetDoubleClickMessage(UINT message) {
    if (HasDialog()) m_dialog.SetDoubleClickMessage(message);
}

void ShowQuery::SetListEmptiedMessage(UINT message) {
    if (HasDialog()) m_dialog.SetListEmptiedMessage(message);
}

void ShowQuery::RunQuery(CDaoDatabase* database, const QString& where, int kind) {
    if (HasDialog()) m_dialog.RunQuery(database, where, kind);
}

void ShowQuery::SetThumbnailSize(int, int) {}

void ShowQuery::SetAutoArrange(BOOL arrange) {
    if (HasDialog()) m_dialog.SetAutoArrange(arrange);
}

void ShowQuery::SetTooltipFields(const TooltipFields* fields) {
    if (HasDialog()) m_dialog.SetTooltipFields(fields);
}

void ShowQuery::ClearResults() {
    if (HasDialog()) m_dialog.ClearResults();
}
