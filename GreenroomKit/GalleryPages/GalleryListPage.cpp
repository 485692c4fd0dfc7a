/*
 * Shows one type of gallery file in a list with a status bar, backed by rows of a database table.
 * Load turns rows into PageItem objects owned by `items`; the list keeps plain pointers to them as
 * item data, so list rows go before their objects. Sync brings the table in line with the disk,
 * and the refresh methods reload the list when that matters to it. Pictures come later, from
 * LoadNextThumbnail or GetImageIndex, which store an index into thumbnailImages in the item.
 * Clearing the list therefore also clears those images and resets thumbnailCursor.
 */
#include "GalleryListPage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "AfxResources.h"
#include "DaoException.h"
#include "DaoWalk.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryPageFiles.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"
#include "GalleryRowStore.h"
#include "GallerySizeText.h"
#include "JetText.h"
#include "MessageBox.h"
#include "ProfileNames.h"
#include "ResizeWatcher.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"
#include "StoredText.h"
#include "ThumbnailBitmap.h"
#include "WinApp.h"
#include "WindowStyles.h"

namespace {

constexpr UINT kCountIndicator = 59456;
constexpr UINT kSelectionIndicator = 59457;
constexpr UINT kDateIndicator = 59458;
constexpr UINT kPathIndicator = 59459;
constexpr UINT kColumnTitleFirst = 20003;
constexpr UINT kSizeUnit = 20010;
constexpr int kThumbnailFileSize = 128;  // thumbnail files are always made at this size
constexpr int kBarFallbackHeight = 50;

// The size in thousands of bytes, cut rather than rounded: 12345 gives 12 and 2999 gives 2,
// followed by the unit text from the resources.
QString ThousandsText(double size) {
    return QString::asprintf("%d %s", static_cast<int>(size * 0.001), qPrintable(AfxLoadString(kSizeUnit)));
}

// The list lays itself out once after a batch of inserts instead of after
// each; the end of the batch, or of its scope, lets it go.
class HeldLayout {
public:
    // A list without a widget is kept as null, so the destructor and Release then do nothing.
    explicit HeldLayout(CListCtrl& list) : list_(list.GetWidget() ? &list : nullptr) {
        if (list_) list_->SetRedraw(FALSE);
    }
    ~HeldLayout() { Release(); }
    HeldLayout(const HeldLayout&) = delete;
    HeldLayout& operator=(const HeldLayout&) = delete;
    // May be called more than once: the pointer is cleared after the first call, so the destructor
    // does not turn drawing on a second time.
    void Release() {
        if (list_) list_->SetRedraw(TRUE);
        list_ = nullptr;
    }

private:
    CListCtrl* list_;
};

// Measured in the application's font; the status panes are sized from this width plus a small
// margin.
int TextWidth(const QString& text) {
    return QFontMetrics(QApplication::font()).horizontalAdvance(text);
}

}  // namespace

// The base query is what Load uses when it is given no query of its own. It is built from
// `values`, which the initialiser list has set by then.
GalleryListPage::GalleryListPage(const GalleryPageValues& values, CWnd* parent)
    : CDialog(values.templateId, parent), values(values) {
    baseQuery = WholeTable();
}

// The watcher's callback holds this page, so it is dropped before any member that OnSize uses is
// destroyed.
GalleryListPage::~GalleryListPage() {
    sizeWatcher.reset();
    UnwatchContextMenus();
}

DaoSelect GalleryListPage::WholeTable() const { return GalleryQuery::WholeTable(values.type); }

// Binds the controls of the template to the page, then sets up columns, images, callbacks and view
// mode. The list is not filled here; that takes a call to Load.
BOOL GalleryListPage::OnInitDialog() {
    CDialog::OnInitDialog();
    list.SubclassDlgItem(values.listId, this);

    const UINT indicators[] = {kCountIndicator, kSelectionIndicator, kDateIndicator, kPathIndicator};
    statusBar.Create(this, WS_CHILD | WS_VISIBLE);
    statusBar.SetIndicators(indicators, 4);
    // The count and selection strings are patterns to be filled in by the status methods, so the
    // panes start out blank.
    for (int i = 0; i < statusBar.GetCount(); ++i) statusBar.SetPaneText(i, {});
    if (QLabel* last = statusBar.GetPane(3)) last->setMinimumWidth(50);

    // The columns are name, folder, size and date. InsertItem fills them in this order and
    // CompareItems counts them from 1 in the same order, so a change here must be made in all
    // three places.
    const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT};
    const int widths[] = {100, 200, 80, 180};
    for (int i = 0; i < 4; ++i) list.InsertColumn(i, AfxLoadString(kColumnTitleFirst + i), formats[i], widths[i]);

    smallImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    largeImages.Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 0);
    CreateThumbnailImages();
    if (const ResourceLibrary* library = AfxGetResourceHandle()) {
        // Each of the two lists gets the type's icon as its first image. A pixmap can come back
        // smaller than asked for, so it is scaled to the exact size of the list's images.
        const QIcon icon = library->LoadIcon(values.iconId);
        smallImages.Add(icon.pixmap(16, 16).toImage().scaled(16, 16));
        largeImages.Add(icon.pixmap(32, 32).toImage().scaled(32, 32));
    }
    list.SetImageList(&smallImages, LVSIL_SMALL);
    list.SetImageList(&largeImages, LVSIL_NORMAL);

    list.SetBackgroundColour(list.GetBkColor());
    list.SetThumbnailSize(thumbnailWidth, thumbnailHeight);
    // The callbacks are static functions; the page passed along as their data is how they get back
    // to this object.
    list.SetCompareCallback(&GalleryListPage::CompareItems, this);
    list.SetColumnClickCallback(&GalleryListPage::OnColumnClick, this);
    list.SetTooltipCallback(&GalleryListPage::GetTooltipText, this);
    list.SetImageIndexCallback(&GalleryListPage::GetImageIndex, this);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);

    if (CWinApp* app = AfxGetApp()) {
        // The saved view mode is read only when the list mode option is on; otherwise viewMode
        // keeps the value it already has.
        if (app->GetProfileInt(kOptionConfigListmode.section, kOptionConfigListmode.entry,
                               kOptionConfigListmode.defaultValue)) {
            viewMode = static_cast<int>(app->GetProfileInt(kSectionOptions, values.viewModeEntry, 1));
        }
    }

    WatchContextMenus();
    if (QWidget* widget = GetWidget()) {
        sizeWatcher = std::make_unique<ResizeWatcher>(widget, [this](int cx, int cy) { OnSize(cx, cy); });
        // Lays the page out once for its present size, without waiting for a first resize.
        OnSize(widget->width(), widget->height());
    }
    return TRUE;
}

// An image list has one fixed image size, so a new thumbnail size needs a new list. Indexes handed
// out by the old list mean nothing afterwards, which is why SetThumbnailSize clears the items
// first.
void GalleryListPage::CreateThumbnailImages() {
    thumbnailImages.DeleteImageList();
    thumbnailImages.Create(thumbnailWidth, thumbnailHeight, ILC_COLOR16, 1, 0);
}

void GalleryListPage::OnSize(int cx, int cy) {
    // The status bar along the bottom, the list above it.
    int barHeight = kBarFallbackHeight;
    if (QWidget* bar = statusBar.GetWidget()) {
        barHeight = bar->sizeHint().height();
        bar->setGeometry(0, cy - barHeight, cx, barHeight);
    }
    // With a height of 400 and a bar of 20, the bar sits at 380 and the list gets the 380 above
    // it. In a window lower than the bar the list's height stops at 0 instead of going negative.
    if (list.GetWidget()) list.MoveWindow(0, 0, cx, std::max(0, cy - barHeight));
    if (autoArrange && list.GetWidget()) list.Arrange();
}

// The items and images are let go first, while the list widget is still there to be emptied.
BOOL GalleryListPage::DestroyWindow() {
    OnDestroy();
    return CDialog::DestroyWindow();
}

void GalleryListPage::ArrangeIcons() {
    if (list.GetWidget()) list.Arrange();
}

void GalleryListPage::OnDestroy() {
    FreeAllItems();
    smallImages.DeleteImageList();
    largeImages.DeleteImageList();
    thumbnailImages.DeleteImageList();
}

// ---- Items -----------------------------------------------------------------

PageItem* GalleryListPage::ItemAt(int index) const {
    if (!list.GetWidget() || index < 0 || index >= list.GetItemCount()) return nullptr;
    return reinterpret_cast<PageItem*>(list.GetItemData(index));
}

// Walks the list from the top and gives the first index where both name and folder match, or -1
// when there is none or the list has no widget.
int GalleryListPage::FindItem(const std::string& folder, const std::string& name, bool ignoreCase) const {
    // Names compare as the bytes they are: two names that are not UTF-8 may
    // show alike and still be two files.
    auto same = [ignoreCase](const std::string& a, const std::string& b) {
        return ignoreCase ? JetCompare(a, b) == 0 : a == b;
    };
    const int count = list.GetWidget() ? list.GetItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        const PageItem* item = ItemAt(i);
        if (item && same(item->name, name) && same(item->folder, folder)) return i;
    }
    return -1;
}

// The pointer is fetched before the list row goes, since the index then names the next item. The
// object is freed last. thumbnailCursor is not touched here: callers that remove during thumbnail
// work must correct it themselves.
void GalleryListPage::RemoveItem(int index) {
    PageItem* item = ItemAt(index);
    list.DeleteItem(index);
    if (item) std::erase_if(items, [item](const std::unique_ptr<PageItem>& owned) { return owned.get() == item; });
    UpdateCountStatus();
}

// The list rows hold plain pointers into `items`, so they are deleted before the objects are.
void GalleryListPage::FreeAllItems() {
    if (list.GetWidget()) list.DeleteAllItems();
    items.clear();
}

// Items and thumbnail images go together, because each item's imageIndex points into
// thumbnailImages. The cursor returns to 0 so that the next load gets its pictures from the start.
void GalleryListPage::ClearList() {
    FreeAllItems();
    // An index of -1 removes all images and keeps the list itself for reuse.
    thumbnailImages.Remove(-1);
    thumbnailCursor = 0;
}

// The list only borrows the item; the caller must keep it alive in `items` until its row is
// deleted.
void GalleryListPage::InsertItem(PageItem* item, int index) {
    LVITEM entry;
    entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    entry.iItem = index;
    entry.pszText = QString::fromStdString(item->name);
    // The picture is not known yet, so the list asks GetImageIndex for it when it needs one.
    entry.iImage = I_IMAGECALLBACK;
    entry.lParam = reinterpret_cast<LPARAM>(item);
    const int at = list.InsertItem(entry);
    if (at < 0) return;
    list.SetItemText(at, 1, QString::fromStdString(item->folder));
    list.SetItemText(at, 2, ThousandsText(item->size));
    list.SetItemText(at, 3, QString::fromStdString(item->date.Format("%m/%d/%Y")));
}

// ---- Loading and synchronisation ---------------------------------------------

void GalleryListPage::Load(const DaoSelect& query) {
    if (!database) return;
    CDaoWalk walk(database);  // ends after the record set
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(GalleryQuery::OrderedBy(query.table.empty() ? baseQuery : query, orderColumn));
    } catch (const CDaoException&) {
        return;
    }
    int listed = 0;
    // An exception that is not caught below still turns drawing back on, through the destructor.
    HeldLayout held(list);
    try {
        for (row->MoveFirst(); !row->IsEOF(); row->MoveNext()) {
            const std::string path = JoinGalleryPath(row->filefolder, row->filename);
            COleDateTime modified;
            // FileExists also fills in the file's date for the comparison below. Rows met once
            // kPageItemLimit items are listed take this branch too, so they leave the table and
            // not just the view.
            if (!GalleryPageFiles::FileExists(path, &modified) || listed >= kPageItemLimit) {
                row->Delete();
            } else if (IsFileNewer(*row, modified) && RefreshRow(*row, nullptr) == 0) {
                row->Delete();
            } else {
                auto item = std::make_unique<PageItem>();
                item->name = row->filename;
                item->folder = row->filefolder;
                item->size = row->size;
                item->date = row->date;
                // The list takes the plain pointer before ownership moves into `items`; moving the
                // unique_ptr does not change the object's address.
                InsertItem(item.get(), listed);
                items.push_back(std::move(item));
                ++listed;
            }
        }
    } catch (const CDaoException&) {
    } catch (const std::bad_alloc&) {
    }
    row->Close();
    // Drawing is turned on again before the totals and the arranging, so both work on a list that
    // is laid out.
    held.Release();
    UpdateCountStatus();
    UpdateSelectionStatus();
    ArrangeIcons();
}

// Strictly newer: a file with the same date as its row is left alone, and so is one whose date is
// not valid.
int GalleryListPage::IsFileNewer(const GalleryRecord& row, const COleDateTime& modified) {
    return modified.GetStatus() == COleDateTime::valid && modified > row.date ? 1 : 0;
}

// Records the date of the thumbnail file itself, not of the gallery file. When that date cannot be
// read, both the field and its null mark stay as they were.
void GalleryListPage::StoreRowThumbnail(GalleryRecord& row) {
    COleDateTime made;
    if (GalleryPageFiles::FileModified(row.tpfilepath, made)) {
        row.tpdate = made;
        row.SetFieldNull(&row.tpdate, false);
    }
}

// Draws the row's thumbnail file, reusing its path if that file still exists and making a new path
// otherwise. NotWritten comes with a reason and means a later try may work; Undrawable means the
// gallery file itself gave no picture. The row must already be in Edit, as its path field may
// change.
GalleryListPage::PictureMade GalleryListPage::MakeRowPicture(GalleryRecord& row, std::string& reason) {
    if (row.tpfilepath.empty() || row.IsFieldNull(&row.tpfilepath) || !GalleryPageFiles::FileExists(row.tpfilepath)) {
        if (!GalleryDbHelper::MakeThumbnailPath(values.type, row.filefolder, row.filename, row.tpfilepath)) {
            reason = std::strerror(ENAMETOOLONG);
            return PictureMade::NotWritten;
        }
        row.SetFieldNull(&row.tpfilepath, false);
    }
    int error = 0;
    if (GalleryDbHelper::MakeThumbnail(values.type, JoinGalleryPath(row.filefolder, row.filename), row.tpfilepath,
                                       kThumbnailFileSize, kThumbnailFileSize, &error)) {
        pictureFailureTold = false;  // a later failure is news again
        return PictureMade::Made;
    }
    // A failure that leaves the error at 0 lies with the picture, not with the disk.
    if (error == 0) return PictureMade::Undrawable;
    reason = std::strerror(error);
    return PictureMade::NotWritten;
}

void GalleryListPage::TellPictureNotWritten(const std::string& reason) {
    // Told after the idle work or the drawing that met it, and once: every
    // other file meets the same disk.
    if (pictureFailureTold || !GetWidget()) return;
    pictureFailureTold = true;
    const QString text = AfxFormatString(IDS_GALLERY_PICTURE_NOT_WRITTEN, {GalleryDataFolder::ThumbnailFolder(), reason});
    // The page's widget is the timer's context, so the message is dropped if the window is
    // destroyed first. The text is captured by value because `reason` is gone by then.
    QTimer::singleShot(0, GetWidget(), [text] { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
}

// Reads a changed file into its row again. Gives 1 when the row was stored, 0 when the caller
// should delete it, and -1 when it was kept because the picture or the row could not be written. A
// caller that tests only for nonzero would take -1 for success.
int GalleryListPage::RefreshRow(GalleryRecord& row, int* categoryChanged) {
    row.Edit();
    if (!CopyInfo(row, categoryChanged)) {
        row.CancelUpdate();
        return 0;
    }
    std::string reason;
    const PictureMade made = MakeRowPicture(row, reason);
    // Without a picture the row is not stored: its caller deletes it, so the
    // file leaves the gallery until it can be drawn and is added again.
    if (made == PictureMade::Undrawable) {
        row.CancelUpdate();
        return 0;
    }
    // Drawn but not kept: the row stays as it was, older than its file, so
    // the next load or refresh reads it again.
    if (made == PictureMade::NotWritten) {
        row.CancelUpdate();
        TellPictureNotWritten(reason);
        return -1;
    }
    // Date and size are set only after the picture is made; a stored date equal to the file's is
    // what stops IsFileNewer from choosing the row again.
    COleDateTime modified;
    double size = 0;
    if (GalleryPageFiles::FileModified(JoinGalleryPath(row.filefolder, row.filename), modified, &size)) {
        row.date = modified;
        row.size = size;
    }
    StoreRowThumbnail(row);
    if (StoreRowWithThumbnail(row, row.tpfilepath, &reason)) return 1;
    TellPictureNotWritten(reason);
    return -1;
}

// Checks each row of the query against the disk and gives 1 if any row was refreshed or deleted,
// else 0. The list is not touched, so the caller decides on a reload. A CFileException is not
// handled here but in RefreshAll and RefreshItem.
int GalleryListPage::Sync(const DaoSelect& query, int* categoryChanged) {
    if (!database) return 0;
    CDaoWalk walk(database);  // ends after the record set
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(query);
    } catch (const CDaoException&) {
        return 0;
    }
    int changed = 0;
    try {
        for (row->MoveFirst(); !row->IsEOF(); row->MoveNext()) {
            const std::string path = JoinGalleryPath(row->filefolder, row->filename);
            COleDateTime modified;
            if (!GalleryPageFiles::FileExists(path, &modified)) {
                // The thumbnail belongs to the row, so its file is removed while the row still
                // holds the path.
                if (!row->tpfilepath.empty()) GalleryPageFiles::RemoveThumbnail(row->tpfilepath);
                row->Delete();
                changed = 1;
            } else if (IsFileNewer(*row, modified)) {
                const int refreshed = RefreshRow(*row, categoryChanged);
                if (refreshed == 0) {
                    if (!row->tpfilepath.empty()) GalleryPageFiles::RemoveThumbnail(row->tpfilepath);
                    row->Delete();
                }
                if (refreshed != -1) changed = 1;  // a row kept as it was changed nothing
            }
        }
    } catch (const CDaoException&) {
    } catch (const std::bad_alloc&) {
    }
    return changed;
}

// The list is rebuilt only when Sync reports a change; otherwise the items and their loaded
// pictures are kept.
void GalleryListPage::RefreshAll() {
    try {
        if (Sync(WholeTable(), nullptr)) {
            ClearList();
            Load();
        }
    } catch (const CFileException& error) {
        AfxMessageBox(QString::fromStdString(error.what()), MB_OK | MB_ICONEXCLAMATION);
    }
    ArrangeIcons();
}

// Syncs the single row of this file. The list is reloaded only if the category changed or the row
// went away; other changes are stored in the table and leave the list as it is.
void GalleryListPage::RefreshItem(const std::string& path) {
    std::string folder, name;
    SplitGalleryPath(path, folder, name);
    int categoryChanged = 0;
    try {
        // Asked before Sync, since afterwards a deleted row looks the same as one that never
        // existed. The lambda's scope ends this record before Sync opens its own.
        const bool hadRow = [&] {
            auto row = NewRecord();
            try {
                row->Open(GalleryQuery::SingleFile(values.type, folder, name));
                return !row->IsEOF();
            } catch (const CDaoException&) {
                return false;
            }
        }();
        const int changed = Sync(GalleryQuery::SingleFile(values.type, folder, name), &categoryChanged);
        // A row deleted, for a file gone or one that no longer reads, takes its item along.
        const bool rowGone = hadRow && !IsInTable(path);
        if (changed && (categoryChanged || rowGone)) {
            ClearList();
            Load();
        }
    } catch (const CFileException& error) {
        AfxMessageBox(QString::fromStdString(error.what()), MB_OK | MB_ICONEXCLAMATION);
    }
}

// ---- Totals and status texts ------------------------------------------------

int GalleryListPage::ReadTotal() {
    CWinApp* app = AfxGetApp();
    return app ? static_cast<int>(app->GetProfileInt(kSectionNumber, values.totalEntry, 0)) : 0;
}

// A total of 0 stands for "count the list": WriteTotal(0) with 12 items listed stores 12, while
// WriteTotal(30) stores 30.
void GalleryListPage::WriteTotal(int n) {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    app->WriteProfileInt(kSectionNumber, values.totalEntry, n ? n : list.GetItemCount());
}

// Adds up the sizes of the listed items, not of the table, so it has to run after each insert
// batch or removal.
void GalleryListPage::UpdateCountStatus() {
    double total = 0;
    const int count = list.GetWidget() ? list.GetItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (const PageItem* item = ItemAt(i)) total += item->size;
    }
    QString text = AfxLoadString(kCountIndicator);
    text.replace("xx", QString::asprintf("%d", count));
    text = FillSizeText(text, total, false);
    if (!statusBar.GetWidget()) return;
    // The pane is fitted to its text on each update, as the numbers change length.
    if (QLabel* pane = statusBar.GetPane(0)) pane->setFixedWidth(TextWidth(text) + 8);
    statusBar.SetPaneText(0, text);
}

void GalleryListPage::UpdateSelectionStatus() {
    if (!statusBar.GetWidget()) return;
    // With several items selected, only the first one is described. With none the index is -1,
    // ItemAt gives null and the three panes are blanked.
    const int selected = list.GetWidget() ? list.GetNextItem(-1, LVNI_SELECTED) : -1;
    const PageItem* item = ItemAt(selected);
    if (!item) {
        for (int i = 1; i <= 3; ++i) statusBar.SetPaneText(i, {});
        return;
    }
    const QString text = FillSizeText(AfxLoadString(kSelectionIndicator), item->size, true);
    if (QLabel* pane = statusBar.GetPane(1)) pane->setFixedWidth(TextWidth(text) + 8);
    statusBar.SetPaneText(1, text);
    statusBar.SetPaneText(2, QString::fromStdString(item->date.Format("%m/%d/%Y %p %I:%M")));
    // snprintf cuts a path that is longer than the buffer and still ends it with a zero.
    std::snprintf(pathBuffer, sizeof pathBuffer, "%s", JoinGalleryPath(item->folder, item->name).c_str());
    statusBar.SetPaneText(3, QString::fromUtf8(pathBuffer));
}

// ---- Tips and sorting -------------------------------------------------------

void GalleryListPage::GetTooltipText(QString* text, int item, void* data) {
    auto* page = static_cast<GalleryListPage*>(data);
    if (item == -1 || !page || !text || !page->database) return;
    const PageItem* entry = page->ItemAt(item);
    if (!entry) return;
    std::unique_ptr<GalleryRecord> row = page->NewRecord();
    try {
        row->Open(GalleryQuery::SingleFile(page->values.type, entry->folder, entry->name));
        if (row->IsEOF()) return;
    } catch (const CDaoException&) {
        return;
    }
    const TooltipFields& fields = page->tooltipFields;
    // Each labelled field starts a line of its own; empty fields are skipped by the callers, so no
    // label stands without a value.
    auto line = [](UINT label, const std::string& value) {
        return "\r\n" + AfxLoadString(label) + DecodeStoredText(value);
    };
    QString tip = QString::fromStdString(entry->name);
    if (fields.fileSize) tip += " " + ThousandsText(row->size);
    if (fields.category && !row->category.empty()) tip += line(IDS_TIP_CATEGORY, row->category);
    if (fields.title && !row->title.empty()) tip += line(IDS_TIP_TITLE, row->title);
    if (fields.author && !row->author.empty()) tip += line(IDS_TIP_AUTHOR, row->author);
    if (fields.fileTime) tip += "\r\n" + QString::fromStdString(row->date.Format("%m/%d/%Y"));
    if (fields.company && !row->company.empty()) tip += line(IDS_TIP_COMPANY, row->company);
    *text = tip;
}

// Keeps the sort as a column number from 1 with its sign as direction; counting from 0 would leave
// the first column no negative form. Clicking the size column, index 2, gives 3, a second click
// gives -3 and a third gives 3 again. Another column starts out positive.
void GalleryListPage::OnColumnClick(NMHDR*, LRESULT* result, void* data, ThumbSortInfo* info) {
    auto* page = static_cast<GalleryListPage*>(data);
    if (!page || !info) return;
    int column = info->column + 1;
    if (column == std::abs(page->sortColumn)) column = -page->sortColumn;
    page->sortColumn = column;
    info->column = column;
    if (result) *result = 0;
}

// Compares by the column that OnColumnClick left in the sort info. For -3 and sizes 10 and 20 the
// comparison gives -1, which is turned into 1, so the larger file comes first. An unknown column
// or a missing pointer counts as equal.
int GalleryListPage::CompareItems(LPARAM first, LPARAM second, LPARAM sortInfo) {
    const auto* a = reinterpret_cast<const PageItem*>(first);
    const auto* b = reinterpret_cast<const PageItem*>(second);
    const auto* info = reinterpret_cast<const ThumbSortInfo*>(sortInfo);
    if (!a || !b || !info) return 0;
    int result = 0;
    switch (std::abs(info->column)) {
    case 1: result = JetCompare(a->name, b->name); break;
    case 2: result = JetCompare(a->folder, b->folder); break;
    case 3: result = a->size > b->size ? 1 : (a->size == b->size ? 0 : -1); break;
    case 4: result = a->date > b->date ? 1 : (a->date == b->date ? 0 : -1); break;
    default: return 0;
    }
    return info->column < 0 ? -result : result;
}

// ---- Thumbnails -------------------------------------------------------------

int GalleryListPage::LoadNextThumbnail() {
    const int count = list.GetWidget() ? list.GetItemCount() : 0;
    if (thumbnailCursor >= count) return 0;
    int picked = -1;
    // In the thumbnail view, visible items still without a picture go first. They are picked
    // without moving the cursor, which later passes over them because their imageIndex is set.
    if (viewMode == 1) {
        const int first = list.GetFirstVisibleItem();
        const int last = std::min(count, first + list.GetVisibleItemCount());
        for (int i = first; i < last; ++i) {
            const PageItem* item = ItemAt(i);
            if (item && item->imageIndex == -1 && !item->leaving && !item->pictureLater) {
                picked = i;
                break;
            }
        }
    }
    if (picked < 0) picked = thumbnailCursor++;
    PageItem* item = ItemAt(picked);
    if (!item || item->imageIndex != -1 || item->leaving || item->pictureLater) return 1;
    bool kept = false;
    item->imageIndex = MakeAndLoadThumbnail(item->folder, item->name, &kept);
    list.RedrawItems(picked, picked);
    if (item->imageIndex == -1 && kept) {
        item->pictureLater = true;  // listed without its picture until the next load
    } else if (item->imageIndex == -1) {
        // If the cursor picked item 5 it now stands at 6; removing 5 moves the next item into its
        // place, so the cursor goes back to 5. If visible item 20 was picked ahead of the cursor,
        // the cursor stays.
        RemoveItem(picked);
        // The cursor counts items before it; only a removal there moves it.
        if (picked < thumbnailCursor) --thumbnailCursor;
    }
    return 1;
}

// Gives the index of the file's picture in thumbnailImages, making the thumbnail file first if it
// is missing. With -1, `kept` tells the caller what to do: true means the row remains and the item
// should stay listed, false means the item should go. A file with no row also gives -1 with `kept`
// false.
int GalleryListPage::MakeAndLoadThumbnail(const std::string& folder, const std::string& name, bool* kept) {
    if (kept) *kept = false;
    if (!database) return -1;
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(GalleryQuery::SingleFile(values.type, folder, name));
    } catch (const CDaoException&) {
        return -1;
    }
    int result = -1;
    try {
        for (row->MoveFirst(); !row->IsEOF(); row->MoveNext()) {
            bool ready = true;
            if (row->tpfilepath.empty() || !GalleryPageFiles::FileExists(row->tpfilepath)) {
                row->Edit();
                std::string reason;
                const PictureMade made = MakeRowPicture(*row, reason);
                ready = made == PictureMade::Made;
                if (ready) {
                    StoreRowThumbnail(*row);
                    ready = StoreRowWithThumbnail(*row, row->tpfilepath, &reason);
                } else {
                    row->CancelUpdate();
                }
                // Drawn, but the bitmap or its row could not be written: the
                // row stays, to be tried again at a later load.
                if (!ready && made != PictureMade::Undrawable) {
                    if (kept) *kept = true;
                    TellPictureNotWritten(reason);
                    continue;
                }
            }
            // `ready` is false here only for a file that cannot be drawn; a failure to write has
            // already gone on to the next row.
            result = ready ? LoadThumbnailBitmap(row->tpfilepath, thumbnailWidth, thumbnailHeight) : -1;
            if (result == -1) {
                // No picture: the file leaves the gallery (it stays on disk),
                // and a bitmap that cannot be loaded goes with its row.
                if (!row->tpfilepath.empty()) std::remove(row->tpfilepath.c_str());
                row->Delete();
            }
        }
    } catch (const CDaoException&) {
    } catch (const std::bad_alloc&) {
    }
    return result;
}

// Gives the new image's index, or -1 for a file that does not read as a bitmap. The image is
// stretched to the exact size of the list's images, without keeping its proportions, and brought
// to 16 bits to match the list made in CreateThumbnailImages.
int GalleryListPage::LoadThumbnailBitmap(const std::string& path, int cx, int cy) {
    QImage image = ReadThumbnailBitmap(path);
    if (image.isNull()) return -1;
    image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB16);
    return thumbnailImages.Add(image);
}

// Called by the list for items inserted with I_IMAGECALLBACK. An item waiting to be removed or to
// be tried at a later load gives -1 at once, so the drawing is not repeated on each paint.
int GalleryListPage::GetImageIndex(int item, void* data) {
    auto* page = static_cast<GalleryListPage*>(data);
    if (!page) return 0;
    PageItem* entry = page->ItemAt(item);
    if (!entry) return 0;
    if (entry->leaving || entry->pictureLater) return -1;
    if (entry->imageIndex == -1 && page->MakesThumbnailOnRequest()) {
        bool kept = false;
        entry->imageIndex = page->MakeAndLoadThumbnail(entry->folder, entry->name, &kept);
        if (entry->imageIndex == -1 && kept) {
            entry->pictureLater = true;
        } else if (entry->imageIndex == -1) {
            entry->leaving = true;
            // The list is drawing this item: take it off once it is done. The
            // list may be reloaded before then, so the items leaving are found
            // by their mark, never by this pointer.
            QTimer::singleShot(0, page->list.GetWidget(), [page] {
                // Runs from the end, so a removal does not shift the indexes still to be visited.
                // Several items may have been marked by then; the first timer to run takes them
                // all and later ones find nothing.
                for (int i = page->list.GetItemCount() - 1; i >= 0; --i) {
                    const PageItem* item = page->ItemAt(i);
                    if (!item || !item->leaving) continue;
                    page->RemoveItem(i);
                    if (i < page->thumbnailCursor) --page->thumbnailCursor;
                }
            });
            return -1;
        }
    }
    return entry->imageIndex;
}

// The stored thumbnail files keep their fixed size, so a new display size only means scaling them
// again into a new image list.
void GalleryListPage::SetThumbnailSize(int cx, int cy) {
    // The reload for the new size keeps the selected file selected.
    std::string selected;
    const bool hadSelection = GetSelectedPath(&selected) != 0;
    ClearList();
    thumbnailWidth = cx;
    thumbnailHeight = cy;
    list.SetThumbnailSize(cx, cy);
    CreateThumbnailImages();
    Load();
    list.SetViewMode(5, nullptr);
    // Mode 1 takes the thumbnails and mode 2 the large icons; any other mode passes no image list.
    // This comes after CreateThumbnailImages, so the list is given the images of the new size.
    list.SetViewMode(viewMode, viewMode == 1 ? &thumbnailImages : (viewMode == 2 ? &largeImages : nullptr));
    if (!hadSelection) return;
    // The reload made new items, and rows may have left, so the old index cannot be trusted and
    // the file is looked up by its path. If it is gone, nothing is selected.
    for (int index = 0; index < list.GetItemCount(); ++index) {
        const PageItem* item = ItemAt(index);
        if (item && ItemPath(*item) == selected) {
            SelectItem(index);
            return;
        }
    }
}
