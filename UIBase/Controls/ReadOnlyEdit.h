// Edit fields made read-only or writable. A read-only field is drawn on the
// dialog's face colour, as Windows draws read-only edit controls, so that it
// does not look like a field that takes typing; a writable one on the
// field colour.
#pragma once

class QWidget;

// For a line or multi-line edit; other widgets are left as they are.
void SetEditReadOnly(QWidget* edit, bool readOnly);
