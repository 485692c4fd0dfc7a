/*
 * Ties a window object to a Qt widget and to the event filter that serves it. Both ways of binding
 * end in PreSubclassWindow, which runs once widget, parent and id are set.
 */
#include "ControlWnd.h"

CControlWnd::~CControlWnd() {
    if (QWidget* widget = GetWidget()) widget->removeEventFilter(m_hooks.get());
}

BOOL CControlWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    QWidget* widget = pParent ? pParent->GetDlgItemWidget(static_cast<int>(nID)) : nullptr;
    if (!widget || !IsControlKind(widget)) return FALSE;
    AttachControl(widget, pParent, nID, false);
    return TRUE;
}

void CControlWnd::AttachControl(QWidget* widget, CWnd* pParentWnd, UINT nID, bool owned) {
    Attach(widget, owned);
    m_pParent = pParentWnd;
    m_nID = nID;
    PreSubclassWindow();
}

void CControlWnd::HookEvents(std::unique_ptr<QObject> hooks) {
    QWidget* widget = GetWidget();
    // The old filter comes off before the assignment below destroys it.
    if (widget && m_hooks) widget->removeEventFilter(m_hooks.get());
    m_hooks = std::move(hooks);
    if (widget) widget->installEventFilter(m_hooks.get());
}
