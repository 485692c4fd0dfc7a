/*
 * Rebuilds the gallery database from nothing. BuildDatabase closes the old database, creates the
 * file, scans the chosen folders into one list, then runs one insertion pass per file type over
 * that same list. The passes share m_processed, which runs on from pass to pass, and
 * m_limitReached, one flag per type that is read after the last pass. They write to the borrowed
 * database when one is set, else to the owned one.
 */
#include "GalleryDialog.h"

#include <QMessageBox>
#include <new>

#include "AfxResources.h"
#include "DaoDatabase.h"
#include "DaoException.h"
#include "GalleryDataFolder.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"

namespace {
constexpr UINT IDD_GALLERY = 130;
constexpr UINT IDS_LIMIT_TEXT = 32675, IDS_CAPTION_FIRST = 10001, IDS_CAPTION_SECOND = 10002;
}  // namespace

GalleryDialog::GalleryDialog(CWnd* parent) : CDialog(IDD_GALLERY, parent) {}

GalleryDialog::~GalleryDialog() { CloseDatabase(); }

// Pointers handed out by GetDatabase are dead after this. A borrowed database is left alone.
void GalleryDialog::CloseDatabase() {
    if (m_database && m_database->IsOpen()) {
        m_database->Close();
    }
    m_database.reset();
}

// The passes never reset the count or the flags themselves, so it is done here for tests that call
// them without BuildDatabase.
void GalleryDialog::SetDatabaseForTest(CDaoDatabase* database) {
    m_borrowedDatabase = database;
    m_processed = 0;
    m_limitReached = {};
}

template <typename Record, typename Copy>
void GalleryDialog::InsertRows(const std::vector<ScanItem>& items, GalleryFileType type, Copy copy) {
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
    // The total covers the items of all types, as m_processed does. With two HDP and two HAP items
    // the first pass ends at 0.5 and the second at 1.0.
    const double total = static_cast<double>(items.size());
    int32_t inserted = 0;
    for (const ScanItem& item : items) {
        if (item.type != type) {
            continue;
        }
        ++m_processed;
        // Rows written are counted, not files tried, so unreadable files use up nothing. Exactly
        // 1000 rows leave the flag at 0; one more item of the type sets it.
        if (inserted >= kRowLimit) {
            m_limitReached[type] = 1;
            continue;
        }
        try {
            record.AddNew();
            record.filename = item.name;
            record.filefolder = item.folder;
            record.size = item.size;
            record.date = item.modified;
            record.cdate = item.created;
            // The copy function receives nothing but the record, so name and folder have to be in
            // its fields by now.
            if (copy(record)) {
                if (m_buildProgress.GetSafeHwnd() != nullptr) {
                    m_buildProgress.SetPath(JoinGalleryPath(item.folder, item.name));
                }
                record.SetFieldNull(&record.tpfilepath);
                record.Update();
                // Reached only when Update did not throw; a failed row does not count towards the
                // limit.
                ++inserted;
            } else {
                record.CancelUpdate();  // unreadable: no row
            }
            if (m_buildProgress.GetSafeHwnd() != nullptr) {
                m_buildProgress.SetProgress(m_processed / total);
            }
        } catch (const CDaoException&) {
            // this row is left out; the pass goes on
        } catch (const std::bad_alloc&) {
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
    QMessageBox box(GetWidget());
    box.setWindowTitle(AfxLoadString(IDS_CAPTION_FIRST) + AfxLoadString(IDS_CAPTION_SECOND));
    box.setText(AfxLoadString(IDS_LIMIT_TEXT));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

int32_t GalleryDialog::BuildDatabase(const std::string& path, int32_t includeSubfolders) {
    m_limitReached = {};
    m_borrowedDatabase = nullptr;
    CloseDatabase();
    auto database = std::make_unique<CDaoDatabase>();
    try {
        // The new database stays local until its file exists. On failure m_database remains empty,
        // since the old one is already closed.
        GalleryDbHelper::CreateDatabase(*database, path);
    } catch (const CDaoException&) {
        return 0;
    }
    m_database = std::move(database);

    std::vector<ScanItem> items;
    m_buildProgress.Open(kBuildAnimationId, 1);
    {
        // The block ends the scan's own window before the first insert.
        ScanProgressDialog scanProgress;
        GalleryDbHelper(&scanProgress).ScanFolders(m_folders, items, includeSubfolders);
    }
    if (!items.empty()) {
        m_processed = 0;
        InsertHDPRows(items);
        InsertHAPRows(items);
        InsertPVPRows(items);
    }
    // Asked once after all passes, so several full tables still give one message.
    if (m_limitReached[FILETYPE_HDP] || m_limitReached[FILETYPE_HAP] || m_limitReached[FILETYPE_PVP]) {
        ShowLimitMessage();
    }
    m_buildProgress.DestroyWindow();
    return 1;
}
