// The child dialog of the query result pane: the rows the last query found,
// from one gallery table or from a pack table and the project table
// together, as 64 x 64 thumbnails over a four-pane status bar. Selecting or
// double-clicking a row tells the owner window as a gallery item does.
//
// A query's WHERE text is the query dialog's Jet text; it reaches the
// database only through the gallery's WHERE translator (JetWhere.h), so a
// text it refuses lists nothing. Rows without a thumbnail get one made (at
// 128 x 128, its path stored in "tpfilepath"); a row whose thumbnail can be
// neither made nor loaded is left out of the list and stays in its table.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "Dialog.h"
#include "GalleryDatabaseBorrower.h"
#include "GalleryFileType.h"
#include "GalleryListPage.h"
#include "HostedBars.h"
#include "ImageList.h"
#include "QueryResultItem.h"
#include "ThumbListCtrl.h"

class CDaoDatabase;
class ResizeWatcher;

class QueryResultDialog : public CDialog, public GalleryDatabaseBorrower {
public:
    static constexpr UINT IDD = 222;
    explicit QueryResultDialog(CWnd* parent = nullptr);
    ~QueryResultDialog() override;

    BOOL OnInitDialog() override;
    // Enter and Escape never close the pane.
    void OnOK() override {}
    void OnCancel() override {}
    // Frees the results, then the window.
    BOOL DestroyWindow() override;
    void OnSize(int cx, int cy);

    // The owner gets the select and double-click messages: wParam the row's
    // GalleryFileType, lParam 0, and the row's full path as the message's
    // value. The list-emptied id is kept and never posted.
    void SetOwnerWindow(CWnd* owner) { m_owner = owner; }
    void SetSelectMessage(UINT message) { m_selectMessage = message; }
    void SetDoubleClickMessage(UINT message) { m_doubleClickMessage = message; }
    void SetListEmptiedMessage(UINT message) { m_listEmptiedMessage = message; }
    void SetAutoArrange(BOOL arrange) { m_autoArrange = arrange ? 1 : 0; }
    void SetTooltipFields(const TooltipFields* fields) {
        if (fields) m_tooltipFields = *fields;
    }

    // Replaces the list with the rows of `where` in the table of `kind`; for
    // a pack kind the projects of the stored "PVPSQL" follow. No database or
    // an empty text only clears the list.
    void RunQuery(CDaoDatabase* database, const QString& where, int kind);
    // The rows of `where` in one table (see the file's comment for the
    // thumbnails): packs from the list's top, projects after the rows
    // listed. Nothing without a database.
    void QueryHDP(const QString& where);
    void QueryHAP(const QString& where);
    void QueryPVP(const QString& where);
    void ClearResults();

    // The gallery's database goes or comes (a rebuild): the rows listed
    // stay, their tips are read from the database attached.
    void DetachDatabase() override { m_database = nullptr; }
    void AttachDatabase(CDaoDatabase* database) override { m_database = database; }

    // The bitmap file scaled to 64 x 64 into the thumbnail list: its index,
    // or -1 when it cannot be read.
    int LoadThumbnailBitmap(const std::string& path);
    // Takes ownership of `item`.
    void InsertItem(QueryResultItem* item, int position);

    void UpdateCountStatus();
    void UpdateSelectionStatus();

    // The least height that shows the status bar and a row of thumbnails.
    int GetMinimumPaneHeight() const;

    // The list's callbacks; `data` is the dialog.
    static void GetTooltipText(QString* text, int item, void* data);
    static int GetImageIndex(int item, void* data);

    ThumbListCtrl& GetList() { return m_list; }
    CHostedStatusBar& GetStatusBar() { return m_statusBar; }
    CImageList& GetThumbnailImages() { return m_thumbnailImages; }
    const QueryResultItem* GetResult(int index) const;
    QString GetWhereText() const { return m_where; }
    int GetKind() const { return m_kind; }
    CWnd* GetOwnerWindow() const { return m_owner; }
    UINT GetSelectMessage() const { return m_selectMessage; }
    UINT GetDoubleClickMessage() const { return m_doubleClickMessage; }
    UINT GetListEmptiedMessage() const { return m_listEmptiedMessage; }
    int GetAutoArrange() const { return m_autoArrange; }
    const TooltipFields& GetTooltipFields() const { return m_tooltipFields; }

protected:
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnDoubleClick(NMHDR* header, LRESULT* result);

private:
    void QueryTable(GalleryFileType type, const QString& where, int position);
    // The focused selected row's path to the owner with `message`; false
    // when no row is both.
    bool AnnounceFocusedItem(UINT message);

    ThumbListCtrl m_list;
    CHostedStatusBar m_statusBar;
    CImageList m_thumbnailImages;
    QString m_where;
    TooltipFields m_tooltipFields;
    int m_thumbnailWidth = 64;
    int m_thumbnailHeight = 64;
    int m_autoArrange = 1;
    CDaoDatabase* m_database = nullptr;
    CWnd* m_owner = nullptr;
    UINT m_selectMessage = 0;
    UINT m_doubleClickMessage = 0;
    UINT m_listEmptiedMessage = 0;
    int m_kind = FILETYPE_HDP;
    // The path last announced to the owner, whole.
    std::string m_path;
    std::vector<std::unique_ptr<QueryResultItem>> m_items;
    std::unique_ptr<ResizeWatcher> m_sizeWatcher;

    DECLARE_MESSAGE_MAP()
};
