/*
 * Gives GDI-style drawing on top of a QPainter. Pen, current position, colours and background mode
 * are held here and handed to the painter only while a line or text is drawn, whereas brush and
 * font go straight into the painter. SaveDC and RestoreDC therefore work on two stacks at once,
 * the painter's own and `saved_`, and the two must stay level. Anyone who saves or restores the
 * painter directly has to balance it before RestoreDC runs.
 */
#include "DC.h"

#include <QFontMetrics>
#include <QPainter>

int CDC::SaveDC() {
    // Brush and font are not in the record, because the painter's own save covers them.
    painter_->save();
    saved_.push_back({pen_, current_, textColour_, bkColour_, bkMode_});
    // Levels count from 1, which leaves 0 free to be an invalid value in RestoreDC.
    return static_cast<int>(saved_.size());
}

BOOL CDC::RestoreDC(int saved) {
    if (saved <= 0 || saved > static_cast<int>(saved_.size())) return FALSE;
    // Unwinds every level down to and including `saved`: with three levels, RestoreDC(2) pops 3
    // and then 2, leaves one, and ends with the values stored by the second save.
    while (static_cast<int>(saved_.size()) >= saved) {
        const Saved s = saved_.back();
        saved_.pop_back();
        painter_->restore();
        pen_ = s.pen;
        current_ = s.current;
        textColour_ = s.text;
        bkColour_ = s.bk;
        bkMode_ = s.bkMode;
    }
    return TRUE;
}

QPen CDC::SelectPen(const QPen& pen) {
    const QPen old = pen_;
    pen_ = pen;
    return old;
}

QBrush CDC::SelectBrush(const QBrush& brush) {
    const QBrush old = painter_->brush();
    painter_->setBrush(brush);
    return old;
}

QFont CDC::SelectFont(const QFont& font) {
    const QFont old = painter_->font();
    painter_->setFont(font);
    return old;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    const COLORREF old = textColour_;
    textColour_ = colour;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    const COLORREF old = bkColour_;
    bkColour_ = colour;
    return old;
}

int CDC::SetBkMode(int mode) {
    const int old = bkMode_;
    bkMode_ = mode;
    return old;
}

QPoint CDC::MoveTo(int x, int y) {
    const QPoint old = current_;
    current_ = QPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    const QPoint from = current_;
    const QPoint to(x, y);
    // The position moves even when nothing is drawn, so a null pen still advances a chain of
    // LineTo calls.
    current_ = to;
    if (pen_.style() == Qt::NoPen || from == to) return TRUE;
    // The last pixel is left out: step the end back by one along the line.
    const int dx = (to.x() > from.x()) - (to.x() < from.x());
    const int dy = (to.y() > from.y()) - (to.y() < from.y());
    const bool straight = from.x() == to.x() || from.y() == to.y();
    // From (10,5) to (20,5) the step is (1,0), so pixels 10 to 19 are drawn and the next line can
    // start at 20 without overlap.
    const QPoint end = straight ? to - QPoint(dx, dy) : to;
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setPen(pen_);
    painter_->drawLine(from, end);
    painter_->restore();
    return TRUE;
}

void CDC::FillRect(const CRect& rect, const QBrush& brush) {
    if (rect.IsRectEmpty()) return;
    painter_->fillRect(rect.ToQRect(), brush);
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
    FillRect(rect, QBrush(ColorOf(colour)));
}

int CDC::DrawText(const QString& text, const CRect& rect, UINT format) {
    int flags = 0;
    flags |= format & DT_CENTER ? Qt::AlignHCenter : format & DT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical centring counts only together with DT_SINGLELINE; other text starts at the top.
    flags |= format & DT_VCENTER && format & DT_SINGLELINE ? Qt::AlignVCenter : Qt::AlignTop;
    if (format & DT_WORDBREAK && !(format & DT_SINGLELINE)) flags |= Qt::TextWordWrap;
    if (format & DT_NOCLIP) flags |= Qt::TextDontClip;
    QString shown = text;
    if (!(format & DT_NOPREFIX)) {
        // A private-use character stands in for each doubled ampersand while the single ones are
        // removed: "A&&B &C" becomes "A&B C".
        shown.replace("&&", QString(QChar(0xE000)));
        shown.remove('&');
        shown.replace(QChar(0xE000), "&");
    }
    const QFontMetrics metrics(painter_->font());
    // Shortened after the prefixes are gone, so that the width measured is that of the text really
    // drawn.
    if (format & DT_END_ELLIPSIS) shown = metrics.elidedText(shown, Qt::ElideRight, rect.Width());
    const QRect box = rect.ToQRect();
    const QRect used = painter_->boundingRect(box, flags, shown);
    // Only the text's own bounds are filled, not the whole rectangle, and before the text so as
    // not to cover it.
    if (bkMode_ == OPAQUE) painter_->fillRect(used, ColorOf(bkColour_));
    painter_->save();
    painter_->setPen(ColorOf(textColour_));
    painter_->drawText(box, flags, shown);
    painter_->restore();
    return used.height();
}

int CDC::GetTextWidth(const QString& text) const {
    return QFontMetrics(painter_->font()).horizontalAdvance(text);
}
