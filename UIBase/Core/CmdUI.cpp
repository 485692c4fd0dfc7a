/*
 * Applies an update handler's decisions to a Qt item by asking at run time what the item is.
 * DoUpdate starts the round: it routes the update to the target, whose handler calls back into
 * this object, and falls back on a probe for a command handler. An item that has been deleted
 * reads as null, so the setters then do nothing.
 */
#include "CmdUI.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QVariant>
#include <QWidget>

#include "CmdTarget.h"

void CCmdUI::Enable(BOOL bOn) {
    m_bEnableChanged = true;
    if (auto* action = qobject_cast<QAction*>(m_pOther.data())) action->setEnabled(bOn);
    else if (auto* widget = qobject_cast<QWidget*>(m_pOther.data())) widget->setEnabled(bOn);
}

void CCmdUI::SetCheck(int nCheck) {
    if (auto* action = qobject_cast<QAction*>(m_pOther.data())) {
        action->setCheckable(true);
        action->setChecked(nCheck != 0);
    } else if (auto* box = qobject_cast<QCheckBox*>(m_pOther.data())) {
        // QCheckBox is tested before its base QAbstractButton, which has no third state. A box
        // that is already tristate stays so when 0 or 1 arrives.
        box->setTristate(nCheck == 2 || box->isTristate());
        box->setCheckState(nCheck == 2 ? Qt::PartiallyChecked : nCheck ? Qt::Checked : Qt::Unchecked);
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_pOther.data())) {
        // Qt ignores setChecked on a button that is not checkable.
        button->setCheckable(true);
        button->setChecked(nCheck != 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn) {
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(const QString& text) {
    if (auto* action = qobject_cast<QAction*>(m_pOther.data())) action->setText(text);
    else if (QObject* item = m_pOther.data()) item->setProperty("text", text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    // Cleared for each round, so that an Enable from an earlier update does not suppress the
    // fallback below.
    m_bEnableChanged = false;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    if (!handled && disableIfNoHandler && !m_bEnableChanged)
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, TRUE));
    return handled;
}

void CTestCmdUI::Enable(BOOL bOn) {
    m_bEnableChanged = true;
    m_bEnabled = bOn != 0;
}
