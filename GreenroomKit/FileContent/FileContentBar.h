// The File Content Window: a bar at the lower left of the main frame hosting
// dialog 187, whose tree shows the current file. The frame clears it before
// it fills it; its size follows the left-bar scale option.
#pragma once

#include <memory>

#include "Dialog.h"
#include "DialogSizingBar.h"
#include "FileInfoView.h"

inline constexpr UINT IDD_FILE_CONTENT_DIALOG = 187;
inline constexpr UINT IDC_FILE_INFO_TREE = 1003;

class CFileContentDialog : public CDialog {
public:
    CFileContentDialog();
    ~CFileContentDialog() override;

    // The base initialisation, then the tree and its images.
    BOOL OnInitDialog() override;
    // A window inside a bar: Enter and Escape do not close it.
    void OnOK() override {}
    void OnCancel() override {}

    // Moves the tree over the whole client area when it exists.
    void OnSize(int cx, int cy);

    CFileInfoView m_fileInfoView;

private:
    std::unique_ptr<QObject> m_sizeHooks;
};

class CFileContentBar : public CDialogSizingBar {
public:
    CFileContentBar();
    ~CFileContentBar() override;

    // With a package the tree is filled, with nullptr cleared.
    void ShowFileInfo(const ShowPackage* package, GalleryFileType type, BOOL bShowFullPaths, BOOL bUntitled);
    void SetDefaultSize(int width, int height);
    // The docked size and the dialog become the default size times factor,
    // each truncated.
    void SetScale(double factor);

    CFileContentDialog& GetDialog() { return m_dialog; }

protected:
    int OnCreate() override;
    void OnSize(int cx, int cy) override;
    CDialog* GetHostedDialog() const override { return const_cast<CFileContentDialog*>(&m_dialog); }

private:
    CFileContentDialog m_dialog;
    int m_nDefaultWidth = 0;
    int m_nDefaultHeight = 0;
};
