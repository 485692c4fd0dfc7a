/*
 * Draws a combo box whose border follows the mouse, and lays a text over it when locked. An event
 * filter passes mouse, paint and timer events to the window. A mouse move starts the timer, each
 * tick compares button and cursor with the shared hover flag, and DrawBorder stores the outcome
 * and asks for a repaint. The paint event then comes back through the filter to PaintBorder, which
 * reads the stored kind and colours.
 */
#include "HoverComboBox.h"

#include <QBasicTimer>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimerEvent>
#include <algorithm>

#include "WindowStyles.h"

unsigned char CHoverComboBox::s_hover = 0;

// The combo's mouse, paint and timer events, handed to its window; the
// combo's own handling runs as well.
class HoverComboHooks : public QObject {
public:
    explicit HoverComboHooks(CHoverComboBox* combo) : combo_(combo) {}
    // Lives here because a QBasicTimer delivers its ticks to a QObject; the combo window starts
    // and stops it through Hooks().
    QBasicTimer timer;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove: combo_->OnMouseMove(); break;
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) combo_->OnLButtonDown();
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) combo_->OnLButtonUp();
                break;
            case QEvent::Paint: {
                // The combo paints itself first; the border goes on top.
                watched->event(event);
                QPainter painter(static_cast<QWidget*>(watched));
                combo_->PaintBorder(painter);
                // The direct event() call above does not pass through event filters, so it cannot
                // come back here. Returning true stops Qt from delivering the paint a second time,
                // which would cover the border.
                return true;
            }
            default: break;
        }
        return false;
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        // Turns Qt's own timer id into the fixed id that OnTimer checks.
        if (event->timerId() == timer.timerId()) combo_->OnTimer(kHoverTimerId);
    }

private:
    CHoverComboBox* combo_;
};

BOOL CHoverComboBox::Create(DWORD dwStyle, const QRect& rect, CWnd* pParentWnd, UINT nID) {
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    if (!parent) return FALSE;
    auto* combo = new QComboBox(parent);
    // The low two bits pick the kind of combo, so they are compared as a whole: CBS_DROPDOWNLIST
    // (3) contains the CBS_DROPDOWN bit (2) but must not become editable.
    combo->setEditable((dwStyle & 0x3) == CBS_DROPDOWN);
    // The height of rect is ignored; the closed combo takes its natural height.
    combo->setGeometry(rect.x(), rect.y(), rect.width(), combo->sizeHint().height());
    combo->setVisible(dwStyle & WS_VISIBLE);
    AttachControl(combo, pParentWnd, nID, true);
    return TRUE;
}

void CHoverComboBox::PreSubclassWindow() {
    QComboBox* combo = GetComboBox();
    // Without tracking, Qt reports moves only while a button is down, and hovering would not start
    // the timer.
    combo->setMouseTracking(true);
    HookEvents(std::make_unique<HoverComboHooks>(this));
    const QPalette& palette = combo->palette();
    // Both edges get the button colour, so the outer frame does not stand out until DrawBorder
    // changes it.
    m_topLeft = m_bottomRight = palette.color(QPalette::Button);
}

bool CHoverComboBox::CursorInside() const {
    QComboBox* combo = GetComboBox();
    // Asks for the cursor's position now instead of relying on an event, so a timer tick can
    // notice that the mouse has left.
    return combo && combo->rect().contains(combo->mapFromGlobal(QCursor::pos()));
}

void CHoverComboBox::OnMouseMove() {
    // Starting a running timer restarts it, so the tick comes 10 ms after the latest move.
    if (auto* hooks = static_cast<HoverComboHooks*>(Hooks())) hooks->timer.start(kHoverTimerMs, hooks);
}

void CHoverComboBox::OnLButtonDown() {
    m_bPressed = 1;
}

void CHoverComboBox::OnLButtonUp() {
    m_bPressed = 0;
    // The whole window is painted again: flat, as every paint starts.
    DrawBorder(Flat, GetComboBox()->palette().color(QPalette::Button), GetComboBox()->palette().color(QPalette::Button));
}

void CHoverComboBox::OnTimer(UINT nIDEvent) {
    QComboBox* combo = GetComboBox();
    if (nIDEvent != kHoverTimerId || !combo || !Hooks()) return;
    QBasicTimer& timer = static_cast<HoverComboHooks*>(Hooks())->timer;
    const QPalette& palette = combo->palette();
    // A press ends the polling, and the pushed border is drawn only if the hover flag was set.
    // Clearing the flag lets the first move after the release light the combo again. A move during
    // the press restarts the timer, but with the flag at 0 the next tick just stops it.
    if (m_bPressed) {
        timer.stop();
        if (s_hover) {
            DrawBorder(Pushed, palette.color(QPalette::Dark), palette.color(QPalette::Light));
            s_hover = 0;
        }
    } else if (CursorInside()) {
        // While the cursor stays inside, the timer keeps running but the border is set only once.
        if (!s_hover) {
            s_hover = 1;
            DrawBorder(Raised, palette.color(QPalette::Dark), palette.color(QPalette::Light));
        }
    } else {
        timer.stop();
        if (s_hover) {
            DrawBorder(Flat, palette.color(QPalette::Button), palette.color(QPalette::Button));
            s_hover = 0;
        }
    }
}

void CHoverComboBox::DrawBorder(int kind, const QColor& topLeft, const QColor& bottomRight) {
    m_kind = kind;
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    if (QComboBox* combo = GetComboBox()) combo->update();
}

namespace {

// QRect's right() and bottom() are the last pixels inside the rectangle, so all four edges lie
// within r.
void FrameRect(QPainter& p, const QRect& r, const QColor& c) {
    p.fillRect(r.x(), r.y(), r.width(), 1, c);
    p.fillRect(r.x(), r.bottom(), r.width(), 1, c);
    p.fillRect(r.x(), r.y(), 1, r.height(), c);
    p.fillRect(r.right(), r.y(), 1, r.height(), c);
}

// Top and left edges in one colour, bottom and right in the other, the
// bottom-right colour owning both far corners.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // For a 10 by 5 rectangle at (0, 0), the top edge covers x 0 to 8 and the left edge y 0 to 3,
    // which leaves (9, 0) and (0, 4) to bottomRight.
    p.fillRect(r.x(), r.y(), r.width() - 1, 1, topLeft);
    p.fillRect(r.x(), r.y(), 1, r.height() - 1, topLeft);
    p.fillRect(r.right(), r.y(), 1, r.height(), bottomRight);
    p.fillRect(r.x(), r.bottom(), r.width(), 1, bottomRight);
}

// The rectangle the combo's style gives its drop-down arrow.
QRect ArrowRect(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
}

}  // namespace

// Works inwards from the combo's edge, one pixel per frame. For a 100 by 24 combo whose arrow
// starts at x 80, the outer frame covers x 0 to 99, the next 1 to 98, and the button 80 to 97 by y
// 2 to 21. Two face-coloured frames shrink the button to 82 to 95 by 4 to 19, and the border kind
// then adjusts that.
void CHoverComboBox::PaintBorder(QPainter& p) const {
    QComboBox* combo = GetComboBox();
    const QPalette& palette = combo->palette();
    const QColor face = palette.color(QPalette::Button);
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor highlight = palette.color(QPalette::Light);
    const bool enabled = combo->isEnabled();
    QRect r = combo->rect();
    Draw3dRect(p, r, m_topLeft, m_bottomRight);
    r.adjust(1, 1, -1, -1);
    FrameRect(p, r, enabled ? face : highlight);
    r.adjust(1, 1, -1, -1);
    // The drop-down button: from where the style draws the combo's arrow to
    // the right edge.
    QRect button = r;
    // Keeps the button inside the two outer frames if the style starts its arrow further left.
    button.setLeft(std::max(r.left(), ArrowRect(combo).left()));
    FrameRect(p, button, face);
    button.adjust(1, 1, -1, -1);
    FrameRect(p, button, face);
    button.adjust(1, 1, -1, -1);
    if (!enabled) return;
    switch (m_kind) {
        case Flat:
            button.adjust(0, -1, 0, 1);
            FrameRect(p, button, highlight);
            // The second frame starts one pixel further left, so the flat button has a left edge
            // two pixels wide.
            button.adjust(-1, 0, 0, 0);
            FrameRect(p, button, highlight);
            break;
        case Raised:
            button.adjust(0, -1, 0, 1);
            Draw3dRect(p, button, highlight, shadow);
            break;
        case Pushed:
            button.adjust(0, -1, 0, 1);
            // Moves the frame one pixel right and down, and the swapped colours below make it look
            // sunken.
            button.translate(1, 1);
            Draw3dRect(p, button, shadow, highlight);
            break;
        default: break;
    }
}

QLabel* CLockableComboBox::GetOverlay() const {
    return m_overlay ? qobject_cast<QLabel*>(m_overlay->GetWidget()) : nullptr;
}

int CLockableComboBox::CreateOverlay(const QString& text) {
    QComboBox* combo = GetComboBox();
    if (!combo) return 0;
    // The label starts with the text held before this call; the new text shows once SetLocked
    // copies it in.
    auto* label = new QLabel(m_overlayText, combo);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(combo->rect());
    label->setAutoFillBackground(true);
    // A disabled window's children are drawn as usual: the text stays legible
    // over the locked box.
    QPalette palette = label->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Window})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    label->setPalette(palette);
    // Clicks pass through the label to the combo below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setProperty("pvControlId", 0xFFFF);
    label->raise();
    if (QWidget* parent = combo->parentWidget()) label->setFont(parent->font());
    label->show();
    m_overlay = std::make_unique<CWnd>();
    m_overlay->Attach(label, true);
    m_overlayText = text;
    return 1;
}

void CLockableComboBox::SetLocked(BOOL locked) {
    m_bLocked = locked;
    EnableWindow(!locked);
    // Without an overlay only the flag and the enabled state change.
    if (QLabel* overlay = GetOverlay()) {
        overlay->setText(m_overlayText);
        overlay->setVisible(locked);
    }
}
