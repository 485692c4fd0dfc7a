#include "FilePropertiesDialog.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstring>
#include <ctime>

#include "AfxResources.h"
#include "HoverComboBox.h"
#include "ProgramFolder.h"
#include "ReadOnlyEdit.h"
#include "ShowPackage.h"
#include "StoredText.h"

namespace {

constexpr int kNameId = 1077, kFolderId = 1078, kCreatedId = 1079, kSizeId = 1080;
constexpr int kCategoryId = 1177, kEditButtonId = 3;

// The edit controls 1178..1182 and the block fields they fill.
struct EditField {
    int id;
    char* (*field)(FileInfoBlock&);
    size_t size;
};

constexpr EditField kEditFields[] = {
    {1178, [](FileInfoBlock& b) { return b.author; }, sizeof(FileInfoBlock::author)},
    {1179, [](FileInfoBlock& b) { return b.company; }, sizeof(FileInfoBlock::company)},
    {1180, [](FileInfoBlock& b) { return b.title; }, sizeof(FileInfoBlock::title)},
    {1181, [](FileInfoBlock& b) { return b.keyword; }, sizeof(FileInfoBlock::keyword)},
    {1182, [](FileInfoBlock& b) { return b.comment; }, sizeof(FileInfoBlock::comment)},
};
static_assert(std::size(kEditFields) == CFilePropertiesDialog::kEditFieldCount);

std::string FieldBytes(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

QString FieldText(const char* field, size_t size) {
    return DecodeStoredText(FieldBytes(field, size));
}

void SetEditText(QWidget* widget, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) plain->setPlainText(text);
}

QString EditText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->toPlainText();
    return {};
}

// The text shortened in the middle to fit the control's width in its font,
// as path compaction shortens a path for a window.
QString CompactToWidth(const QString& text, const QWidget* control) {
    if (!control) return text;
    return QFontMetrics(control->font()).elidedText(text, Qt::ElideMiddle, control->contentsRect().width());
}

// The file's birth time where the file system keeps one, else its last
// modification; false when the file cannot be examined.
bool FileTimes(const char* path, time_t& created, long& size) {
    struct statx st{};
    if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME | STATX_SIZE, &st) != 0) return false;
    created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
    size = static_cast<long>(st.stx_size);
    return true;
}

// The field's bytes as they came when its text is what it was filled with;
// else the text, in the encoding the field came in where it fits.
void StoreField(const CFilePropertiesDialog::ShownField& shown, const QString& text, char* out, size_t size) {
    std::string bytes = shown.fromBytes && text == shown.text
                            ? shown.bytes
                            : EncodeStoredText(text, StoredTextEncodingOf(shown.bytes), size - 1);
    bytes.resize(std::min(bytes.size(), size - 1));
    std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = '\0';
}

}  // namespace

CFilePropertiesDialog::CFilePropertiesDialog(ShowPackage* package, GalleryFileType type, CWnd* pParentWnd)
    : CDialog(IDD_FILE_PROPERTIES_DIALOG, pParentWnd), m_pPackage(package), m_type(type) {}

CFilePropertiesDialog::~CFilePropertiesDialog() {
    m_category.reset();
    DestroyWindow();
}

bool CFilePropertiesDialog::GetPath(char (&path)[kMaxPath]) const {
    path[0] = '\0';
    if (!m_pPackage) return false;
    switch (m_type) {
        case FILETYPE_PVP: m_pPackage->GetProjectPath(path, sizeof path); break;
        case FILETYPE_HDP: m_pPackage->GetHeadDefinitionPath(path, sizeof path); break;
        case FILETYPE_HAP: m_pPackage->GetHeadAnimationPath(path, sizeof path); break;
    }
    return path[0] != '\0';
}

bool CFilePropertiesDialog::GetInfo(FileInfoBlock& block) const {
    std::memset(&block, 0, sizeof block);
    switch (m_type) {
        case FILETYPE_PVP: return m_pPackage->GetProjectFileInfo(&block);
        case FILETYPE_HDP: return m_pPackage->GetHeadDefinitionFileInfo(&block);
        case FILETYPE_HAP: return m_pPackage->GetHeadAnimationFileInfo(&block);
    }
    return false;
}

void CFilePropertiesDialog::SetInfo(const FileInfoBlock& block) {
    switch (m_type) {
        case FILETYPE_PVP: m_pPackage->SetProjectFileInfo(&block); break;
        case FILETYPE_HDP: m_pPackage->SetHeadDefinitionFileInfo(&block); break;
        case FILETYPE_HAP: m_pPackage->SetHeadAnimationFileInfo(&block); break;
    }
}

BOOL CFilePropertiesDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    char path[kMaxPath];
    if (!GetPath(path)) return TRUE;
    m_shownPath = path;

    char name[kMaxPath], folder[kMaxPath];
    GetFileNamePart(path, name);
    GetFolderPart(path, folder);
    QWidget* nameControl = GetDlgItemWidget(kNameId);
    SetDlgItemText(kNameId, CompactToWidth(QString::fromUtf8(name), nameControl));
    SetDlgItemText(kFolderId, CompactToWidth(QString::fromUtf8(folder), nameControl));

    // A file gone from disk still shows its information from the package, so
    // OK cannot store empty fields over it; only time and size stay empty.
    time_t created = 0;
    long size = 0;
    if (FileTimes(path, created, size)) {
        char when[64] = "";
        if (ctime_r(&created, when)) SetDlgItemText(kCreatedId, QString::fromLatin1(when));
        SetDlgItemText(kSizeId, QString::asprintf("%ld bytes", size));
    }

    FileInfoBlock block;
    GetInfo(block);
    m_category = std::make_unique<CLockableComboBox>();
    const bool haveCombo = m_category->SubclassDlgItem(kCategoryId, this);
    QComboBox* combo = haveCombo ? m_category->GetComboBox() : nullptr;
    const QString stored = FieldText(block.category, sizeof block.category);
    QString category = stored;
    if (combo) {
        combo->clear();
        for (UINT id = IDS_CATEGORY_BASE + 1; id <= IDS_CATEGORY_BASE + 6; ++id) {
            const QString text = AfxLoadString(id);
            if (!text.isEmpty()) combo->addItem(text);
        }
    }
    if (block.categoryId != 0) {
        // The stored name gives way to the id's string, when there is one.
        const QString byId = AfxLoadString(IDS_CATEGORY_BASE + static_cast<UINT>(block.categoryId));
        if (!byId.isEmpty()) category = byId;
    }
    if (combo) combo->setEditText(category);
    // What each field holds now, to tell on OK which ones the user changed.
    m_shown.category = {FieldBytes(block.category, sizeof block.category),
                        combo ? combo->currentText() : category, category == stored};
    for (size_t i = 0; i < std::size(kEditFields); ++i) {
        const EditField& f = kEditFields[i];
        QWidget* edit = GetDlgItemWidget(f.id);
        SetEditText(edit, FieldText(f.field(block), f.size));
        m_shown.edits[i] = {FieldBytes(f.field(block), f.size), EditText(edit), true};
    }

    if (combo && m_category->CreateOverlay(category)) SetFieldsLocked(TRUE);
    return TRUE;
}

void CFilePropertiesDialog::SetFieldsLocked(BOOL locked) {
    if (m_category && m_category->GetWidget()) m_category->SetLocked(locked);
    for (const EditField& f : kEditFields) SetEditReadOnly(GetDlgItemWidget(f.id), locked);
}

BOOL CFilePropertiesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kEditButtonId && HIWORD(wParam) == BN_CLICKED) {
        OnEditButton();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CFilePropertiesDialog::OnEditButton() {
    if (m_bEditMode) {
        OnOK();
        return;
    }
    m_bEditMode = TRUE;
    SetFieldsLocked(FALSE);
    SetDlgItemText(kEditButtonId, AfxLoadString(IDS_PROPERTIES_STORE));
}

int32_t CFilePropertiesDialog::CategoryIdOf(const QString& text) {
    for (UINT id = IDS_CATEGORY_BASE + 1; id <= IDS_CATEGORY_BASE + 6; ++id) {
        const QString name = AfxLoadString(id);
        if (!name.isEmpty() && name.compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<int32_t>(id - IDS_CATEGORY_BASE);
    }
    return 0;
}

bool CFilePropertiesDialog::FieldsChanged() const {
    auto* combo = m_category ? m_category->GetComboBox() : nullptr;
    if (combo && combo->currentText() != m_shown.category.text) return true;
    for (size_t i = 0; i < std::size(kEditFields); ++i) {
        if (EditText(GetDlgItemWidget(kEditFields[i].id)) != m_shown.edits[i].text) return true;
    }
    return false;
}

void CFilePropertiesDialog::OnOK() {
    if (!m_pPackage) return;
    // Messages run while the dialog is open may have opened another file in
    // the package; the fields are not that file's. Nothing typed, nothing
    // to store: the file is left as it is.
    char path[kMaxPath];
    GetPath(path);
    if (path != m_shownPath || !FieldsChanged()) {
        EndDialog(IDCANCEL);
        return;
    }
    FileInfoBlock before;
    GetInfo(before);
    FileInfoBlock block;
    std::memset(&block, 0, sizeof block);
    auto* combo = m_category ? m_category->GetComboBox() : nullptr;
    const QString category = combo ? combo->currentText() : QString();
    StoreField(m_shown.category, category, block.category, sizeof block.category);
    block.categoryId = CategoryIdOf(FieldText(block.category, sizeof block.category));
    for (size_t i = 0; i < std::size(kEditFields); ++i) {
        const EditField& f = kEditFields[i];
        StoreField(m_shown.edits[i], EditText(GetDlgItemWidget(f.id)), f.field(block), f.size);
    }
    SetInfo(block);
    // The writer has told the user why; the edits stay for another try.
    if (m_writeFile && !m_writeFile()) {
        SetInfo(before);
        return;
    }
    EndDialog(IDOK);
}
