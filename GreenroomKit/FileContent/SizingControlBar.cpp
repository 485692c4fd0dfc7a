#include "SizingControlBar.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QVBoxLayout>

#include "FrameWnd.h"
#include "ResizeWatcher.h"
#include "WindowStyles.h"

BOOL CSizingControlBar::Create(const QString& windowName, CWnd* pParentWnd, QSize defaultSize, BOOL,
                               UINT nID, DWORD dwStyle) {
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    if (!parent) return FALSE;
    m_pParent = pParentWnd;
    m_nID = nID;
    auto* dock = new QDockWidget(windowName, parent);
    dock->setObjectName(windowName);
    // The dock takes the free height of its column, its client filling it:
    // a client that expands gives the column's layout one place for what is
    // left over, so it lays out the same after every restore, and the
    // client's window covers all of it.
    auto* holder = new QWidget(dock);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(holder);
    client->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    stack->addWidget(client, 1, Qt::AlignLeft);
    dock->setWidget(holder);
    m_client = client;
    // Owned by the client area, which it watches.
    (new ResizeWatcher(client, [this](int cx, int cy) { OnSize(cx, cy); }))->setParent(client);
    Attach(dock, true);
    SetDockedSize(defaultSize);
    if (auto* main = qobject_cast<QMainWindow*>(parent)) main->addDockWidget(Qt::LeftDockWidgetArea, dock);
    if (OnCreate() == -1) {
        DestroyWindow();
        return FALSE;
    }
    // A frame's bars get its idle command-UI updates.
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
        frame->AddControlBar(this);
        m_pDockSite = frame;
    }
    dock->setVisible(dwStyle & WS_VISIBLE);
    return TRUE;
}

void CSizingControlBar::SetDockedSize(QSize size) {
    m_dockedSize = size;
    QWidget* client = GetClientWidget();
    if (!client) return;
    // The width is the bar's; the bars of a row share its whole length, so
    // the height is the least it gets and the bar fills what its row leaves.
    client->setFixedWidth(size.width());
    client->setMinimumHeight(size.height());
    client->setMaximumHeight(QWIDGETSIZE_MAX);
}

QSize CSizingControlBar::GetDockedSize() const {
    return m_dockedSize;
}

QDockWidget* CSizingControlBar::GetDockWidget() const {
    return qobject_cast<QDockWidget*>(GetWidget());
}

QWidget* CSizingControlBar::GetClientWidget() const {
    return GetDockWidget() ? m_client.data() : nullptr;
}
