// The gallery's dialog as the owner of the gallery database and of a
// build's state: the folders chosen, the scan, the three insertion passes
// with their limit of 1000 rows per table, and the build's progress window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Dialog.h"
#include "GalleryDbHelper.h"
#include "ScanProgressDialog.h"

class CDaoDatabase;

class GalleryDialog : public CDialog {
public:
    // Rows a build puts in one table at most.
    static constexpr int32_t kRowLimit = 1000;

    explicit GalleryDialog(CWnd* parent = nullptr);
    ~GalleryDialog() override;

    // The open database or none (borrowed).
    CDaoDatabase* GetDatabase() const { return m_database.get(); }

    // The folders the next build scans (what the folder dialog chose).
    void SetFolderList(std::vector<std::string> folders) { m_folders = std::move(folders); }

    // A new database file at `path` with rows for the show files found in
    // the folder list; 0 only when the file could not be created. Shows the
    // limit message once when a table reached the limit.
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

    // For tests: the database the passes write to (borrowed).
    void SetDatabaseForTest(CDaoDatabase* database);
    ScanProgressDialog& BuildProgress() { return m_buildProgress; }

private:
    template <typename Record, typename Copy>
    void InsertRows(const std::vector<ScanItem>& items, GalleryFileType type, Copy copy);
    void CloseDatabase();

    std::unique_ptr<CDaoDatabase> m_database;
    CDaoDatabase* m_borrowedDatabase = nullptr;
    std::vector<std::string> m_folders;
    ScanProgressDialog m_buildProgress;
    std::array<int32_t, 3> m_limitReached{};
    int32_t m_processed = 0;
};
