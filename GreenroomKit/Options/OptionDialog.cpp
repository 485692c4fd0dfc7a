/*
 * Two loops over the pages' bindings carry the integers between the profile and the page members,
 * so a new option needs only an entry in its page's binding list, not a change here.
 */
#include "OptionDialog.h"

#include "WinApp.h"

GrmkitOptionDialog::GrmkitOptionDialog(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {
    // The order of adding gives the tab index, which iSelectPage counts from 0.
    AddPage(&m_prjOption);
    AddPage(&m_dbviewOption);
    AddPage(&m_recordOption);
}

std::array<GrmkitOptionPage*, 3> GrmkitOptionDialog::Pages() {
    return {&m_prjOption, &m_dbviewOption, &m_recordOption};
}

void GrmkitOptionDialog::LoadFromProfile() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (GrmkitOptionPage* page : Pages()) {
        for (const OptionBinding& b : page->Bindings()) {
            *b.member = static_cast<int>(app->GetProfileInt(b.value.section, b.value.entry, b.value.defaultValue));
        }
    }
}

void GrmkitOptionDialog::SaveToProfile() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (GrmkitOptionPage* page : Pages()) {
        for (const OptionBinding& b : page->Bindings()) app->WriteProfileInt(b.value.section, b.value.entry, *b.member);
    }
}
