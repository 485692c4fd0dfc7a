// The gallery pane's dialog: the tab control over the three list pages, and
// the owner of the gallery database for the whole run. After the window
// exists a short worker posts the deferred open; a missing or unreadable
// database is built from chosen folders or made empty (an unreadable one is
// told, and kept as "tmp.mdb" when a new one takes its place); a rebuild
// builds the new file beside the old one and rotates the back-ups
// ("tmp.mdb", "Thumbnail.tmp") only once it is complete. The build's state:
// the folders chosen, the scan, the three insertion passes with their limit
// of 1000 rows per table, the files left out, and the build's progress
// window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Dialog.h"
#include "GalleryDatabaseBorrower.h"
#include "GalleryDbHelper.h"
#include "GalleryDialogMessages.h"
#include "GalleryTabCtrl.h"
#include "ScanProgressDialog.h"

class CDaoDatabase;
class QObject;

class GalleryDialog : public CDialog {
public:
    // Rows a build puts in one table at most.
    static constexpr int32_t kRowLimit = 1000;
    static constexpr UINT IDD = 130;
    static constexpr UINT kTabControlId = 1000;

    explicit GalleryDialog(CWnd* parent = nullptr);
    ~GalleryDialog() override;

    // Tabs, pages, then the deferred open and the splash-close message.
    BOOL OnInitDialog() override;
    // Enter and Escape never close the embedded dialog.
    void OnOK() override {}
    void OnCancel() override {}
    void OnSize(int cx, int cy);
    void OnDestroy();
    BOOL DestroyWindow() override;

    GalleryTabCtrl& GetTabCtrl() { return m_tabs; }

    // The open database or none (borrowed).
    CDaoDatabase* GetDatabase() const { return m_database.get(); }
    // Whether the start-up's deferred open is still to run (tests wait for it).
    bool IsOpenPending() const { return m_startupThread.joinable(); }
    // A window beside the pages that keeps the database pointer: detached
    // before every database object goes, attached to each new one, for as
    // long as `window` exists.
    void AddDatabaseBorrower(CWnd& window, GalleryDatabaseBorrower& borrower);

    // ---- Start-up, creation and rebuild -----------------------------------
    LRESULT OnOpenDatabase(WPARAM, LPARAM);
    void OpenOrBuildDatabase();
    // The database path in the data folder; 1 when the file exists.
    static int32_t FindDatabaseFile(std::string& path);
    // 1 when the database at `path` is open (and held); else `error`, when
    // given, says why.
    int32_t OpenDatabase(const std::string& path, std::string* error = nullptr);
    // 1 when the file and its three tables were made. A failing table is
    // reported with the error's text, and the file is removed.
    int32_t CreateEmptyDatabase(const std::string& path);
    // 0 when the user cancelled.
    int32_t ChooseScanFolders(int32_t firstStart);
    // 0 when the folder choice was cancelled, or when no database existed
    // before and none could be built; 1 otherwise. A failed build, or a
    // back-up that cannot be made (its error is told), leaves the old
    // database and thumbnails as they were and attaches the old database
    // again. A build that the session's end stopped leaves them as they were
    // too, without a word, and attaches nothing.
    int32_t RebuildDatabase(int32_t firstStart);
    // "Thumbnail" becomes "Thumbnail.tmp" (an older back-up removed first);
    // true when it did.
    static bool BackUpThumbnailFolder();

    // The folders the next build scans (what the folder dialog chose).
    void SetFolderList(std::vector<std::string> folders) { m_folders = std::move(folders); }
    int32_t GetIncludeSubfolders() const { return m_includeSubfolders; }

    // Names a box about files left out shows at most; the rest are counted.
    static constexpr size_t kLeftOutNamesShown = 20;

    // A new database file at `path` with rows for the show files found in
    // the folder list; 0 when the file or its tables could not be created,
    // the disk did not keep it, or the session's end stopped the scan or the
    // inserts (a half-made file is removed). Shows the limit message once
    // when a table reached the limit, and one box naming the files left out.
    int32_t BuildDatabase(const std::string& path, int32_t includeSubfolders);

    // The insertion passes of a build, each over the items of its type in
    // scan order: the first 1000 files whose info can be read get rows;
    // every item of the type counts towards the progress bar.
    void InsertHDPRows(const std::vector<ScanItem>& items);
    void InsertHAPRows(const std::vector<ScanItem>& items);
    void InsertPVPRows(const std::vector<ScanItem>& items);

    // Whether the type's pass reached the limit in this build.
    bool LimitReached(GalleryFileType type) const { return m_limitReached[type] != 0; }
    // Text 32675 under the caption 10001 + 10002.
    void ShowLimitMessage();

    // A file the passes of this build gave no row, and why.
    struct LeftOutFile {
        std::string path;
        std::string reason;
    };
    const std::vector<LeftOutFile>& LeftOut() const { return m_leftOut; }
    // One box: how many files were left out, the first kLeftOutNamesShown
    // with their reasons, then the count of the rest. Nothing when none.
    void ShowLeftOutMessage();

    // For tests: the database the passes write to (borrowed).
    void SetDatabaseForTest(CDaoDatabase* database);
    ScanProgressDialog& BuildProgress() { return m_buildProgress; }

protected:
    // The two steps of making a database file, apart so that tests can make
    // either fail. Throw CDaoException.
    virtual void CreateDatabaseFile(CDaoDatabase& database, const std::string& path);
    virtual void CreateGalleryTables(CDaoDatabase& database);
    // The built file's one sync at the build's end; false when the disk
    // reported an error (the file may then be incomplete).
    virtual bool SyncBuiltDatabase(CDaoDatabase& database);
    // A rebuild's first step of putting the new database in place: the old
    // file at `path` gets the name `backup` as well (an earlier back-up goes)
    // and keeps its own until the new file replaces it in one rename, so a
    // kill between the two steps leaves a gallery. Apart so that tests can
    // stop a rebuild after it. Throws std::system_error.
    virtual void KeepDatabaseBackUp(const std::string& path, const std::string& backup);

private:
    template <typename Record, typename Copy>
    void InsertRows(const std::vector<ScanItem>& items, GalleryFileType type, Copy copy);
    // A new database at `path` with its tables, or none (see
    // CreateEmptyDatabase); one `building` waits for the disk only once it
    // is complete.
    std::unique_ptr<CDaoDatabase> CreateGalleryDatabase(const std::string& path, bool building);
    // Every borrower detached, then the database closed and deleted.
    void CloseDatabase();
    // The tab control gets the database held now and the pages load it; the
    // other borrowers get it too.
    void AttachHeldDatabase();
    // The database at `path` opened and attached, under the wait dialog.
    int32_t OpenAndAttach(const std::string& path, std::string* error = nullptr);
    void JoinStartupThread();

    struct Borrower {
        HWND window;
        GalleryDatabaseBorrower* borrower;
    };
    // The borrowers whose windows still exist; the others are dropped.
    std::vector<GalleryDatabaseBorrower*> LiveBorrowers();

    GalleryTabCtrl m_tabs;
    std::vector<Borrower> m_borrowers;
    std::unique_ptr<CDaoDatabase> m_database;
    CDaoDatabase* m_borrowedDatabase = nullptr;
    std::vector<std::string> m_folders;
    int32_t m_includeSubfolders = 1;
    ScanProgressDialog m_buildProgress;
    std::array<int32_t, 3> m_limitReached{};
    std::vector<LeftOutFile> m_leftOut;
    int32_t m_processed = 0;
    std::thread m_startupThread;
    std::unique_ptr<QObject> m_sizeWatcher;

    DECLARE_MESSAGE_MAP()
};

// How a file error that ended a database operation is told: a box with its text.
void ReportFileError(const std::system_error& error);

// The start-up worker: posts WM_GALLERY_OPEN_DATABASE to the dialog's window
// when that window still exists. It touches nothing else.
void GalleryStartupThreadProc(HWND dialog);
