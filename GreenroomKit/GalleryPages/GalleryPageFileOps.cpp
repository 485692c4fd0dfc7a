// A gallery page's file operations: adding a file, deleting, copying and
// renaming the selected one, each keeping the table and the list in line.
#include <sys/stat.h>

#include <QFileDialog>
#include <QString>
#include <cstdio>
#include <new>

#include "AfxResources.h"
#include "DaoException.h"
#include "DaoDatabase.h"
#include "DaoStatement.h"
#include "DeleteOptionsDialog.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryListPage.h"
#include "GalleryPageFiles.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"
#include "MessageBox.h"
#include "ResourceIds.h"

namespace {

constexpr UINT kTableFull = 32675;
constexpr int kThumbnailFileSize = 128;

// The path the user picked in a file dialog of `filter`; empty when cancelled.
std::string ChooseFile(QWidget* parent, const char* filter, bool save) {
    QFileDialog dialog(parent, QString(), QString(), QString::fromLatin1(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the page asks itself
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// A name the page can give a file in its folder: not empty, no folder part.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

std::string GalleryListPage::WithPageExtension(const std::string& path) const {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
    if (QString::fromStdString(extension).toUpper().contains(QString::fromLatin1(GalleryTableName(values.type))))
        return path;
    return path + values.addedExtension;
}

void GalleryListPage::SelectItem(int index) {
    if (!list.GetWidget() || index < 0 || index >= list.GetItemCount()) return;
    list.SetSelectionMark(index);
    list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---- Adding -------------------------------------------------------------------------

int GalleryListPage::IsInTable(const std::string& path) {
    if (!database) return -1;
    std::string folder, name;
    SplitGalleryPath(path, folder, name);
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(GalleryQuery::SingleFile(values.type, folder, name));
        return row->IsEOF() ? 0 : 1;
    } catch (const CDaoException&) {
        return -1;
    }
}

int GalleryListPage::TableRowCount() {
    DaoStatement count(database->Connection(),
                       "SELECT count(*) FROM " + QuoteIdentifier(GalleryTableName(values.type)));
    return count.Step() ? sqlite3_column_int(count.get(), 0) : 0;
}

void GalleryListPage::AddWithDialog() {
    std::string path = ChooseFile(GetWidget(), values.fileFilter, false);
    if (path.empty()) return;
    path = WithPageExtension(path);
    switch (IsInTable(path)) {
    case 1: AfxMessageBox(IDS_GALLERY_FILE_LISTED, MB_OK); break;
    case 0: AddFile(path); break;
    default: break;  // the table cannot be read: nothing is added
    }
}

int GalleryListPage::AddFile(const std::string& path) {
    if (!database) return 0;
    // The table's own rows count: a load lists no more than this many.
    try {
        if (TableRowCount() >= kPageItemLimit) {
            AfxMessageBox(AfxLoadString(kTableFull), ProgramFullName(),
                          MB_OK);
            return 0;
        }
    } catch (const CDaoException&) {
        return 0;
    }
    std::string folder, name;
    SplitGalleryPath(path, folder, name);
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(WholeTable());
    } catch (const CDaoException&) {
        return 0;
    }
    COleDateTime modified;
    double size = 0;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        modified = COleDateTime(info.st_mtime);
        size = static_cast<double>(info.st_size);
    }
    try {
        row->AddNew();
        row->filename = name;
        row->filefolder = folder;
        row->date = modified;
        row->size = size;
        row->SetFieldNull(&row->date, false);
        if (CopyInfo(*row, nullptr)) {
            bool store = true;
            if (GalleryDbHelper::MakeThumbnailPath(values.type, folder, name, row->tpfilepath)) {
                row->SetFieldNull(&row->tpfilepath, false);
                store = GalleryDbHelper::MakeThumbnail(values.type, path, row->tpfilepath, kThumbnailFileSize,
                                                       kThumbnailFileSize) != 0;
            }
            if (store) {
                StoreRowThumbnail(*row);
                row->Update();
            } else {
                row->CancelUpdate();
            }
        } else {
            row->CancelUpdate();
        }
    } catch (const CDaoException&) {
    } catch (const std::bad_alloc&) {
    }
    row->Close();
    ClearList();
    Load();
    int select = list.GetItemCount() > 0 ? 0 : -1;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (const PageItem* item = ItemAt(i); item && item->name == name && item->folder == folder) {
            select = i;
            break;
        }
    }
    SelectItem(select);
    return 1;
}

// ---- Deleting -------------------------------------------------------------------------

void GalleryListPage::DeleteSelected() {
    const int index = SelectedIndex();
    PageItem* item = ItemAt(index);
    if (!item || !database) return;
    bool deleteFile = false;
    if (GalleryDeleteOptions::GetAskBeforeDelete() == 1) {
        DeleteOptionsDialog dialog;
        if (dialog.DoModal() != IDOK) return;
        deleteFile = dialog.GetDeleteFile() == 1;
        GalleryDeleteOptions::SetAskBeforeDelete(dialog.GetAskAgain());
    } else {
        deleteFile = GalleryDeleteOptions::GetDeleteFileOption() == 1;
    }
    const std::string path = ItemPath(*item);
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(GalleryQuery::SingleFile(values.type, item->folder, item->name));
    } catch (const CDaoException&) {
        return;  // without its row nothing is deleted
    }
    try {
        if (deleteFile) CFile::Remove(path);
        if (!row->IsEOF()) {
            if (!row->tpfilepath.empty()) GalleryPageFiles::RemoveThumbnail(row->tpfilepath);
            row->Delete();
        }
    } catch (const CFileException& error) {
        // What was removed stays removed; the row and the item stay.
        AfxMessageBox(QString::fromStdString(error.what()), MB_OK | MB_ICONEXCLAMATION);
        return;
    } catch (const CDaoException&) {
        return;
    }
    row->Close();

    RemoveItem(index);
    const int remaining = list.GetItemCount();
    const int next = index < remaining ? index : remaining - 1;
    if (next >= 0) {
        SelectItem(next);
        PostPath(selectMessage, ItemPath(*ItemAt(next)));
    } else {
        PostPath(listEmptiedMessage, path);
    }
    UpdateCountStatus();
    UpdateSelectionStatus();
    ArrangeIcons();
    WriteTotal(ReadTotal() - 1);
}

// ---- Copying ----------------------------------------------------------------------------

void GalleryListPage::CopySelected() {
    const PageItem* item = ItemAt(SelectedIndex());
    if (!item) return;
    const std::string source = ItemPath(*item);
    std::string target = ChooseFile(GetWidget(), values.fileFilter, true);
    if (target.empty()) return;
    target = WithPageExtension(target);
    // Onto itself: a copy would first empty the only copy there is.
    if (GalleryPageFiles::SameFile(source, target)) return;
    struct stat info;
    if (stat(target.c_str(), &info) == 0 &&
        AfxMessageBox(AfxLoadString(IDS_GALLERY_REPLACE_FILE), CopyQuestionCaption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!GalleryPageFiles::CopyFileReplacing(source, target)) return;
    if (IsInTable(target) == 0) AddFile(target);
}

// ---- Renaming ---------------------------------------------------------------------------

void GalleryListPage::RenameSelected() {
    const int index = SelectedIndex();
    if (index < 0) return;
    if (OpensEditorBeforeRename()) list.EditSubItem(index, 0);
    list.EditLabel(index);
}

void GalleryListPage::OnBeginLabelEdit(NMHDR*, LRESULT* result) {
    labelEditing = 1;
    if (result) *result = 0;
}

void GalleryListPage::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
    if (result) *result = 0;
    // The thumbnail list's own editor, opened before the label edit, ends
    // when that edit takes the focus: it neither ends the edit nor renames.
    if (header->idFrom == kInPlaceEditId) return;
    labelEditing = 0;
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
    PageItem* item = ItemAt(info->item.iItem);
    if (!item || info->item.iSubItem != 0 || info->item.textIsNull) return;

    const std::string kept = values.keptExtension;
    std::string newName = info->item.pszText.toStdString();
    const size_t dot = newName.rfind('.');
    if (dot == std::string::npos) {
        newName = newName.empty() ? item->name : newName + kept;
    } else if (!SameNameIgnoringCase(newName.substr(dot), kept)) {
        newName = newName.substr(0, dot) + kept;
    }
    if (!SameNameIgnoringCase(newName, item->name)) {
        if (RenameFile(info->item.iItem, newName)) {
            if (RenameRow(item->folder, item->name, newName)) {
                item->name = newName;
            } else {
                // The row keeps the old name: so does the file, or the next load would drop the row.
                try {
                    CFile::Rename(JoinGalleryPath(item->folder, newName), ItemPath(*item));
                    newName = item->name;
                } catch (const CFileException&) {
                    item->name = newName;
                }
            }
        } else {
            newName = item->name;
        }
    }
    list.SetItemText(info->item.iItem, 0, QString::fromStdString(newName));
}

int GalleryListPage::RenameFile(int index, const std::string& newName) {
    const PageItem* item = ItemAt(index);
    if (!item || !IsPlainFileName(newName)) return 0;
    try {
        CFile::Rename(ItemPath(*item), JoinGalleryPath(item->folder, newName));
    } catch (const CFileException&) {
        return 0;
    }
    return 1;
}

int GalleryListPage::RenameRow(const std::string& folder, const std::string& oldName, const std::string& newName) {
    if (!database) return 0;
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(GalleryQuery::SingleFile(values.type, folder, oldName));
        if (row->IsEOF()) return 0;
        row->Edit();
        row->filename = newName;
        row->Update();
        row->Close();
    } catch (const CDaoException&) {
        return 0;
    }
    return 1;
}
