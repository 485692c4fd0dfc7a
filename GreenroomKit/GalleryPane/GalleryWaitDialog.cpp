/*
 * Creates the wait window, centres it on its visible parent or else on the screen's available
 * area, then shows and paints it within one call.
 */
#include "GalleryWaitDialog.h"

#include <QDialog>
#include <QScreen>

#include "WindowPainting.h"

GalleryWaitDialog::GalleryWaitDialog(CWnd* parent) : CDialog(IDD, parent) {}

BOOL GalleryWaitDialog::Open() {
    if (!Create(IDD, m_pParent)) return FALSE;
    QWidget* widget = GetWidget();
    // Changing a window flag hides a Qt widget, so this has to come before ShowWindow.
    widget->setWindowFlag(Qt::WindowStaysOnTopHint);
    QWidget* parent = m_pParent ? m_pParent->GetWidget() : nullptr;
    QRect area;
    if (parent && parent->isVisible()) area = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    else if (QScreen* screen = widget->screen()) area = screen->availableGeometry();
    QRect frame = widget->frameGeometry();
    frame.moveCenter(area.center());
    widget->move(frame.topLeft());
    ShowWindow(SW_SHOW);
    PaintWindowNow(widget);
    return TRUE;
}
