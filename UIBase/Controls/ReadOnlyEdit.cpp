/*
 * Switches a line edit or plain-text edit between read-only and writable and recolours its field
 * background to match.
 */
#include "ReadOnlyEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

void SetEditReadOnly(QWidget* edit, bool readOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) plain->setReadOnly(readOnly);
    else return;
    // The colours the field would have of itself, from what it sits on.
    const QPalette around = edit->parentWidget() ? edit->parentWidget()->palette() : QApplication::palette(edit);
    // The new Base comes from the surroundings' palette because the edit's own may still hold the
    // window colour set by an earlier read-only call.
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, around.brush(group, readOnly ? QPalette::Window : QPalette::Base));
    edit->setPalette(palette);
}
