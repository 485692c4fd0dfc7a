// A tab page of the gallery: the rows of one table as items of a
// ThumbListCtrl over a four-pane status bar. The page lists at most 1000
// rows, keeps rows in line with their files (rows of missing files go, rows
// of changed files are read again), keeps the table's total in the profile,
// shows tips and status texts, sorts on header clicks and fills in the
// items' thumbnails one per idle call. HDPListPage, HAPListPage and
// PVPListPage differ only in their values (see GalleryListPages.h).
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "Dialog.h"
#include "DaoValue.h"
#include "GalleryFileType.h"
#include "HostedBars.h"
#include "ImageList.h"
#include "OleDateTime.h"
#include "ThumbListCtrl.h"

class CDaoDatabase;
class GalleryRecord;
class QObject;

// The item data of every listed row; owned by the page.
struct PageItem {
    std::string name;
    std::string folder;
    double size = 0;
    COleDateTime date;
    int32_t imageIndex = -1;  // in thumbnailImages; -1 while it has none
    bool leaving = false;     // its picture failed while drawn: it leaves the list next
};

// Which info the tips show.
struct TooltipFields {
    int category = 1;
    int fileSize = 1;
    int fileTime = 1;
    int title = 1;
    int author = 1;
    int company = 1;
};

inline constexpr int kPageItemLimit = 1000;

// The values that tell the three pages apart.
struct GalleryPageValues {
    GalleryFileType type;
    UINT templateId;
    UINT listId;
    UINT iconId;
    const char* viewModeEntry;  // section "Options"
    const char* totalEntry;     // section "NUMBER"
};

class GalleryListPage : public CDialog {
public:
    explicit GalleryListPage(const GalleryPageValues& values, CWnd* parent = nullptr);
    ~GalleryListPage() override;

    BOOL OnInitDialog() override;

    // Plain stores, set by the gallery pane.
    void SetOwnerWindow(CWnd* owner) { this->owner = owner; }
    void SetDatabase(CDaoDatabase* database) { this->database = database; }
    void SetQuery(const DaoSelect& query) { baseQuery = query; }
    void SetTooltipFields(const TooltipFields* fields) {
        if (fields) tooltipFields = *fields;
    }
    void SetAutoArrange(BOOL arrange) { autoArrange = arrange ? 1 : 0; }

    // Appends the rows of `query` (of baseQuery when it names no table) to
    // the list, in filename order; see the file's comment for the limits.
    void Load(const DaoSelect& query = {});
    void ClearList();
    void InsertItem(PageItem* item, int index);

    // Brings the rows the query selects in line with their files; non-zero
    // when a row was deleted or read again. Throws CFileException when a
    // thumbnail file cannot be removed (the row in hand stays).
    int Sync(const DaoSelect& query, int* categoryChanged);
    int IsFileNewer(GalleryRecord& row);
    int RefreshRow(GalleryRecord& row, int* categoryChanged);
    // The gallery-wide and the single-file refresh. A file error is shown
    // in a message box and ends the refresh.
    void RefreshAll();
    void RefreshItem(const std::string& path);

    int ReadTotal();
    void WriteTotal(int n);
    void UpdateCountStatus();
    void UpdateSelectionStatus();

    // The list's callbacks; `data` is the page.
    static int CompareItems(LPARAM first, LPARAM second, LPARAM sortInfo);
    static void OnColumnClick(NMHDR* header, LRESULT* result, void* data, ThumbSortInfo* info);
    static void GetTooltipText(QString* text, int item, void* data);
    static int GetImageIndex(int item, void* data);

    // Thumbnails: one idle step (non-zero while items remain), making and
    // loading one file's picture, and the display size.
    int LoadNextThumbnail();
    int MakeAndLoadThumbnail(const std::string& folder, const std::string& name);
    int LoadThumbnailBitmap(const std::string& path, int cx, int cy);
    void SetThumbnailSize(int cx, int cy);

    ThumbListCtrl& GetList() { return list; }
    CHostedStatusBar& GetStatusBar() { return statusBar; }
    const GalleryPageValues& Values() const { return values; }
    CImageList& GetThumbnailImages() { return thumbnailImages; }
    int GetThumbnailCursor() const { return thumbnailCursor; }
    int GetViewMode() const { return viewMode; }
    int GetSortColumn() const { return sortColumn; }
    void SetViewModeValue(int mode) { viewMode = mode; }

    void OnSize(int cx, int cy);
    void OnDestroy();
    BOOL DestroyWindow() override;

protected:
    // The page's record class on the database, and its info copy.
    virtual std::unique_ptr<GalleryRecord> NewRecord() = 0;
    virtual int CopyInfo(GalleryRecord& row, int* categoryChanged) = 0;
    // Whether the image callback makes a missing thumbnail at once.
    virtual bool MakesThumbnailOnRequest() const { return false; }

    CHostedStatusBar statusBar;
    ThumbListCtrl list;
    CDaoDatabase* database = nullptr;
    CWnd* owner = nullptr;
    UINT sortCommand = 32979;
    int labelEditing = 0;
    TooltipFields tooltipFields;
    CImageList smallImages;
    CImageList largeImages;
    CImageList thumbnailImages;
    DaoSelect baseQuery;
    std::string orderColumn = "filename";
    int thumbnailCursor = 0;
    int viewMode = 5;
    int sortColumn = 1;
    int autoArrange = 1;
    int thumbnailWidth = 128;
    int thumbnailHeight = 128;
    char pathBuffer[260] = {};

private:
    DaoSelect WholeTable() const;
    PageItem* ItemAt(int index) const;
    // Takes the item off the list and frees its data.
    void RemoveItem(int index);
    void FreeAllItems();
    void CreateThumbnailImages();
    void StoreRowThumbnail(GalleryRecord& row);
    void ArrangeIcons();

    GalleryPageValues values;
    std::vector<std::unique_ptr<PageItem>> items;
    std::unique_ptr<QObject> sizeWatcher;
};
