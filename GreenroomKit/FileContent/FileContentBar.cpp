/*
 * Places a dialog with a file tree inside a docked bar and keeps bar, dialog and tree at matching
 * sizes. OnCreate makes the dialog and moves it into the bar's client area; from then on OnSize
 * and SetScale resize the dialog, and its ResizeWatcher passes the new size on to the tree.
 * ShowFileInfo only forwards to the tree view.
 */
#include "FileContentBar.h"

#include <QDialog>
#include <QTreeWidget>
#include <algorithm>

#include "ResizeWatcher.h"

CFileContentDialog::CFileContentDialog() : CDialog(IDD_FILE_CONTENT_DIALOG) {}

CFileContentDialog::~CFileContentDialog() {
    // The watcher goes first, so no resize during DestroyWindow can call back into OnSize.
    m_sizeHooks.reset();
    DestroyWindow();
}

BOOL CFileContentDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The images come after the subclassing because they are painted on the tree's own background
    // colour.
    if (m_fileInfoView.SubclassDlgItem(IDC_FILE_INFO_TREE, this)) m_fileInfoView.CreateImageList();
    m_sizeHooks = std::make_unique<ResizeWatcher>(GetWidget(), [this](int cx, int cy) { OnSize(cx, cy); });
    return TRUE;
}

void CFileContentDialog::OnSize(int cx, int cy) {
    if (QTreeWidget* tree = m_fileInfoView.GetControl()) tree->setGeometry(0, 0, cx, cy);
}

CFileContentBar::CFileContentBar() = default;
CFileContentBar::~CFileContentBar() = default;

int CFileContentBar::OnCreate() {
    if (CDialogSizingBar::OnCreate() == -1) return -1;
    QWidget* client = GetClientWidget();
    if (!m_dialog.Create(IDD_FILE_CONTENT_DIALOG, this)) return -1;
    // Made as a window of its own; it lives inside the bar's client area.
    QDialog* dialog = m_dialog.GetDialogWidget();
    // In Qt a change of parent hides the widget, hence the show() below.
    dialog->setParent(client, Qt::Widget);
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->setGeometry(client->rect());
    dialog->show();
    return 0;
}

void CFileContentBar::OnSize(int cx, int cy) {
    m_dialog.MoveWindow(0, 0, cx, cy);
}

void CFileContentBar::ShowFileInfo(const ShowPackage* package, GalleryFileType type, BOOL bShowFullPaths,
                                   BOOL bUntitled) {
    if (package) m_dialog.m_fileInfoView.Fill(package, type, bShowFullPaths, bUntitled);
    else m_dialog.m_fileInfoView.Clear();
}

void CFileContentBar::SetDefaultSize(int width, int height) {
    m_nDefaultWidth = width;
    m_nDefaultHeight = height;
}

// Always works from the stored default size, so repeated calls do not add up. A default of 200 by
// 301 with factor 1.5 gives 300 by 451; in a client area 600 high the dialog becomes 300 by 600.
void CFileContentBar::SetScale(double factor) {
    const int width = static_cast<int>(m_nDefaultWidth * factor);
    const int height = static_cast<int>(m_nDefaultHeight * factor);
    SetDockedSize(QSize(width, height));
    // The dialog covers the client area, which may be taller than the least.
    const QWidget* client = GetClientWidget();
    m_dialog.MoveWindow(0, 0, width, client ? std::max(height, client->height()) : height);
}
