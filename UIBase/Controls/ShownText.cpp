/*
 * Neutralises the marks Qt would interpret in tool tips and window titles.
 */
#include "ShownText.h"

#include <QPoint>
#include <QTextDocument>
#include <QToolTip>

QString ToolTipAsWritten(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

void ShowToolTip(const QPoint& globalPos, const QString& text, QWidget* widget) {
    QToolTip::showText(globalPos, ToolTipAsWritten(text), widget);
}

QString TitleAsWritten(const QString& text) {
    QString title = text;
    // Qt shows a doubled mark as one literal: "a[*]" is stored as "a[*][*]" and shown as "a[*]",
    // which TitleShown gets back.
    return title.replace("[*]", "[*][*]");
}

QString TitleShown(const QString& title) {
    QString text = title;
    return text.replace("[*][*]", "[*]");
}
