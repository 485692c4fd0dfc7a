#include "ControlWnd.h"

BOOL CControlWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    QWidget* widget = pParent ? pParent->GetDlgItemWidget(static_cast<int>(nID)) : nullptr;
    if (!widget || !IsControlKind(widget)) return FALSE;
    AttachControl(widget, pParent, nID, false);
    return TRUE;
}

void CControlWnd::AttachControl(QWidget* widget, CWnd* pParent, UINT nID, bool owned) {
    Attach(widget, owned);
    m_pParent = pParent;
    m_nID = nID;
    PreSubclassWindow();
}
