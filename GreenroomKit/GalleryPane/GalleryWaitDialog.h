// The window shown while the gallery database opens: template 229,
// modeless, centred on its parent, on top, and mapped and painted before
// the work starts (nothing is pumped while the database opens).
#pragma once

#include "Dialog.h"

class GalleryWaitDialog : public CDialog {
public:
    static constexpr UINT IDD = 229;

    explicit GalleryWaitDialog(CWnd* parent);
    // Shown and painted; FALSE without the template.
    BOOL Open();
};
