/*
 * Fills a placeholder widget with two arrow buttons that step a number within a range. The arrows
 * go through Step, which starts from the buddy's text, and steps and range changes alike end in
 * SetPos32, which clamps the number and writes it back. The buddy is optional.
 */
#include "SpinButtonCtrl.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Wnd.h"

bool CSpinButtonCtrl::SubclassDlgItem(unsigned nID, CWnd* parent) {
    m_place = parent ? parent->GetDlgItemWidget(static_cast<int>(nID)) : nullptr;
    if (!m_place) return false;
    auto* layout = new QVBoxLayout(m_place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(m_place);
    auto* down = new QToolButton(m_place);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    QObject::connect(up, &QToolButton::clicked, m_place, [this] { Step(1); });
    QObject::connect(down, &QToolButton::clicked, m_place, [this] { Step(-1); });
    return true;
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    // Bounds may come in either order, (10, 0) giving 0..10, as std::clamp needs the lower one
    // first.
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    SetPos32(m_pos);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
}

void CSpinButtonCtrl::SetPos32(int pos) {
    m_pos = std::clamp(pos, m_lower, m_upper);
    if (m_buddy) m_buddy->setText(QString::number(m_pos));
}

void CSpinButtonCtrl::Step(int delta) {
    bool ok = false;
    // Typed text wins over m_pos: "250" stepped down in 0..100 gives 249, clamped to 100. Empty or
    // non-numeric text falls back to m_pos.
    const int typed = m_buddy ? m_buddy->text().trimmed().toInt(&ok) : m_pos;
    SetPos32((ok ? typed : m_pos) + delta);
}
