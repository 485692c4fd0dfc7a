/*
 * Puts a QDateEdit inside the widget that holds a dialog control's place and passes dates to and
 * from it; until then SetTime does nothing and GetTime gives an invalid date.
 */
#include "DateTimeCtrl.h"

#include <QDateEdit>
#include <QVBoxLayout>

#include "Wnd.h"

bool CDateTimeCtrl::SubclassDlgItem(unsigned nID, CWnd* parent) {
    QWidget* place = parent ? parent->GetDlgItemWidget(static_cast<int>(nID)) : nullptr;
    if (!place) return false;
    auto* layout = new QVBoxLayout(place);
    // Without margins the date field fills the whole place.
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QDateEdit(QDate::currentDate(), place);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat("MM/dd/yyyy");
    layout->addWidget(m_edit);
    return true;
}

void CDateTimeCtrl::SetTime(const QDate& date) {
    if (m_edit) m_edit->setDate(date);
}

QDate CDateTimeCtrl::GetTime() const {
    return m_edit ? m_edit->date() : QDate();
}
