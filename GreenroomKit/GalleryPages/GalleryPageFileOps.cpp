// A gallery page's file operations: adding a file, deleting, copying and
// renaming the selected one, each keeping the table and the list in line.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <new>

#include "AfxResources.h"
#include "DaoException.h"
#include "DaoDatabase.h"
#include "DaoStatement.h"
#include "DeleteOptionsDialog.h"
#include "FileRename.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryListPage.h"
#include "GalleryPageFiles.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"
#include "GalleryRowStore.h"
#include "JetText.h"
#include "MessageBox.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "ResourceIds.h"

namespace {

constexpr UINT kTableFull = 32675;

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

bool SameNameIgnoringCase(const std::string& a, const std::string& b) { return JetCompare(a, b) == 0; }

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
    // Without a table to ask, the file counts as present: nothing is added.
    if (!database) return 1;
    std::string folder, name;
    SplitGalleryPath(path, folder, name);
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(GalleryQuery::SingleFile(values.type, folder, name));
        return row->IsEOF() ? 0 : 1;
    } catch (const CDaoException&) {
        return 1;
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
    if (IsInTable(path)) {
        AfxMessageBox(IDS_GALLERY_FILE_LISTED, MB_OK);
        return;
    }
    AddRefusal refusal;
    AddFile(path, &refusal);
    TellNotAdded(path, refusal);
}

void GalleryListPage::AddReported(const std::string& path) {
    AddRefusal refusal;
    AddFile(path, &refusal);
    // A report opens no box of its own: while one is open, the reports after
    // it would each open another inside it. The limit alone is told, once.
    if (refusal.kind != AddRefusal::TableFull || tableFullTold || !GetWidget()) return;
    tableFullTold = true;
    QTimer::singleShot(0, GetWidget(), [this, path, refusal] { TellNotAdded(path, refusal); });
}

void GalleryListPage::TellNotAdded(const std::string& path, const AddRefusal& refusal) {
    UINT text = 0;
    std::string reason = refusal.reason;
    switch (refusal.kind) {
    case AddRefusal::None: return;
    case AddRefusal::TableFull: AfxMessageBox(AfxLoadString(kTableFull), ProgramFullName(), MB_OK); return;
    case AddRefusal::CannotOpen: text = IDS_GALLERY_NOT_ADDED_BECAUSE; break;
    case AddRefusal::PathTooLong:
        text = IDS_GALLERY_NOT_ADDED_BECAUSE;
        reason = AfxLoadString(IDS_GALLERY_PATH_TOO_LONG).toStdString();
        break;
    case AddRefusal::Unreadable: text = IDS_GALLERY_NOT_ADDED_UNREADABLE; break;
    case AddRefusal::NoPicture: text = IDS_GALLERY_NOT_ADDED_NO_PICTURE; break;
    case AddRefusal::NotStored: text = IDS_GALLERY_NOT_ADDED_NOT_STORED; break;
    }
    AfxMessageBox(AfxFormatString(text, {path, reason}), MB_OK | MB_ICONEXCLAMATION);
}

int GalleryListPage::AddFile(const std::string& path, AddRefusal* refusal) {
    AddRefusal why;
    const int result = StoreAddedRow(path, why);
    if (refusal) *refusal = why;
    if (why.kind != AddRefusal::TableFull) tableFullTold = false;
    if (why.kind != AddRefusal::None) return result;  // nothing changed: the list stays as it is
    ClearList();
    Load();
    std::string folder, name;
    SplitGalleryPath(path, folder, name);
    const int found = FindItem(folder, name, true);
    SelectItem(found >= 0 ? found : (list.GetItemCount() > 0 ? 0 : -1));
    return result;
}

int GalleryListPage::StoreAddedRow(const std::string& path, AddRefusal& why) {
    // The profile's total, and the table's own rows: an add does not raise
    // the total, and a load drops the rows past the first 1000.
    bool full = ReadTotal() >= kPageItemLimit;
    try {
        full = full || (database && TableRowCount() >= kPageItemLimit);
    } catch (const CDaoException&) {
        why.kind = AddRefusal::NotStored;
        return 0;
    }
    if (full) {
        why.kind = AddRefusal::TableFull;
        return 0;
    }
    if (!database) {
        why.kind = AddRefusal::NotStored;
        return 0;
    }
    std::unique_ptr<GalleryRecord> row = NewRecord();
    try {
        row->Open(WholeTable());
    } catch (const CDaoException&) {
        why.kind = AddRefusal::NotStored;
        return 0;
    }
    // The readers hold paths of up to 259 bytes.
    if (path.size() >= kMaxPath) {
        why.kind = AddRefusal::PathTooLong;
        return 1;
    }
    // Its type first: a FIFO named like a show file would block every read.
    const int fd = OpenRegularFile(path.c_str(), &why.reason);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) close(fd);
        why.kind = AddRefusal::CannotOpen;
        return 1;
    }
    close(fd);
    std::string folder, name;
    SplitGalleryPath(path, folder, name);
    try {
        row->AddNew();
        row->filename = name;
        row->filefolder = folder;
        row->date = COleDateTime(info.st_mtime);
        row->size = static_cast<double>(info.st_size);
        row->SetFieldNull(&row->date, false);
        std::string pictureFailure;
        PictureMade made = PictureMade::Undrawable;
        if (!CopyInfo(*row, nullptr)) {
            why.kind = AddRefusal::Unreadable;
        } else {
            made = MakeRowPicture(*row, pictureFailure);
            if (made == PictureMade::Undrawable) why.kind = AddRefusal::NoPicture;
        }
        if (made == PictureMade::NotWritten) {
            // Drawn, but no bitmap can be had now: the row goes in without
            // one, which a later load makes.
            row->tpfilepath.clear();
            row->SetFieldNull(&row->tpfilepath);
            TellPictureNotWritten(pictureFailure);
        }
        if (why.kind == AddRefusal::None) {
            if (made == PictureMade::Made) StoreRowThumbnail(*row);
            if (!StoreRowWithThumbnail(*row, row->tpfilepath)) why.kind = AddRefusal::NotStored;
        } else {
            row->CancelUpdate();
        }
    } catch (const CDaoException&) {
        why.kind = AddRefusal::NotStored;
    } catch (const std::bad_alloc&) {
        why.kind = AddRefusal::NotStored;
    }
    row->Close();
    return 1;
}

// ---- Deleting -------------------------------------------------------------------------

void GalleryListPage::DeleteSelected() {
    const PageItem* selected = ItemAt(SelectedIndex());
    if (!selected || !database) return;
    // The dialog runs posted messages and file-change reports, which may
    // reload the list: the file is found again by its path once it is closed.
    const std::string folder = selected->folder;
    const std::string name = selected->name;
    bool deleteFile = false;
    if (GalleryDeleteOptions::GetAskBeforeDelete() == 1) {
        DeleteOptionsDialog dialog;
        if (dialog.DoModal() != IDOK) return;
        deleteFile = dialog.GetDeleteFile() == 1;
        GalleryDeleteOptions::SetAskBeforeDelete(dialog.GetAskAgain());
    } else {
        deleteFile = GalleryDeleteOptions::GetDeleteFileOption() == 1;
    }
    const int index = FindItem(folder, name);
    const PageItem* item = ItemAt(index);
    if (!item || !database) return;  // gone meanwhile: nothing to delete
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
    // Onto itself (the same path, a hard link, a link to it): nothing to do, and said so.
    if (GalleryPageFiles::SameFile(source, target)) {
        AfxMessageBox(AfxFormatString(IDS_GALLERY_COPY_ONTO_ITSELF, {source}), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    struct stat info;
    if (stat(target.c_str(), &info) == 0 &&
        AfxMessageBox(AfxLoadString(IDS_GALLERY_REPLACE_FILE), CopyQuestionCaption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (const std::string failure = GalleryPageFiles::CopyFileReplacing(source, target); !failure.empty()) {
        AfxMessageBox(AfxFormatString(IDS_GALLERY_COPY_FAILED, {source, target, failure}),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsInTable(target) == 0) {
        AddRefusal refusal;
        AddFile(target, &refusal);
        TellNotAdded(target, refusal);
    }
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
    // The name as shown, its bytes that are not UTF-8 replaced: left as it
    // was, it names the file as it is.
    std::string newName =
        info->item.pszText == QString::fromStdString(item->name) ? item->name : info->item.pszText.toStdString();
    const size_t dot = newName.rfind('.');
    if (dot == std::string::npos) {
        newName = newName.empty() ? item->name : newName + kept;
    } else if (!SameNameIgnoringCase(newName.substr(dot), kept)) {
        newName = newName.substr(0, dot) + kept;
    }
    std::string failure;  // told once the item is done with: the box runs other messages
    if (!SameNameIgnoringCase(newName, item->name)) {
        std::string reason;
        if (RenameFile(info->item.iItem, newName, &reason)) {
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
            failure = AfxFormatString(IDS_GALLERY_RENAME_FAILED, {ItemPath(*item), newName, reason}).toStdString();
            newName = item->name;
        }
    }
    list.SetItemText(info->item.iItem, 0, QString::fromStdString(newName));
    if (!failure.empty()) AfxMessageBox(QString::fromStdString(failure), MB_OK | MB_ICONEXCLAMATION);
}

int GalleryListPage::RenameFile(int index, const std::string& newName, std::string* reason) {
    const PageItem* item = ItemAt(index);
    if (!item) return 0;
    if (!IsPlainFileName(newName)) {
        if (reason) *reason = AfxLoadString(IDS_GALLERY_NAME_HAS_FOLDER).toStdString();
        return 0;
    }
    const std::string newPath = JoinGalleryPath(item->folder, newName);
    // Refused as an add refuses it: the readers hold paths of up to 259 bytes.
    if (newPath.size() >= kMaxPath) {
        if (reason) *reason = AfxLoadString(IDS_GALLERY_PATH_TOO_LONG).toStdString();
        return 0;
    }
    const int error = RenameNoReplace(ItemPath(*item).c_str(), newPath.c_str());
    if (error && reason) *reason = std::strerror(error);
    return error ? 0 : 1;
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
