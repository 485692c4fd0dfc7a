// Names, paths and other outside data shown as they are written. Qt takes a
// text that starts like HTML for rich text and loads what its tags name (a
// folder named "<img src=/dev/zero>" reads the device until memory runs
// out), and a window title takes "[*]" for its modified mark. Labels take
// Qt::PlainText where they are made; tool tips and titles, which know no
// plain format, go through these.
#pragma once

#include <QString>

class QPoint;
class QWidget;

// The text Qt shows as written in a tool tip: unchanged when Qt would take
// it for plain text anyway, else escaped, its lines and blanks kept.
QString ToolTipAsWritten(const QString& text);
// QToolTip::showText with the text as written.
void ShowToolTip(const QPoint& globalPos, const QString& text, QWidget* widget);

// A window title that shows "[*]" as written, and the text it shows.
QString TitleAsWritten(const QString& text);
QString TitleShown(const QString& title);
