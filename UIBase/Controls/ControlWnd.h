// A window over one control: made by its class's Create, or bound to a
// control that a dialog template made (SubclassDlgItem), as MFC subclasses a
// dialog's control. The dialog keeps owning a bound control's widget.
#pragma once

#include "Wnd.h"

class CControlWnd : public CWnd {
public:
    // Binds this window to control nID of pParent; FALSE when pParent has no
    // such control or it is not of the kind this class works on.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

protected:
    // Runs once the control is this window's, before anyone else uses it.
    virtual void PreSubclassWindow() {}
    virtual bool IsControlKind(const QWidget* widget) const = 0;

    // Makes `widget` this window's control nID under pParent.
    void AttachControl(QWidget* widget, CWnd* pParent, UINT nID, bool owned);
};
