// Asks whether deleting a gallery item deletes its file too, and whether to
// ask again. The choice of deleting becomes the default for the next run and
// for deletes without the dialog (profile value "OptionDelItem").
#pragma once

#include <cstdint>

#include "Dialog.h"

class DeleteOptionsDialog : public CDialog {
public:
    explicit DeleteOptionsDialog(CWnd* parent = nullptr);

    // After OK only.
    int32_t GetDeleteFile() const { return m_deleteFile; }  // 1: the file too
    int32_t GetAskAgain() const { return m_askAgain; }      // 0: box 1100 checked

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int32_t m_deleteFile = 0;
    int32_t m_askAgain = 1;
};

// The delete command's options in the profile.
namespace GalleryDeleteOptions {
// 1 when "OptionDelItem" (default 0) is 1.
int32_t GetDeleteFileOption();
// 1 when "OptionDelAskbox" (default 1) is 1 or there is no application.
int32_t GetAskBeforeDelete();
void SetAskBeforeDelete(int32_t value);
}  // namespace GalleryDeleteOptions
