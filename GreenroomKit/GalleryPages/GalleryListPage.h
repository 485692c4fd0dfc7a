// A tab page of the gallery: the rows of one table as items of a
// ThumbListCtrl over a four-pane status bar. The page lists at most 1000
// rows, keeps rows in line with their files (rows of missing files go, rows
// of changed files are read again), keeps the table's total in the profile,
// shows tips and status texts, sorts on header clicks and fills in the
// items' thumbnails one per idle call. Its commands (from its context menus
// and forwarded by the gallery pane) add, delete, copy and rename files,
// change the view, the order and the category shown, and it tells its owner
// which file is selected. HDPListPage, HAPListPage and
// PVPListPage differ only in their values (see GalleryListPages.h).
#pragma once

#include <QPoint>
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

class CCmdUI;
class CDaoDatabase;
class GalleryRecord;
class QObject;
struct ComboItemData;

// The item data of every listed row; owned by the page.
struct PageItem {
    std::string name;
    std::string folder;
    double size = 0;
    COleDateTime date;
    int32_t imageIndex = -1;  // in thumbnailImages; -1 while it has none
    bool leaving = false;     // its picture failed while drawn: it leaves the list next
    bool pictureLater = false;  // drawn but not written: listed without it until the next load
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

// The program's full name (strings 10001 and 10002 joined), the caption of
// the pages' own questions.
QString ProgramFullName();

// The values that tell the three pages apart.
struct GalleryPageValues {
    GalleryFileType type;
    UINT templateId;
    UINT listId;
    UINT iconId;
    const char* viewModeEntry;  // section "Options"
    const char* totalEntry;     // section "NUMBER"
    const char* fileFilter;     // the file dialogs' filter, "HDP Files (*.hdp)"
    const char* addedExtension; // appended to a chosen path that lacks the table name, ".HDP"
    const char* keptExtension;  // what a rename keeps or appends, ".hdp"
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
    // The ids the page posts to its owner; 0 posts nothing.
    void SetSelectMessage(UINT id) { selectMessage = id; }
    void SetDoubleClickMessage(UINT id) { doubleClickMessage = id; }
    void SetListEmptiedMessage(UINT id) { listEmptiedMessage = id; }
    void SetSelectionClearedMessage(UINT id) { selectionClearedMessage = id; }
    void SetViewModeMessage(UINT id) { viewModeMessage = id; }
    void SetEditFileMessage(UINT id) { editFileMessage = id; }
    void SetPropertiesMessage(UINT id) { propertiesMessage = id; }
    void SetCreateNewMessage(UINT id) { createNewMessage = id; }

    // Commands forwarded by the gallery pane. ExecutePageCommand takes
    // 33001-33014, ExecuteItemCommand 33011-33014; other ids do nothing.
    void ExecutePageCommand(UINT id);
    void ExecuteItemCommand(UINT id);
    void SetViewMode(UINT id);  // 33001-33005: view mode 1-5, not posted
    void SortBy(UINT id);       // 40008-40015 stand for 32979-32986
    void UpdateSortCommand(CCmdUI* cmdUI);
    // Only the rows of the item's category id (-1: all rows).
    void FilterByCategory(const ComboItemData* item);
    // 1 with the selected item's full path, 0 when nothing is selected.
    int GetSelectedPath(std::string* path);
    // Posts the select message for the selection, or selection-cleared.
    void NotifySelection();
    void EditSelected();
    void ShowSelectedProperties();
    void ArrangeIcons();
    int IsEditingLabel() const { return labelEditing; }

    // 1 when the table has a row for the file, 0 when it has none; also 1
    // without a database or when the table cannot be read, so that nothing
    // is added then.
    int IsInTable(const std::string& path);
    // Why an add stored no row for its file; `reason` is the system's, for
    // a file that cannot be opened.
    struct AddRefusal {
        enum Kind { None, TableFull, PathTooLong, CannotOpen, Unreadable, NoPicture, NotStored };
        Kind kind = None;
        std::string reason;
    };
    // Adds a row for an existing regular file, then reloads the list and
    // selects the file's item; an add that stores no row changes nothing
    // and `refusal` says why. Opens no box. 1 once the table was opened; 0
    // without a database, at the row limit or when the table cannot be
    // opened.
    int AddFile(const std::string& path, AddRefusal* refusal = nullptr);
    void AddWithDialog();
    // The add of a file-change report: a refusal is not told, but for the
    // row limit, which one box tells, once until the table has room again,
    // and only after the report has been handled.
    void AddReported(const std::string& path);
    void DeleteSelected();
    void CopySelected();
    void RenameSelected();
    // Renames the item's file within its folder, never over another file; 1
    // on success, else 0 with the reason in `reason` when given.
    int RenameFile(int item, const std::string& newName, std::string* reason = nullptr);
    int RenameRow(const std::string& folder, const std::string& oldName, const std::string& newName);

    // The page's own commands, from its context menus.
    void OnItemCommand(UINT id);  // 32964-32968
    void OnCreateNewCommand();    // 32973
    void OnViewModeCommand(UINT id);  // 32974-32978: view mode 1-5, posted
    void OnSortCommand(UINT id);      // 32979-32986
    // The list's notifications.
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnDblClk(NMHDR* header, LRESULT* result);
    void OnFocusChange(NMHDR* header, LRESULT* result);
    void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
    void OnEndLabelEdit(NMHDR* header, LRESULT* result);
    // The menu for a right click or the menu key over `wnd`, at a screen point.
    void OnContextMenu(CWnd* wnd, QPoint point);
    // Hands the list's notifications to the handlers above.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Appends the rows of `query` (of baseQuery when it names no table) to
    // the list, in the order of the sort command in force (by name at first);
    // see the file's comment for the limits.
    void Load(const DaoSelect& query = {});
    void ClearList();
    void InsertItem(PageItem* item, int index);

    // Brings the rows the query selects in line with their files; non-zero
    // when a row was deleted or read again. Throws CFileException when a
    // thumbnail file cannot be removed (the row in hand stays).
    int Sync(const DaoSelect& query, int* categoryChanged);
    // Whether the row's file, found with the modification time `modified`,
    // is newer than the row's [date].
    static int IsFileNewer(const GalleryRecord& row, const COleDateTime& modified);
    // Reads the row's file again into the row, with a new picture: 1 when
    // stored; 0 when the file can no longer be read or drawn (its caller
    // deletes the row); -1 when the picture or the row could not be written
    // (told once): the row stays as it was, to be read again later.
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
    // -1 without a picture: then the row is gone, unless the picture was
    // drawn but it or its row could not be written, which `kept` tells.
    int MakeAndLoadThumbnail(const std::string& folder, const std::string& name, bool* kept = nullptr);
    int LoadThumbnailBitmap(const std::string& path, int cx, int cy);
    void SetThumbnailSize(int cx, int cy);

    ThumbListCtrl& GetList() { return list; }
    CHostedStatusBar& GetStatusBar() { return statusBar; }
    const GalleryPageValues& Values() const { return values; }
    CImageList& GetThumbnailImages() { return thumbnailImages; }
    int GetThumbnailCursor() const { return thumbnailCursor; }
    int GetViewMode() const { return viewMode; }
    int GetSortColumn() const { return sortColumn; }
    UINT GetSortCommand() const { return sortCommand; }
    const char* GetPathBuffer() const { return pathBuffer; }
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
    // The head animation page lays the thumbnail list's editor over the
    // name before the list's own label edit.
    virtual bool OpensEditorBeforeRename() const { return false; }
    // The caption of the copy's overwrite question; empty: the application's name.
    virtual QString CopyQuestionCaption() const { return {}; }

    CHostedStatusBar statusBar;
    ThumbListCtrl list;
    CDaoDatabase* database = nullptr;
    CWnd* owner = nullptr;
    UINT selectMessage = 0;
    UINT doubleClickMessage = 0;
    UINT listEmptiedMessage = 0;
    UINT selectionClearedMessage = 0;
    UINT viewModeMessage = 0;
    UINT editFileMessage = 0;
    UINT propertiesMessage = 0;
    UINT createNewMessage = 0;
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
    // The index of the item of that file, -1 when none is listed.
    int FindItem(const std::string& folder, const std::string& name, bool ignoreCase = false) const;
    // Takes the item off the list, frees its data and counts the list again.
    void RemoveItem(int index);
    void FreeAllItems();
    void CreateThumbnailImages();
    void StoreRowThumbnail(GalleryRecord& row);
    // Index of the first selected item, -1 for none.
    int SelectedIndex() const;
    std::string ItemPath(const PageItem& item) const;
    // Copies the path into pathBuffer and posts `message` with it.
    void PostPath(UINT message, const std::string& path);
    void Post(UINT message, LPARAM lParam);
    int TableRowCount();
    // One box naming the file an add refused and why; nothing for None.
    void TellNotAdded(const std::string& path, const AddRefusal& refusal);
    // AddFile's row: stored, or `why` it was not.
    int StoreAddedRow(const std::string& path, AddRefusal& why);
    enum class PictureMade { Made, Undrawable, NotWritten };
    // Makes the row's bitmap from its file at 128 x 128, naming it first
    // when the row names none or a missing one; the row is in edit or add
    // mode. NotWritten: drawn, but no bitmap could be written (or named), and
    // `reason` says why.
    PictureMade MakeRowPicture(GalleryRecord& row, std::string& reason);
    // One box naming the thumbnail folder and the reason, after the work at
    // hand; once, until a picture is written again.
    void TellPictureNotWritten(const std::string& reason);
    // The chosen path with the page's extension appended when its own lacks the table name.
    std::string WithPageExtension(const std::string& path) const;
    void SelectItem(int index);
    // Whether the page's window is hidden (another tab is on show).
    bool IsHiddenPage() const;
    // Right clicks and the menu key over the list reach OnContextMenu.
    void WatchContextMenus();
    void UnwatchContextMenus();

    GalleryPageValues values;
    std::vector<std::unique_ptr<PageItem>> items;
    std::unique_ptr<QObject> sizeWatcher;
    std::unique_ptr<QObject> menuWatcher;
    bool tableFullTold = false;  // a report's add found the table full, and that was told
    bool pictureFailureTold = false;

    DECLARE_MESSAGE_MAP()
};
