// Where to look for files before the gallery is built: the home folder and
// all fixed drives, the home folder or one drive, the gallery folder or a
// folder browsed to, and whether subfolders count. OK fills the caller's
// folder list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Dialog.h"

// One entry of the choice box: a folder, or (all drives) several.
struct FolderChoice {
    std::vector<std::string> folders;
};

class ScanFolderDialog : public CDialog {
public:
    explicit ScanFolderDialog(CWnd* parent = nullptr);

    // Before the dialog runs; the list is borrowed and OK appends to it.
    void SetFolderList(std::vector<std::string>* folders) { m_folders = folders; }
    void SetFirstStart(int32_t firstStart) { m_firstStart = firstStart; }
    // After OK.
    int32_t GetIncludeSubfolders() const { return m_includeSubfolders; }

    // "GalleryPath" under HKEY_LOCAL_MACHINE\Software\Morvantis\PuppetVoice\1.0;
    // 1 when read, else 0 with `path` untouched.
    static int32_t LoadGalleryPath(std::string& path);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The entries, for their texts and order.
    const std::vector<FolderChoice>& Choices() const { return m_choices; }

protected:
    void OnBrowse();
    // Selects the entry of exactly `folder`, or appends one and selects it.
    void ChooseFolder(const std::string& folder);

private:
    void AddChoice(int position, FolderChoice choice);

    std::vector<std::string>* m_folders = nullptr;
    int32_t m_includeSubfolders = 0;
    int32_t m_firstStart = 1;
    std::vector<FolderChoice> m_choices;  // in the order of the combo box

    DECLARE_MESSAGE_MAP()
};
