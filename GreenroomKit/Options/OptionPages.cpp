/*
 * Copies option values between page members and dialog controls, driven by the list each page
 * returns from Bindings(). OnInitDialog pushes the members into the controls and OnOK pulls them
 * back, both going through the same radio helpers. The lists hold pointers to the page's own
 * members, so they serve only while that page lives.
 */
#include "OptionPages.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "AfxResources.h"

GrmkitOptionPage::GrmkitOptionPage(UINT nIDTemplate, UINT nIDTitle) : CPropertyPage(nIDTemplate) {
    // The tab shows the title string rather than the template's caption.
    const QString title = AfxLoadString(nIDTitle);
    // Only a title that loaded replaces the caption; an empty one leaves the template's own.
    if (m_template && !title.isEmpty()) m_template->caption = title.toStdString();
}

BOOL GrmkitOptionPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (const OptionBinding& b : Bindings()) {
        if (b.radioGroup) SetRadioIndex(b.controlId, *b.member);
        else CheckDlgButton(b.controlId, *b.member ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void GrmkitOptionPage::OnOK() {
    for (const OptionBinding& b : Bindings()) {
        *b.member = b.radioGroup ? GetRadioIndex(b.controlId) : IsDlgButtonChecked(b.controlId) == BST_CHECKED;
    }
    CPropertyPage::OnOK();
}

namespace {

// An id that is no button gives an empty list, so reading yields 0 and setting does nothing; a
// button without a group counts as a group of one.
QList<QAbstractButton*> GroupButtons(const CWnd& page, int firstId) {
    auto* first = qobject_cast<QAbstractButton*>(page.GetDlgItemWidget(firstId));
    if (!first) return {};
    if (!first->group()) return {first};
    return first->group()->buttons();
}

}  // namespace

int GrmkitOptionPage::GetRadioIndex(int firstId) const {
    const QList<QAbstractButton*> buttons = GroupButtons(*this, firstId);
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) return i;
    }
    return 0;
}

void GrmkitOptionPage::SetRadioIndex(int firstId, int index) {
    const QList<QAbstractButton*> buttons = GroupButtons(*this, firstId);
    // An index past the end, such as 3 among three buttons, turns no button on.
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == index);
}

GrmkitPrjOption::GrmkitPrjOption() : GrmkitOptionPage(IDD, 59521) {}

std::vector<OptionBinding> GrmkitPrjOption::Bindings() {
    return {{1000, true, &m_nPercent, kOptionPercent}, {1004, false, &m_bShowPath, kOptionConfigShowpath}};
}

GrmkitDbviewOption::GrmkitDbviewOption() : GrmkitOptionPage(IDD, 59522) {}

std::vector<OptionBinding> GrmkitDbviewOption::Bindings() {
    return {{1028, true, &m_nTnSize, kOptionTnsize},
            {1003, false, &m_bListMode, kOptionConfigListmode},
            {1005, false, &m_bAutoArrange, kOptionConfigAutoarrange},
            {1019, false, &m_bBuildDb, kOptionConfigBuilddb}};
}

GrmkitRecordOption::GrmkitRecordOption() : GrmkitOptionPage(IDD, 59523) {}

std::vector<OptionBinding> GrmkitRecordOption::Bindings() {
    // A radio value is a place in the group, not an offset from the first id: 1010, 1011 and 1018
    // form one group, and checking 1018 stores 2.
    return {{1007, true, &m_nDelItem, kOptionDelItem},
            {1009, false, &m_bDelAskBox, kOptionDelAskbox},
            {1010, true, &m_nDclkExecStudio, kOptionDclkExecstudio},
            {1012, false, &m_bTtoCategory, kOptionTtoCategory},
            {1013, false, &m_bTtoFileSize, kOptionTtoFilesize},
            {1014, false, &m_bTtoFileTime, kOptionTtoFiletime},
            {1015, false, &m_bTtoTitle, kOptionTtoTitle},
            {1016, false, &m_bTtoAuthor, kOptionTtoAuthor},
            {1017, false, &m_bTtoCompany, kOptionTtoCompany}};
}
