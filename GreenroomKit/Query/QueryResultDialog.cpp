/*
 * Runs WHERE texts over the gallery tables and lists the rows found as thumbnails. RunQuery
 * empties the list and calls QueryTable once or twice; that walks the rows, makes missing
 * thumbnails and passes each row with a picture to InsertItem. The items belong to m_items while
 * the list entries hold bare pointers to them, so the two must be filled and cleared together.
 * Selections and double clicks go on to the owner window, and a tooltip reads its row afresh from
 * the attached database.
 */
#include "QueryResultDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <new>

#include "AfxResources.h"
#include "DaoException.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"
#include "GalleryRowStore.h"
#include "GallerySizeText.h"
#include "ListViewWidget.h"
#include "QueryDialog.h"
#include "ResizeWatcher.h"
#include "ResourceIds.h"
#include "StoredText.h"
#include "SysColors.h"
#include "ThumbnailBitmap.h"
#include "WindowStyles.h"

namespace {

// The first two ids also name the string resources that serve as templates for their panes' texts.
constexpr UINT kCountIndicator = 59456;
constexpr UINT kSelectionIndicator = 59457;
constexpr UINT kDateIndicator = 59458;
constexpr UINT kPathIndicator = 59459;
constexpr UINT kNameColumnTitle = 20003;
constexpr UINT kSizeUnit = 20010;
constexpr int kThumbnailFileSize = 128;  // thumbnail files are always made at this size
constexpr int kThumbnailViewMode = 1;
constexpr int kReportViewMode = 5;

// A pane as wide as its text in the default GUI font.
void FitPane(CStatusBar& bar, int index, const QString& text) {
    if (QLabel* pane = bar.GetPane(index)) {
        // The width is fixed, so it has to be set again whenever the text changes. A text 60
        // pixels wide with margins of 2 on both sides gives 68.
        const int margins = pane->contentsMargins().left() + pane->contentsMargins().right();
        pane->setFixedWidth(QFontMetrics(QApplication::font()).horizontalAdvance(text) + margins + 4);
    }
}

// Null for a type without a table here. QueryTable does not test for that, so its callers must
// pass one of these three types.
std::unique_ptr<GalleryRecord> NewRecord(GalleryFileType type, CDaoDatabase* database) {
    switch (type) {
        case FILETYPE_PVP: return std::make_unique<PVPRecord>(database);
        case FILETYPE_HDP: return std::make_unique<HDPRecord>(database);
        case FILETYPE_HAP: return std::make_unique<HAPRecord>(database);
    }
    return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(QueryResultDialog, CDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_QUERY_RESULTLIST, OnItemChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_QUERY_RESULTLIST, OnDoubleClick)
END_MESSAGE_MAP()

QueryResultDialog::QueryResultDialog(CWnd* parent) : CDialog(IDD, parent) {}

// Clears up while the members still exist. The call is qualified because a destructor does not
// dispatch to derived classes. It may follow an earlier DestroyWindow: the results are then
// already empty.
QueryResultDialog::~QueryResultDialog() {
    QueryResultDialog::DestroyWindow();
}

BOOL QueryResultDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_QUERY_RESULTLIST, this);

    const UINT indicators[] = {kCountIndicator, kSelectionIndicator, kDateIndicator, kPathIndicator};
    m_statusBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_STATUS_BAR);
    m_statusBar.SetIndicators(indicators, 4);
    // The panes stay blank until a query fills them through the two status methods.
    for (int i = 0; i < m_statusBar.GetCount(); ++i) m_statusBar.SetPaneText(i, {});
    if (QLabel* last = m_statusBar.GetPane(3)) last->setMinimumWidth(50);

    // The cell size must match the size LoadThumbnailBitmap scales to; both come from the same two
    // members.
    m_thumbnailImages.Create(m_thumbnailWidth, m_thumbnailHeight, ILC_COLOR32, 1, 0);
    m_list.InsertColumn(0, AfxLoadString(kNameColumnTitle), LVCFMT_LEFT, 300);
    m_list.SetThumbnailSize(m_thumbnailWidth, m_thumbnailHeight);
    // The callbacks are static, so the dialog passes itself as their data pointer.
    m_list.SetImageIndexCallback(&QueryResultDialog::GetImageIndex, this);
    m_list.SetViewMode(kThumbnailViewMode, &m_thumbnailImages);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_list.SetTooltipCallback(&QueryResultDialog::GetTooltipText, this);
    m_list.SetBackgroundColour(GetSysColor(COLOR_BTNFACE));

    if (QWidget* widget = GetWidget()) {
        // The watcher reports later size changes; the direct call after it lays out the size the
        // widget already has.
        m_sizeWatcher = std::make_unique<ResizeWatcher>(widget, [this](int cx, int cy) { OnSize(cx, cy); });
        OnSize(widget->width(), widget->height());
    }
    return TRUE;
}

void QueryResultDialog::OnSize(int cx, int cy) {
    // The status bar along the bottom, the list above it.
    int barHeight = 0;
    if (QWidget* bar = m_statusBar.GetWidget()) {
        barHeight = bar->sizeHint().height();
        bar->setGeometry(0, cy - barHeight, cx, barHeight);
    }
    if (!m_list.GetWidget()) return;
    // A pane lower than its status bar must not give a negative height: 15 high with a bar of 22
    // gives the list 0, not -7.
    m_list.MoveWindow(0, 0, cx, std::max(0, cy - barHeight));
    if (m_autoArrange) m_list.Arrange();
}

// The results go while the list window can still drop its entries, and the watcher goes before the
// window so that no resize reaches a dialog being torn down.
BOOL QueryResultDialog::DestroyWindow() {
    ClearResults();
    m_sizeWatcher.reset();
    return CDialog::DestroyWindow();
}

int QueryResultDialog::GetMinimumPaneHeight() const {
    const QWidget* bar = m_statusBar.GetWidget();
    const ListViewWidget* list = m_list.GetListWidget();
    if (!bar || !list) return 0;
    // A thumbnail's cell, from the top of the list, inside its frame.
    constexpr int kFirstRowTop = 2;
    // With a bar of 22, a frame of 1 and a cell 90 high this is 22 + 2 + 2 + 90 = 116. Without a
    // bar or a list the result is 0.
    return bar->sizeHint().height() + 2 * list->frameWidth() + kFirstRowTop + m_list.GetIconSpacing().height();
}

// ---- Queries ----------------------------------------------------------------

void QueryResultDialog::RunQuery(CDaoDatabase* database, const QString& where, int kind) {
    // This early way out leaves the stored text, kind and database of the previous query as they
    // were.
    if (!database || where.isEmpty()) {
        ClearResults();
        return;
    }
    m_where = where;
    m_kind = kind;
    // Must be set before the table queries below, which take the database from the member.
    m_database = database;
    ClearResults();
    QString projects;
    switch (kind) {
        case FILETYPE_PVP: QueryPVP(where); break;
        case FILETYPE_HDP:
            QueryHDP(where);
            // The packs are listed first, because QueryPVP appends after the rows present. Without
            // a stored project text only the packs are shown.
            if (QueryDialog::LoadPVPSql(&projects)) QueryPVP(projects);
            break;
        case FILETYPE_HAP:
            QueryHAP(where);
            if (QueryDialog::LoadPVPSql(&projects)) QueryPVP(projects);
            break;
        default: break;
    }
    if (!m_list.GetWidget()) return;
    // Through another mode and back, so that the thumbnail layout is rebuilt.
    m_list.SetViewMode(kReportViewMode, nullptr);
    m_list.SetViewMode(kThumbnailViewMode, &m_thumbnailImages);
}

// Inserts from position 0 without clearing, so rows already listed would move down. RunQuery
// clears beforehand.
void QueryResultDialog::QueryHDP(const QString& where) {
    QueryTable(FILETYPE_HDP, where, 0);
}

void QueryResultDialog::QueryHAP(const QString& where) {
    QueryTable(FILETYPE_HAP, where, 0);
}

void QueryResultDialog::QueryPVP(const QString& where) {
    // Projects follow the packs already listed.
    QueryTable(FILETYPE_PVP, where, m_list.GetWidget() ? m_list.GetItemCount() : 0);
}

// Adds one table's rows to the list from `position` on. A row lacking a thumbnail path gets a path
// and a picture on the way, so running a query can also write to the table.
void QueryResultDialog::QueryTable(GalleryFileType type, const QString& where, int position) {
    if (!m_database) return;
    std::unique_ptr<GalleryRecord> row = NewRecord(type, m_database);
    try {
        // The translator refuses what is not a condition over the table's
        // own columns; its values are bound, never spliced in.
        row->Open(GalleryQuery::Where(type, where.toStdString()));
    } catch (const CDaoException&) {
        // A text that cannot be opened adds nothing and leaves the status texts alone.
        return;
    }
    // An exception in here ends the walk but keeps the rows listed so far; the record is still
    // closed and the status bar updated.
    try {
        for (row->MoveFirst(); !row->IsEOF(); row->MoveNext()) {
            auto item = std::make_unique<QueryResultItem>();
            item->name = row->filename;
            item->folder = row->filefolder;
            item->size = row->size;
            item->date = row->date;
            item->fileType = type;
            bool made = true;
            if (row->tpfilepath.empty() || row->IsFieldNull(&row->tpfilepath)) {
                // The row must be in edit mode before its path field is changed. `made` starts out
                // false, so that a failure at any step below leaves the row out of the list.
                row->Edit();
                made = false;
                if (GalleryDbHelper::MakeThumbnailPath(type, item->folder, item->name, row->tpfilepath)) {
                    // A field still marked null would be stored as null, whatever text it holds.
                    row->SetFieldNull(&row->tpfilepath, false);
                    made = GalleryDbHelper::MakeThumbnail(type, JoinGalleryPath(item->folder, item->name),
                                                          row->tpfilepath, kThumbnailFileSize,
                                                          kThumbnailFileSize) != 0;
                }
                // The new path is kept even without a picture; the list pages
                // make it there later. A row the database refuses takes its
                // new bitmap along and is left out.
                if (!StoreRowWithThumbnail(*row, made ? row->tpfilepath : std::string())) made = false;
            }
            item->imageIndex = made ? LoadThumbnailBitmap(row->tpfilepath) : -1;
            // The position moves on only for a row that is inserted, so rows left out make no
            // gaps: starting at 3, a good, a bad and a good row fill 3 and 4. A row left out has
            // its item freed at the end of the pass.
            if (item->imageIndex != -1) InsertItem(item.release(), position++);
        }
    } catch (const CDaoException&) {
    } catch (const std::bad_alloc&) {
    }
    row->Close();
    if (!m_list.GetWidget()) return;
    m_list.SetImageList(&m_thumbnailImages, LVSIL_NORMAL);
    UpdateCountStatus();
    UpdateSelectionStatus();
}

// ---- Items ------------------------------------------------------------------

const QueryResultItem* QueryResultDialog::GetResult(int index) const {
    if (!m_list.GetWidget() || index < 0 || index >= m_list.GetItemCount()) return nullptr;
    return reinterpret_cast<const QueryResultItem*>(m_list.GetItemData(index));
}

int QueryResultDialog::LoadThumbnailBitmap(const std::string& path) {
    QImage image = ReadThumbnailBitmap(path);
    if (image.isNull()) return -1;
    // The picture is stretched to the cell without keeping its proportions; the square thumbnail
    // files made here are simply halved from 128 to 64.
    image = image.scaled(m_thumbnailWidth, m_thumbnailHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    return m_thumbnailImages.Add(image);
}

void QueryResultDialog::InsertItem(QueryResultItem* item, int position) {
    std::unique_ptr<QueryResultItem> owned(item);  // freed should the list of items fail to grow
    // Ownership is settled before the list sees the pointer. Without a list window the item is
    // kept all the same.
    m_items.push_back(std::move(owned));
    if (!m_list.GetWidget()) return;
    LVITEM entry;
    entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    entry.iItem = position;
    entry.state = 0;
    entry.stateMask = 0;
    entry.pszText = QString::fromStdString(item->name);
    // The list asks GetImageIndex for the picture instead of storing an index of its own.
    entry.iImage = I_IMAGECALLBACK;
    // GetResult turns this back into the item. The pointer survives growth of m_items, since the
    // vector moves its unique_ptrs and not the items they own.
    entry.lParam = reinterpret_cast<LPARAM>(item);
    m_list.InsertItem(entry);
}

// The list entries go first because they point into m_items.
void QueryResultDialog::ClearResults() {
    if (m_list.GetWidget()) m_list.DeleteAllItems();
    m_items.clear();
    // Removing from the end leaves the indexes still to be visited unchanged.
    for (int i = m_thumbnailImages.GetImageCount() - 1; i >= 0; --i) m_thumbnailImages.Remove(i);
}

int QueryResultDialog::GetImageIndex(int item, void* data) {
    const auto* dialog = static_cast<const QueryResultDialog*>(data);
    const QueryResultItem* entry = dialog ? dialog->GetResult(item) : nullptr;
    return entry ? entry->imageIndex : -1;
}

// ---- Notifications ------------------------------------------------------------

bool QueryResultDialog::AnnounceFocusedItem(UINT message) {
    // The row must be both selected and focused, so in a multiple selection just the focused row
    // is announced.
    const QueryResultItem* item = GetResult(m_list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED));
    if (!item) return false;
    // The path is recorded even when there is no owner to tell, and the method still returns true.
    m_path = JoinGalleryPath(item->folder, item->name);
    // The path travels in the message itself, whole, so it outlives this
    // list and the next announcement.
    if (m_owner) m_owner->PostMessage(message, static_cast<WPARAM>(item->fileType), 0, m_path);
    return true;
}

// The announcement needs a row that is selected and focused, while the status bar needs only a
// selected one, so the status is refreshed whatever the announcement returned.
void QueryResultDialog::OnItemChanged(NMHDR*, LRESULT* result) {
    AnnounceFocusedItem(m_selectMessage);
    UpdateSelectionStatus();
    if (result) *result = 0;
}

void QueryResultDialog::OnDoubleClick(NMHDR*, LRESULT* result) {
    AnnounceFocusedItem(m_doubleClickMessage);
    if (result) *result = 0;
}

// ---- Status texts and tips ------------------------------------------------------

void QueryResultDialog::UpdateCountStatus() {
    if (!m_statusBar.GetWidget()) return;
    const int count = m_list.GetWidget() ? m_list.GetItemCount() : 0;
    // A double, so the sum of many files can go beyond the int range.
    double total = 0;
    for (int i = 0; i < count; ++i) {
        if (const QueryResultItem* item = GetResult(i)) total += item->size;
    }
    QString text = AfxLoadString(kCountIndicator);
    // "xx" in the resource text stands for the count and is replaced before the total size is
    // filled in.
    text.replace("xx", QString::asprintf("%d", count));
    text = FillSizeText(text, total, false);
    FitPane(m_statusBar, 0, text);
    m_statusBar.SetPaneText(0, text);
}

// Describes the first selected row when there are several. With none, panes 1 to 3 are blanked and
// the count in pane 0 stays.
void QueryResultDialog::UpdateSelectionStatus() {
    if (!m_statusBar.GetWidget()) return;
    const QueryResultItem* item = GetResult(m_list.GetWidget() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1);
    if (!item) {
        for (int i = 1; i <= 3; ++i) m_statusBar.SetPaneText(i, {});
        return;
    }
    const QString size = FillSizeText(AfxLoadString(kSelectionIndicator), item->size, true);
    FitPane(m_statusBar, 1, size);
    m_statusBar.SetPaneText(1, size);
    // The AM or PM mark comes before the hour: 14:30 on 5 March 2024 reads "03/05/2024 PM 02:30".
    m_statusBar.SetPaneText(2, QString::fromStdString(item->date.Format("%m/%d/%Y %p %I:%M")));
    m_statusBar.SetPaneText(3, QString::fromStdString(JoinGalleryPath(item->folder, item->name)));
}

// Finds the row again by folder and name, so the tip shows the info fields as they are stored now.
// `text` is assigned only at the very end; a missing row, a detached database or a failed open
// leaves it untouched.
void QueryResultDialog::GetTooltipText(QString* text, int item, void* data) {
    auto* dialog = static_cast<QueryResultDialog*>(data);
    if (!text || !dialog || item == -1 || !dialog->m_database) return;
    const QueryResultItem* entry = dialog->GetResult(item);
    if (!entry) return;
    const auto type = static_cast<GalleryFileType>(entry->fileType);
    std::unique_ptr<GalleryRecord> row = NewRecord(type, dialog->m_database);
    if (!row) return;
    try {
        row->Open(GalleryQuery::SingleFile(type, entry->folder, entry->name));
        if (row->IsEOF()) return;
    } catch (const CDaoException&) {
        return;
    }
    const TooltipFields& fields = dialog->m_tooltipFields;
    // Each call starts a new line with its label. The info fields pass through DecodeStoredText,
    // whereas the file name is shown as it is.
    auto line = [](UINT label, const std::string& value) {
        return "\r\n" + AfxLoadString(label) + DecodeStoredText(value);
    };
    QString tip = QString::fromStdString(entry->name);
    // The size is divided by 1000, not 1024, and cut off rather than rounded: 1999 shows as 1 and
    // 999 as 0.
    if (fields.fileSize)
        tip += QString::asprintf(" %d %s", static_cast<int>(entry->size * 0.001), qPrintable(AfxLoadString(kSizeUnit)));
    // A field needs both its option switched on and a text in the row, so no label appears without
    // a value.
    if (fields.category && !row->category.empty()) tip += line(IDS_TIP_CATEGORY, row->category);
    if (fields.title && !row->title.empty()) tip += line(IDS_TIP_TITLE, row->title);
    if (fields.author && !row->author.empty()) tip += line(IDS_TIP_AUTHOR, row->author);
    if (fields.fileTime) tip += "\r\n" + QString::fromStdString(row->date.Format("%m/%d/%Y"));
    if (fields.company && !row->company.empty()) tip += line(IDS_TIP_COMPANY, row->company);
    row->Close();
    *text = tip;
}
