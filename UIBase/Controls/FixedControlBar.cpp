/*
 * Builds a dock widget with a plain client widget inside and pins the client to the size that the
 * virtual CalcFixedLayout reports. Create checks parent and size before it changes anything, so a
 * refused call leaves the bar as it was. The bar registers with its parent only when that parent
 * is a frame window.
 */
#include "FixedControlBar.h"

#include <QDockWidget>

#include "FrameWnd.h"
#include "WindowStyles.h"

BOOL CFixedControlBar::Create(const QString& windowName, CWnd* pParentWnd, int width, int height, UINT,
                              UINT nID, DWORD dwStyle) {
    return Create(windowName, pParentWnd, width, height, nID, dwStyle);
}

BOOL CFixedControlBar::Create(const QString& windowName, CWnd* pParentWnd, int width, int height, UINT nID,
                              DWORD dwStyle) {
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    if (!parent || width < 0 || height < 0) return FALSE;
    m_dwBarStyle = dwStyle & CBRS_ALL;
    // Drops the low word and bit 0x00400000 of the style, then adds WS_CLIPCHILDREN.
    m_dwStyle = (dwStyle & 0xFFBF0000) | WS_CLIPCHILDREN;
    m_createSize = QSize(width, height);
    m_pParent = pParentWnd;
    m_nID = nID;
    auto* dock = new QDockWidget(windowName, parent);
    dock->setObjectName(kRuntimeClassName);
    auto* client = new QWidget(dock);
    client->setCursor(Qt::ArrowCursor);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    client->setPalette(palette);
    dock->setWidget(client);
    Attach(dock, true);
    // Must follow Attach: the client is found through the attached dock, and without one nothing
    // is sized.
    RecalcFixedLayout();
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
        frame->AddControlBar(this);
        m_pDockSite = frame;
    }
    dock->setVisible(m_dwStyle & WS_VISIBLE);
    return TRUE;
}

QSize CFixedControlBar::CalcFixedLayout(BOOL, BOOL) {
    return m_createSize;
}

void CFixedControlBar::RecalcFixedLayout() {
    if (QWidget* client = GetClientWidget()) client->setFixedSize(CalcFixedLayout(FALSE, TRUE));
}

QDockWidget* CFixedControlBar::GetDockWidget() const {
    return qobject_cast<QDockWidget*>(GetWidget());
}

QWidget* CFixedControlBar::GetClientWidget() const {
    QDockWidget* dock = GetDockWidget();
    return dock ? dock->widget() : nullptr;
}
