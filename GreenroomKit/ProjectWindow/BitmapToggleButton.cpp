#include "BitmapToggleButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "AfxResources.h"
#include "ResourceLibrary.h"

CBitmapToggleButton::CBitmapToggleButton(QWidget* parent) : QAbstractButton(parent) {}

void CBitmapToggleButton::SetBitmaps(uint32_t normal, uint32_t pushed, uint32_t focus, uint32_t disabled) {
    m_normal = normal;
    m_pushedBitmap = pushed;
    m_focus = focus;
    m_disabled = disabled;
    update();
}

void CBitmapToggleButton::SetState(bool pushed) {
    m_pushed = pushed;
    update();
}

// Drawn from the button's own pushed flag, never from Qt's "down", which a
// focus change clears.
uint32_t CBitmapToggleButton::CurrentBitmap() const {
    if (!isEnabled() && m_disabled) return m_disabled;
    if (hasFocus() && m_focus) return m_focus;
    return m_pushed ? m_pushedBitmap : m_normal;
}

void CBitmapToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ResourceLibrary* program = AfxGetInstanceHandle();
    const uint32_t id = CurrentBitmap();
    const QImage bitmap = program && id ? program->LoadBitmap(id) : QImage();
    if (!bitmap.isNull()) painter.drawImage(rect(), bitmap);
}

// The press only toggles the state; the click the dialog hears comes with the
// release, so the default press handling (which would set the look again) is
// kept out.
void CBitmapToggleButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractButton::mousePressEvent(event);
    SetState(!m_pushed);
    event->accept();
}

void CBitmapToggleButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractButton::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit clicked(m_pushed);
    event->accept();
}
