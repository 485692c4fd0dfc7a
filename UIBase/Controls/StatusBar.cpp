#include "StatusBar.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>

#include "AfxResources.h"
#include "CmdUI.h"
#include "FrameWnd.h"

QStatusBar* CStatusBar::GetStatusBarCtrl() const {
    return qobject_cast<QStatusBar*>(GetWidget());
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD, UINT nID) {
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    if (!parent) return FALSE;
    m_pParent = pParentWnd;
    m_nID = nID;
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    Attach(bar, true);
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd); frame && frame->GetMainWindow()) {
        frame->GetMainWindow()->setStatusBar(bar);
        frame->AddControlBar(this);
        m_pDockSite = frame;
    } else {
        const int height = bar->sizeHint().height();
        bar->setGeometry(0, parent->height() - height, parent->width(), height);
        bar->show();
    }
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    QStatusBar* bar = GetStatusBarCtrl();
    if (!bar || nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
    for (Pane& pane : m_panes) delete pane.label;
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray[i];
        pane.label = new QLabel(bar);
        pane.label->setTextFormat(Qt::PlainText);  // panes show names and paths
        pane.label->setText(pane.id == ID_SEPARATOR ? QString() : AfxLoadString(pane.id));
        pane.label->setFrameShape(QFrame::Panel);
        pane.label->setFrameShadow(QFrame::Sunken);
        // The first pane takes the room the others leave, as MFC's stretchy pane.
        if (i == 0) bar->addWidget(pane.label, 1);
        else bar->addPermanentWidget(pane.label);
        m_panes.push_back(pane);
    }
    KeepPanesApart();
    return TRUE;
}

void CStatusBar::KeepPanesApart() {
    QStatusBar* bar = GetStatusBarCtrl();
    if (!bar || m_pDockSite || !bar->layout()) return;
    // A layout squeezed below its panes' widths would lay fixed-width panes
    // over each other; a bar in a window too narrow for it keeps its panes'
    // width and the window cuts it off at its edge, as MFC's does.
    bar->layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].id : 0;
}

int CStatusBar::CommandToIndex(UINT nID) const {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == nID) return static_cast<int>(i);
    }
    return -1;
}

QLabel* CStatusBar::GetPane(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].label : nullptr;
}

BOOL CStatusBar::SetPaneText(int nIndex, const QString& text) {
    QLabel* pane = GetPane(nIndex);
    if (!pane) return FALSE;
    pane->setText(text);
    return TRUE;
}

QString CStatusBar::GetPaneText(int nIndex) const {
    QLabel* pane = GetPane(nIndex);
    return pane ? pane->text() : QString();
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target, BOOL) {
    // As in MFC, a pane without a handler stays as it is: panes show text,
    // they are no commands to disable.
    for (Pane& pane : m_panes) {
        if (pane.id == ID_SEPARATOR) continue;
        CCmdUI ui(pane.label, pane.id);
        ui.DoUpdate(target, FALSE);
    }
}
