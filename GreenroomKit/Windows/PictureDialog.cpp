/*
 * Hands a dialog window's paint, click and key events to virtual handlers through an event filter,
 * and fits the window to a bitmap. OnInitDialog installs the filter; a derived class then calls
 * PlacePicture and draws with DrawPicture from its OnPaint. PlacePicture sets m_width and m_height
 * from the bitmap, and derived classes lay out their contents by them.
 */
#include "PictureDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "AfxResources.h"
#include "ResourceLibrary.h"
#include "WindowStyles.h"

// The picture window's paint, click and key events, handed to its dialog;
// clicks and keys then take their usual way.
class PictureWindowEvents : public QObject {
public:
    explicit PictureWindowEvents(CPictureDialog* dialog) : dialog_(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint: {
                QPainter painter(static_cast<QWidget*>(watched));
                dialog_->OnPaint(painter);
                // Ends the paint event here, so the dialog's own painting does not run over the
                // picture; child controls get paint events of their own.
                return true;
            }
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) dialog_->OnLButtonUp();
                return false;
            case QEvent::KeyPress: dialog_->OnKeyDown(); return false;
            case QEvent::KeyRelease: dialog_->OnKeyUp(); return false;
            default: return false;
        }
    }

private:
    CPictureDialog* dialog_;
};

CPictureDialog::CPictureDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CPictureDialog::~CPictureDialog() {
    // By now the derived part is gone and OnPaint is pure virtual again, so no event may reach
    // this object through the filter any more.
    if (QWidget* widget = GetWidget()) widget->removeEventFilter(m_events.get());
}

BOOL CPictureDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    QDialog* dialog = GetDialogWidget();
    if (!dialog) return TRUE;
    if (m_template && !(m_template->style & WS_CAPTION)) dialog->setWindowFlag(Qt::FramelessWindowHint);
    m_events = std::make_unique<PictureWindowEvents>(this);
    dialog->installEventFilter(m_events.get());
    return TRUE;
}

void CPictureDialog::PlacePicture() {
    const ResourceLibrary* resources = AfxGetResourceHandle();
    QImage bitmap = resources ? resources->LoadBitmap(m_nBitmapId) : QImage();
    // When nothing loads, the earlier bitmap and size stay, and the window still takes that size
    // below.
    if (!bitmap.isNull()) {
        m_bitmap = std::move(bitmap);
        m_width = m_bitmap.width();
        m_height = m_bitmap.height();
    }
    QDialog* dialog = GetDialogWidget();
    if (!dialog) return;
    dialog->setFixedSize(m_width, m_height);
    dialog->move(0, 0);
    CenterWindow(dialog);
}

void CPictureDialog::DrawPicture(QPainter& painter, const QSize& size) const {
    // The source rectangle is drawn unscaled. After ReleasePicture or a failed load there is
    // nothing to draw.
    if (!m_bitmap.isNull()) painter.drawImage(QPoint(0, 0), m_bitmap, QRect(QPoint(0, 0), size));
}

void CenterWindow(QWidget* window) {
    const QWidget* owner = window->parentWidget();
    QRect area;
    if (owner && owner->isVisible() && !owner->isMinimized()) {
        area = owner->frameGeometry();
    } else {
        const QScreen* screen = owner ? owner->screen() : window->screen();
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    const QSize size = window->frameGeometry().size();
    // Half the spare room goes on each side: a 400 x 300 window in a 1920 x 1040 area at (0, 0)
    // moves to (760, 370).
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}
