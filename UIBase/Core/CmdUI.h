// The update of one user-interface item for one command id: the update
// handler calls Enable, SetCheck, SetRadio or SetText, which act on whatever
// the item is (a menu or toolbar action, a button, a dialog control).
#pragma once

#include <QPointer>
#include <QString>

#include "AfxTypes.h"

class CCmdTarget;
class QObject;

class CCmdUI {
public:
    CCmdUI() = default;
    explicit CCmdUI(QObject* item, UINT id) : m_nID(id), m_pOther(item) {}
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    QPointer<QObject> m_pOther;      // the item, a QAction or a QWidget
    bool m_bEnableChanged = false;   // an update handler called Enable

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const QString& text);

    // Asks the target's update handler; without one, disables the item when
    // disableIfNoHandler and no command handler exists. TRUE when handled.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Records what the update handler decided, without an item.
class CTestCmdUI : public CCmdUI {
public:
    bool m_bEnabled = true;
    int m_nCheck = 0;
    QString m_text;

    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override { m_nCheck = nCheck; }
    void SetRadio(BOOL bOn = TRUE) override { m_nCheck = bOn ? 1 : 0; }
    void SetText(const QString& text) override { m_text = text; }
};
