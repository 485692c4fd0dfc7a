// A date picker over the place a dialog template left for it
// ("SysDateTimePick32"): a date field with a calendar that drops down.
#pragma once

#include <QDate>
#include <QPointer>

class CWnd;
#include <QDateEdit>

class CDateTimeCtrl {
public:
    // Fills control `nID` of `parent`, holding today. FALSE when the dialog
    // has no such control.
    bool SubclassDlgItem(unsigned nID, CWnd* parent);

    void SetTime(const QDate& date);
    // The date shown; an invalid date when the picker holds none.
    QDate GetTime() const;
    QDateEdit* GetEdit() const { return m_edit; }

private:
    QPointer<QDateEdit> m_edit;
};
