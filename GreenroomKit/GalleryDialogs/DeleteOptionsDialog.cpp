/*
 * Fills the delete dialog's buttons from the profile and keeps the answers when OK is pressed. The
 * choice about the file goes to the profile right away, while the ask-again answer stays in the
 * object until someone passes it to SetAskBeforeDelete. Without an application object nothing is
 * read or stored, and fixed answers apply.
 */
#include "DeleteOptionsDialog.h"

#include "ProfileNames.h"
#include "ResourceIds.h"
#include "WinApp.h"

DeleteOptionsDialog::DeleteOptionsDialog(CWnd* parent) : CDialog(IDD_DELETE_OPTIONS, parent) {}

BOOL DeleteOptionsDialog::OnInitDialog() {
    // The base class goes first, so that the buttons exist before one is checked.
    CDialog::OnInitDialog();
    if (AfxGetApp() != nullptr) {
        const bool deleteFile = GalleryDeleteOptions::GetDeleteFileOption() == 1;
        CheckDlgButton(deleteFile ? IDC_DELETE_FILE_TOO : IDC_DELETE_KEEP_FILE, 1);
    }
    return TRUE;
}

void DeleteOptionsDialog::OnOK() {
    m_deleteFile = IsDlgButtonChecked(IDC_DELETE_FILE_TOO) ? 1 : 0;
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kOptionDelItem.section, kOptionDelItem.entry, m_deleteFile);
    }
    m_askAgain = IsDlgButtonChecked(IDC_DELETE_DONT_ASK) ? 0 : 1;
    // Ends the dialog, so the buttons are read before it.
    CDialog::OnOK();
}

namespace GalleryDeleteOptions {

int32_t GetDeleteFileOption() {
    CWinApp* app = AfxGetApp();
    // Without an application, or with a stored value other than 1, the file is kept.
    return app != nullptr &&
                   app->GetProfileInt(kOptionDelItem.section, kOptionDelItem.entry, kOptionDelItem.defaultValue) == 1
               ? 1
               : 0;
}

int32_t GetAskBeforeDelete() {
    CWinApp* app = AfxGetApp();
    return app == nullptr ||
                   app->GetProfileInt(kOptionDelAskbox.section, kOptionDelAskbox.entry,
                                      kOptionDelAskbox.defaultValue) == 1
               ? 1
               : 0;
}

void SetAskBeforeDelete(int32_t value) {
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kOptionDelAskbox.section, kOptionDelAskbox.entry, value);
    }
}

}  // namespace GalleryDeleteOptions
