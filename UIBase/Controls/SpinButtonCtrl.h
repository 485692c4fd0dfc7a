// An up-down control over the place a dialog template left for it: two
// arrow buttons that step the number in a buddy edit within a range.
#pragma once

#include <QPointer>

class CWnd;
#include <QLineEdit>


class CSpinButtonCtrl {
public:
    // Fills control `nID` of `parent` (the template's "msctls_updown32"
    // place). FALSE when the dialog has no such control.
    bool SubclassDlgItem(unsigned nID, CWnd* parent);

    void SetBuddy(QLineEdit* buddy) { m_buddy = buddy; }
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    // Clamped to the range; written into the buddy.
    void SetPos32(int pos);
    int GetPos32() const { return m_pos; }
    // One step up (+1) or down (-1) from the buddy's number, as the arrows do.
    void Step(int delta);
    QWidget* GetWidget() const { return m_place; }

private:
    QPointer<QWidget> m_place;
    QPointer<QLineEdit> m_buddy;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};
