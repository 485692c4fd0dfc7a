// Builds a dialog template's controls as Qt widgets on a host widget: each at
// its rectangle in dialog units turned into pixels by the dialog font's base
// units, with the kind and style the template gives. Every control reports
// its clicks and changes to `owner` as WM_COMMAND with its id.
#pragma once

#include <QFont>
#include <QRect>
#include <functional>

#include "AfxTypes.h"

#include "ResourceTemplates.h"

class CWnd;
class QWidget;

// Pixels of a rectangle in dialog units for that font.
QRect MapDialogUnits(const QFont& font, const QRect& units);

// The font a template asks for (its point size on the application's face).
QFont DialogFont(const DialogTemplate& dialog);

// Makes the controls and calls reg(id, widget) for each. A text's
// mnemonic ("&Name:") leads to the control after it, as in Windows dialogs.
void BuildDialogControls(const DialogTemplate& dialog, QWidget* host, CWnd* owner,
                         const std::function<void(UINT, QWidget*)>& reg);

QWidget* MakeDialogControl(const DialogItemTemplate& item, const QFont& font, QWidget* host, CWnd* owner);
