/*
 * Runs the gallery pane's window and fills a new gallery database from a folder scan. OnInitDialog
 * sets up the tabs and starts a worker whose posted message leads to OnOpenDatabase. BuildDatabase
 * creates the file, scans the folders into one item list and runs three InsertRows passes over it,
 * which share the progress count, the limit flags and the left-out list. The pages and the other
 * borrowers hold plain pointers to m_database, so CloseDatabase detaches them before the object
 * goes, and AttachHeldDatabase hands them the next one.
 */
#include "GalleryDialog.h"

#include <QWidget>
#include <new>
#include <unistd.h>

#include "AfxResources.h"
#include "DaoDatabase.h"
#include "DaoException.h"
#include "GalleryDataFolder.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"
#include "MessageBox.h"
#include "ModalLoops.h"
#include "ProgramFolder.h"
#include "ResourceIds.h"
#include "ResizeWatcher.h"
#include "WinApp.h"

namespace {
constexpr UINT IDS_LIMIT_TEXT = 32675, IDS_CAPTION_FIRST = 10001, IDS_CAPTION_SECOND = 10002;
// Tab i takes string 20000 + i, so tab 2 takes 20002; the strings must stay in page order.
constexpr UINT IDS_TAB_FIRST = 20000;
constexpr UINT IDS_BUILD_LEFT_OUT = 20030, IDS_BUILD_LEFT_OUT_MORE = 20031;
constexpr UINT IDS_BUILD_NOT_READABLE = 20032, IDS_BUILD_NOT_STORED = 20033, IDS_BUILD_NO_MEMORY = 20034;

std::string Text(UINT id) { return AfxLoadString(id).toStdString(); }
}  // namespace

BEGIN_MESSAGE_MAP(GalleryDialog, CDialog)
    ON_MESSAGE(WM_GALLERY_OPEN_DATABASE, OnOpenDatabase)
END_MESSAGE_MAP()

GalleryDialog::GalleryDialog(CWnd* parent) : CDialog(IDD, parent) {}

// DestroyWindow may have run OnDestroy already; a second run finds no thread to join and no
// database to close.
GalleryDialog::~GalleryDialog() {
    OnDestroy();
    m_sizeWatcher.reset();
}

BOOL GalleryDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tabs.SubclassDlgItem(kTabControlId, this);
    for (int i = 0; i < GalleryTabCtrl::kPageCount; ++i)
        m_tabs.InsertItem(i, AfxLoadString(IDS_TAB_FIRST + static_cast<UINT>(i)));
    // The tabs need the pointer first, because CreatePages passes it on to each page. It may still
    // be null here; AttachHeldDatabase brings the opened one later.
    m_tabs.SetDatabase(m_database.get());
    m_tabs.CreatePages();
    if (QWidget* widget = GetWidget()) {
        m_sizeWatcher = std::make_unique<ResizeWatcher>(widget, [this](int cx, int cy) { OnSize(cx, cy); });
    }

    // The open waits for the event loop: it runs once this creation has returned.
    JoinStartupThread();
    // Assigning to a std::thread that is still joinable ends the program, hence the join just
    // before.
    m_startupThread = std::thread(GalleryStartupThreadProc, GetSafeHwnd());
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_SPLASH_CLOSE, 0, 0);
    return TRUE;
}

void GalleryDialog::OnSize(int cx, int cy) {
    m_tabs.MoveWindow(0, 0, cx, cy);
}

BOOL GalleryDialog::DestroyWindow() {
    OnDestroy();
    return CDialog::DestroyWindow();
}

void GalleryDialog::OnDestroy() {
    JoinStartupThread();
    CloseDatabase();
}

void GalleryDialog::JoinStartupThread() {
    if (m_startupThread.joinable()) m_startupThread.join();
}

void GalleryDialog::AddDatabaseBorrower(CWnd& window, GalleryDatabaseBorrower& borrower) {
    m_borrowers.push_back({window.GetSafeHwnd(), &borrower});
    borrower.AttachDatabase(m_database.get());
}

// A borrower is judged by its window handle alone, so its pointer is not touched once the window
// is gone. The result is a separate list, which stays valid if a borrower changes m_borrowers
// while it is being called.
std::vector<GalleryDatabaseBorrower*> GalleryDialog::LiveBorrowers() {
    std::erase_if(m_borrowers, [](const Borrower& b) { return !IsWindow(b.window); });
    std::vector<GalleryDatabaseBorrower*> live;
    for (const Borrower& b : m_borrowers) live.push_back(b.borrower);
    return live;
}

void GalleryDialog::AttachHeldDatabase() {
    m_tabs.SetDatabase(m_database.get());
    m_tabs.AttachDatabase();
    for (GalleryDatabaseBorrower* borrower : LiveBorrowers()) borrower->AttachDatabase(m_database.get());
}

// Detaching comes first because pages and borrowers would otherwise keep a pointer to a deleted
// object. With no database held, this only detaches again.
void GalleryDialog::CloseDatabase() {
    m_tabs.DetachDatabase();
    for (GalleryDatabaseBorrower* borrower : LiveBorrowers()) borrower->DetachDatabase();
    if (m_database && m_database->IsOpen()) {
        m_database->Close();
    }
    m_database.reset();
}

void GalleryDialog::SetDatabaseForTest(CDaoDatabase* database) {
    m_borrowedDatabase = database;
    m_processed = 0;
    m_limitReached = {};
    m_leftOut.clear();
}

// One pass over the items of a single type. Record and type must belong to the same table; copy
// reads the file's info into the record and returns false when it cannot.
template <typename Record, typename Copy>
void GalleryDialog::InsertRows(const std::vector<ScanItem>& items, GalleryFileType type, Copy copy) {
    // A database set by SetDatabaseForTest wins over the held one; BuildDatabase clears it, so a
    // real build writes to its own new file.
    CDaoDatabase* database = m_borrowedDatabase != nullptr ? m_borrowedDatabase : m_database.get();
    if (database == nullptr) {
        return;
    }
    Record record(database);
    try {
        record.Open(GalleryQuery::WholeTable(type));
    } catch (const CDaoException&) {
        return;  // the pass inserts nothing
    }
    auto leaveOut = [&](const ScanItem& item, std::string reason) {
        m_leftOut.push_back({JoinGalleryPath(item.folder, item.name), std::move(reason)});
    };
    auto notStored = [](const CDaoException& error) {
        return AfxLoadString(IDS_BUILD_NOT_STORED).arg(QString::fromStdString(error.GetErrorText())).toStdString();
    };
    // The row of one item; false when its info cannot be read (the item is
    // left out). Throws CDaoException when the row cannot be stored.
    auto insert = [&](const ScanItem& item) {
        // The readers hold paths of up to 259 bytes.
        if (JoinGalleryPath(item.folder, item.name).size() >= kMaxPath) {
            leaveOut(item, Text(IDS_GALLERY_PATH_TOO_LONG));
            return false;
        }
        record.AddNew();
        record.filename = item.name;
        record.filefolder = item.folder;
        record.size = item.size;
        record.date = item.modified;
        record.cdate = item.created;
        // The file is read between AddNew and Update, so a failure can still drop the row without
        // a trace in the table.
        if (!copy(record)) {
            record.CancelUpdate();  // unreadable: no row
            leaveOut(item, Text(IDS_BUILD_NOT_READABLE));
            return false;
        }
        if (m_buildProgress.GetSafeHwnd() != nullptr) {
            m_buildProgress.SetPath(JoinGalleryPath(item.folder, item.name));
        }
        record.SetFieldNull(&record.tpfilepath);
        record.Update();
        return true;
    };
    // Each row on its own, as the pass's rows would be without a transaction.
    auto insertAlone = [&](const std::vector<const ScanItem*>& rows) {
        for (const ScanItem* item : rows) {
            try {
                insert(*item);
            } catch (const CDaoException& error) {
                leaveOut(*item, notStored(error));
            } catch (const std::bad_alloc&) {
                leaveOut(*item, Text(IDS_BUILD_NO_MEMORY));
            }
        }
    };
    // The pass's rows are committed together (a file sync per row would
    // cost more than reading the files). Should SQLite give the transaction
    // up (a full disk, an I/O error), the rows it held are stored again one
    // by one, and so is the rest of the pass: only the failing rows are lost.
    bool batched = true;
    try {
        database->BeginTrans();
    } catch (const CDaoException&) {
        batched = false;
    }
    // These point into items, which must not change during the pass. They are the rows to repeat
    // if the transaction is lost.
    std::vector<const ScanItem*> pending;
    const double total = static_cast<double>(items.size());
    int32_t inserted = 0;
    for (const ScanItem& item : items) {
        if (ModalLoops::Ending()) {
            break;  // the build is given up: nothing of it is kept
        }
        if (item.type != type) {
            continue;
        }
        // Counted before the limit check and across all three passes, so the bar moves on for
        // skipped files too. With 10 items, 4 of them HDP, the first pass ends at 0.4 and the next
        // goes on from there.
        ++m_processed;
        // Only stored rows count, so unreadable files do not use up the limit. Exactly 1000 stored
        // files leave the flag at 0; one more item of the type sets it.
        if (inserted >= kRowLimit) {
            m_limitReached[type] = 1;
            continue;
        }
        try {
            if (insert(item)) {
                ++inserted;
                if (batched) pending.push_back(&item);
            }
        } catch (const CDaoException& error) {
            leaveOut(item, notStored(error));  // the pass goes on
        } catch (const std::bad_alloc&) {
            leaveOut(item, Text(IDS_BUILD_NO_MEMORY));
        }
        // A failed statement may or may not have ended the transaction, so this is asked after
        // each item. If the sixth row fails and takes the transaction with it, the five pending
        // rows are stored again singly, the sixth stays in the left-out list, and later rows are
        // stored without a batch.
        if (batched && !database->InTransaction()) {
            batched = false;
            insertAlone(pending);
        }
        if (m_buildProgress.GetSafeHwnd() != nullptr) {
            m_buildProgress.SetProgress(m_processed / total);
        }
    }
    if (batched) {
        try {
            database->CommitTrans();
        } catch (const CDaoException&) {
            // The rollback clears whatever the failed commit left open, so that the repeated rows
            // do not join the old transaction. Its own error changes nothing: the rows are tried
            // again either way.
            try {
                database->Rollback();
            } catch (const CDaoException&) {
            }
            insertAlone(pending);
        }
    }
    record.Close();
}

void GalleryDialog::InsertHDPRows(const std::vector<ScanItem>& items) {
    InsertRows<HDPRecord>(items, FILETYPE_HDP, [](HDPRecord& r) { return GalleryDbHelper::CopyHDPInfo(r) != 0; });
}

void GalleryDialog::InsertHAPRows(const std::vector<ScanItem>& items) {
    InsertRows<HAPRecord>(items, FILETYPE_HAP, [](HAPRecord& r) { return GalleryDbHelper::CopyHAPInfo(r) != 0; });
}

void GalleryDialog::InsertPVPRows(const std::vector<ScanItem>& items) {
    InsertRows<PVPRecord>(items, FILETYPE_PVP, [](PVPRecord& r) { return GalleryDbHelper::CopyPVPInfo(r) != 0; });
}

void GalleryDialog::ShowLimitMessage() {
    AfxMessageBox(AfxLoadString(IDS_LIMIT_TEXT), AfxLoadString(IDS_CAPTION_FIRST) + AfxLoadString(IDS_CAPTION_SECOND),
                  MB_OK);
}

void GalleryDialog::ShowLeftOutMessage() {
    if (m_leftOut.empty()) return;
    QStringList lines;
    // With 25 files left out, 20 are named and the last line counts the other 5.
    for (size_t i = 0; i < m_leftOut.size() && i < kLeftOutNamesShown; ++i) {
        lines << QString::fromStdString(m_leftOut[i].path + ": " + m_leftOut[i].reason);
    }
    if (m_leftOut.size() > kLeftOutNamesShown) {
        lines << AfxLoadString(IDS_BUILD_LEFT_OUT_MORE).arg(m_leftOut.size() - kLeftOutNamesShown);
    }
    // The names are filled in last, so a "%1" inside a path is not taken for a place to fill.
    AfxMessageBox(AfxLoadString(IDS_BUILD_LEFT_OUT).arg(m_leftOut.size()).arg(lines.join('\n')),
                  MB_OK | MB_ICONWARNING);
}

void GalleryDialog::CreateDatabaseFile(CDaoDatabase& database, const std::string& path) {
    database.Create(path);
}

void GalleryDialog::CreateGalleryTables(CDaoDatabase& database) {
    GalleryDbHelper::CreateTables(database);
}

bool GalleryDialog::SyncBuiltDatabase(CDaoDatabase& database) {
    return database.EndDeferredSyncs();
}

std::unique_ptr<CDaoDatabase> GalleryDialog::CreateGalleryDatabase(const std::string& path, bool building) {
    auto database = std::make_unique<CDaoDatabase>();
    // Nothing in a file being built counts until it is complete: the
    // build syncs it once at its end.
    if (building) database->DeferSyncs();
    try {
        CreateDatabaseFile(*database, path);
    } catch (const CDaoException&) {
        return nullptr;  // no file was made: nothing to tell
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    try {
        CreateGalleryTables(*database);
    } catch (const CDaoException& error) {
        // Closed before the file is removed, so the half-made database is no longer in use when
        // its name goes.
        database->Close();
        ::unlink(path.c_str());
        AfxMessageBox(QString::fromStdString(error.GetErrorText()), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return database;
}

// On success the new database stays open in m_database but is not attached to the pages; the
// caller closes it before renaming the file. On failure m_database is empty and the file is gone.
int32_t GalleryDialog::BuildDatabase(const std::string& path, int32_t includeSubfolders) {
    m_limitReached = {};
    m_leftOut.clear();
    m_borrowedDatabase = nullptr;
    CloseDatabase();
    m_database = CreateGalleryDatabase(path, true);
    if (!m_database) return 0;

    std::vector<ScanItem> items;
    m_buildProgress.Open(kBuildAnimationId, 1);
    {
        ModalLoops::LongWork scan("scan");
        ScanProgressDialog scanProgress;
        // The inner block ends the scan's dialog and its LongWork before the insertion passes
        // begin.
        GalleryDbHelper(&scanProgress).ScanFolders(m_folders, items, includeSubfolders);
    }
    if (!items.empty() && !ModalLoops::Ending()) {
        ModalLoops::LongWork passes("build");
        // Reset once for all three passes, since each adds to the same count and divides it by the
        // full number of items.
        m_processed = 0;
        InsertHDPRows(items);
        InsertHAPRows(items);
        InsertPVPRows(items);
    }
    // The session's end stops the build; what the disk did not keep is no
    // gallery either. Neither is told.
    if (ModalLoops::Ending() || !SyncBuiltDatabase(*m_database)) {
        m_database->Close();
        m_database.reset();
        ::unlink(path.c_str());
        m_buildProgress.DestroyWindow();
        return 0;
    }
    if (m_limitReached[FILETYPE_HDP] || m_limitReached[FILETYPE_HAP] || m_limitReached[FILETYPE_PVP]) {
        ShowLimitMessage();
    }
    ShowLeftOutMessage();
    m_buildProgress.DestroyWindow();
    return 1;
}
