/*
 * Hosts the dialog in a docked bar and sizes both from one base rectangle and the zoom. Create
 * measures the client area once; DialogRect scales that measurement, and the layout calculation,
 * OnSize and SetZoom take its result, so bar and dialog agree. Command updates pass through to the
 * dialog.
 */
#include "ProjectWindowBar.h"

#include <QDialog>

#include "CmdUI.h"
#include "ResizeWatcher.h"
#include "ResourceIds.h"

namespace {

// Room below the dialog's area at zoom 1 that the bar keeps at every zoom.
constexpr int kBottomMargin = 15;

}  // namespace

CProjectWindowBar::CProjectWindowBar(int32_t cpuPath, MixerBackend* mixer) : m_dialog(cpuPath, mixer) {}

// The hook calls OnSize on this object, so it goes before the dialog it moves.
CProjectWindowBar::~CProjectWindowBar() {
    m_sizeHooks.reset();
}

BOOL CProjectWindowBar::Create(const QString& windowName, CWnd* pParentWnd, int width, int height, UINT nID,
                               DWORD dwStyle) {
    if (!CFixedControlBar::Create(windowName, pParentWnd, width, height, nID, dwStyle)) return FALSE;
    QWidget* client = GetClientWidget();
    if (!m_dialog.Create(IDD_PROJECT_WINDOW, this)) return FALSE;
    // Made as a window of its own; it lives inside the bar's client area.
    QDialog* dialog = m_dialog.GetDialogWidget();
    dialog->setParent(client, Qt::Widget);
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect area = client->rect();
    // Kept unzoomed, so repeated zooms start from the same numbers and truncation does not build
    // up.
    m_baseRect = QRect(area.left(), area.top(), area.width(), area.height() - kBottomMargin);
    dialog->setGeometry(DialogRect());
    dialog->show();
    m_sizeHooks = std::make_unique<ResizeWatcher>(client, [this](int, int) { OnSize(); });
    // With the base rectangle set, CalcFixedLayout now answers with the zoomed size.
    RecalcFixedLayout();
    return TRUE;
}

// A base of 200 x 185 at zoom 1.5 gives 300 x 292: 277.5 is cut to 277, then 15 is added unscaled.
QRect CProjectWindowBar::DialogRect() const {
    return QRect(m_baseRect.left(), m_baseRect.top(), static_cast<int>(m_baseRect.width() * m_dZoom),
                 static_cast<int>(m_baseRect.height() * m_dZoom) + kBottomMargin);
}

QSize CProjectWindowBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // Until the dialog exists the bar keeps the size it was created with.
    if (!m_baseRect.isValid()) return CFixedControlBar::CalcFixedLayout(bStretch, bHorz);
    return DialogRect().size();
}

void CProjectWindowBar::OnSize() {
    if (m_dialog.GetWidget()) m_dialog.MoveWindow(DialogRect().x(), DialogRect().y(), DialogRect().width(),
                                                  DialogRect().height());
}

// The dialog takes the factor before it is moved, as its own resize handling places the children
// by it.
void CProjectWindowBar::SetZoom(double zoom) {
    m_dZoom = zoom;
    m_dialog.SetZoom(zoom);
    OnSize();
    RecalcFixedLayout();
}

// True lets the caller ask the dialog; on false the command has already been disabled here.
bool CProjectWindowBar::Forward(CCmdUI* pCmdUI) {
    if (GetSafeHwnd() && m_dialog.GetWidget()) return true;
    pCmdUI->Enable(FALSE);
    return false;
}

void CProjectWindowBar::OnUpdatePlay(CCmdUI* pCmdUI) {
    if (Forward(pCmdUI)) m_dialog.OnUpdatePlay(pCmdUI);
}

void CProjectWindowBar::OnUpdateStop(CCmdUI* pCmdUI) {
    if (Forward(pCmdUI)) m_dialog.OnUpdateStop(pCmdUI);
}

void CProjectWindowBar::OnUpdateTest(CCmdUI* pCmdUI) {
    if (Forward(pCmdUI)) m_dialog.OnUpdateTest(pCmdUI);
}

void CProjectWindowBar::OnUpdateMute(CCmdUI* pCmdUI) {
    m_dialog.OnUpdateMute(pCmdUI);
}
