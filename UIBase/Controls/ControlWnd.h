// A window over one control: made by its class's Create, or bound to a
// control that a dialog template made (SubclassDlgItem), as MFC subclasses a
// dialog's control. The dialog keeps owning a bound control's widget.
#pragma once

#include <QObject>
#include <memory>

#include "Wnd.h"

class CControlWnd : public CWnd {
public:
    ~CControlWnd() override;

    // Binds this window to control nID of pParent; FALSE when pParent has no
    // such control or it is not of the kind this class works on.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

protected:
    // Runs once the control is this window's, before anyone else uses it.
    virtual void PreSubclassWindow() {}
    virtual bool IsControlKind(const QWidget* widget) const = 0;

    // Makes `widget` this window's control nID under pParent.
    void AttachControl(QWidget* widget, CWnd* pParentWnd, UINT nID, bool owned);

    // Hands the control's events to `hooks` (an event filter) for as long as
    // this window lives.
    void HookEvents(std::unique_ptr<QObject> hooks);
    QObject* Hooks() const { return m_hooks.get(); }

private:
    std::unique_ptr<QObject> m_hooks;
};

// A control window over one kind of Qt widget.
template <class Control>
class CControlOf : public CControlWnd {
public:
    Control* GetControl() const { return qobject_cast<Control*>(GetWidget()); }

protected:
    bool IsControlKind(const QWidget* widget) const override { return qobject_cast<const Control*>(widget); }
};
