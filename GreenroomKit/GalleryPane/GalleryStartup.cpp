// The gallery dialog's database life: the deferred open at start-up, the
// first build or the empty database, the rebuild with its back-ups.
#include <QApplication>
#include <filesystem>
#include <new>

#include "AfxResources.h"
#include "DaoDatabase.h"
#include "DaoException.h"
#include "GalleryDataFolder.h"
#include "GalleryDialog.h"
#include "GalleryWaitDialog.h"
#include "MessageBox.h"
#include "ModalLoops.h"
#include "ProfileNames.h"
#include "ScanFolderDialog.h"
#include "WinApp.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT IDS_BUILD_FAILED = 20007;
constexpr UINT IDS_DATABASE_KEPT_ASIDE = 20035, IDS_DATABASE_LEFT_IN_PLACE = 20036, IDS_NO_MEMORY = 20034;

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Where a rebuild makes the new database before it takes the old one's name.
std::string BuildingPath(const std::string& databasePath) {
    return databasePath + ".new";
}

}  // namespace

void GalleryStartupThreadProc(HWND dialog) {
    if (IsWindow(dialog)) PostMessage(dialog, WM_GALLERY_OPEN_DATABASE, 0, 0);
}

LRESULT GalleryDialog::OnOpenDatabase(WPARAM, LPARAM) {
    JoinStartupThread();
    try {
        OpenOrBuildDatabase();
    } catch (const std::system_error& error) {
        ReportFileError(error);
    }
    return 0;
}

void ReportFileError(const std::system_error& error) {
    AfxMessageBox(QString::fromStdString(error.what()), MB_OK | MB_ICONEXCLAMATION);
}

void GalleryDialog::OpenOrBuildDatabase() {
    std::string path;
    std::string openError;
    const bool found = FindDatabaseFile(path) != 0;
    if (found && OpenAndAttach(path, &openError)) return;

    CWinApp* app = AfxGetApp();
    const bool build = !app || app->GetProfileInt(kOptionConfigBuilddb.section, kOptionConfigBuilddb.entry,
                                                  kOptionConfigBuilddb.defaultValue) != 0;
    if (found) {
        // A file that does not open is kept where the user can find it: as
        // "tmp.mdb" when a new gallery is made in its place, else as it is.
        // It is told once, before the folder choice.
        const std::string backup = GalleryDataFolder::BackupDatabasePath();
        std::error_code moveError;
        if (build) {
            fs::remove(backup, moveError);
            fs::rename(path, backup, moveError);
        }
        const bool keptAside = build && !moveError;
        const QString file = QString::fromStdString(path), reason = QString::fromStdString(openError);
        // One pass over the text: a "%" in a path stays as it is.
        const QString text = keptAside ? AfxLoadString(IDS_DATABASE_KEPT_ASIDE).arg(file, reason, QString::fromStdString(backup))
                                       : AfxLoadString(IDS_DATABASE_LEFT_IN_PLACE).arg(file, reason);
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
    if (build && RebuildDatabase(1)) return;
    // A build that the session's end stopped leaves no gallery: the next
    // start asks for the folders again.
    if (ModalLoops::Ending()) return;

    CreateEmptyDatabase(path);
    AttachHeldDatabase();
}

int32_t GalleryDialog::FindDatabaseFile(std::string& path) {
    path = GalleryDataFolder::DatabasePath();
    std::error_code error;
    return fs::exists(path, error) ? 1 : 0;
}

int32_t GalleryDialog::OpenDatabase(const std::string& path, std::string* error) {
    CloseDatabase();
    try {
        auto database = std::make_unique<CDaoDatabase>();
        GalleryDbHelper::OpenDatabase(*database, path);
        m_database = std::move(database);
    } catch (const CDaoException& failure) {
        if (error) *error = failure.GetErrorText();
        return 0;
    } catch (const std::bad_alloc&) {
        if (error) *error = AfxLoadString(IDS_NO_MEMORY).toStdString();
        return 0;
    }
    return 1;
}

int32_t GalleryDialog::OpenAndAttach(const std::string& path, std::string* error) {
    GalleryWaitDialog wait(this);
    wait.Open();
    WaitCursor cursor;
    if (!OpenDatabase(path, error)) return 0;
    AttachHeldDatabase();
    return 1;
}

int32_t GalleryDialog::CreateEmptyDatabase(const std::string& path) {
    m_database = CreateGalleryDatabase(path, false);
    return m_database ? 1 : 0;
}

int32_t GalleryDialog::ChooseScanFolders(int32_t firstStart) {
    ScanFolderDialog dialog(this);
    dialog.SetFirstStart(firstStart);
    dialog.SetFolderList(&m_folders);
    if (dialog.DoModal() != IDOK) {
        m_folders.clear();
        return 0;
    }
    m_includeSubfolders = dialog.GetIncludeSubfolders();
    return 1;
}

int32_t GalleryDialog::RebuildDatabase(int32_t firstStart) {
    if (!ChooseScanFolders(firstStart)) return 0;
    std::string path;
    const bool existed = FindDatabaseFile(path) != 0;
    // The old database and thumbnails stay in place until the new file is
    // complete; only then do they become the back-ups.
    const std::string building = BuildingPath(path);
    std::error_code stale;
    fs::remove(building, stale);  // what an interrupted build left; if it stays, the build fails

    CloseDatabase();
    int32_t built = 0;
    {
        WaitCursor cursor;
        built = BuildDatabase(building, m_includeSubfolders);
    }
    if (!built) {
        std::error_code ignored;
        fs::remove(building, ignored);
        // Stopped by the session's end: the old gallery stays on disk as it
        // was, for the next start; the program is ending.
        if (ModalLoops::Ending()) return existed ? 1 : 0;
        AfxMessageBox(IDS_BUILD_FAILED, MB_OK);
        if (!existed) return 0;
        OpenAndAttach(path);
        return 1;
    }

    // The old file becomes the back-up while it keeps its name, then the new
    // file takes the name in one rename: at every moment there is a gallery.
    // A step that fails takes back the thumbnails' move.
    CloseDatabase();
    bool thumbnailsMoved = false;
    try {
        thumbnailsMoved = BackUpThumbnailFolder();
        if (existed) KeepDatabaseBackUp(path, GalleryDataFolder::BackupDatabasePath());
        fs::rename(building, path);
    } catch (const std::system_error& error) {
        std::error_code ignored;
        if (thumbnailsMoved)
            fs::rename(GalleryDataFolder::ThumbnailBackupFolder(), GalleryDataFolder::ThumbnailFolder(), ignored);
        fs::remove(building, ignored);
        OpenAndAttach(path);
        ReportFileError(error);
        return existed ? 1 : 0;  // the old gallery stays in use
    }
    OpenAndAttach(path);
    m_folders.clear();
    return 1;
}

void GalleryDialog::KeepDatabaseBackUp(const std::string& path, const std::string& backup) {
    // The back-up's name is the program's own: a link there (to a folder or
    // not) is taken away itself, a folder kept.
    std::error_code stale;
    if (!fs::is_directory(fs::symlink_status(backup, stale))) fs::remove(backup, stale);
    std::error_code error;
    fs::create_hard_link(path, backup, error);
    // A file system without hard links (FAT) gets a copy instead, made anew
    // where the old back-up was taken away.
    if (error == std::errc::operation_not_permitted || error == std::errc::operation_not_supported ||
        error == std::errc::too_many_links)
        fs::copy_file(path, backup, fs::copy_options::none);
    else if (error)
        throw fs::filesystem_error("cannot keep the gallery's back-up", path, backup, error);
}

bool GalleryDialog::BackUpThumbnailFolder() {
    const std::string folder = GalleryDataFolder::ThumbnailFolder();
    if (!fs::exists(fs::symlink_status(folder))) return false;
    // The back-up's name is the program's own: a link there is taken away
    // itself, never followed; anything else in its place stays, and the
    // rename then says why it cannot be had.
    const std::string backup = GalleryDataFolder::ThumbnailBackupFolder();
    const fs::file_status old = fs::symlink_status(backup);
    if (fs::is_symlink(old)) fs::remove(backup);
    else if (fs::is_directory(old)) GalleryDbHelper::DeleteFolderTree(backup);
    fs::rename(folder, backup);
    return true;
}
