// The properties of the file the main frame previews: its name, folder,
// creation time and size, and its information record. The fields open
// read-only; button 3 unlocks them and, pressed again, stores them into the
// package (writing the file is the caller's part). There is no way back to
// read-only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Dialog.h"
#include "GalleryFileType.h"
#include "ProgramFolder.h"
#include "ShowFileFormat.h"

class CLockableComboBox;
class ShowPackage;

inline constexpr UINT IDD_FILE_PROPERTIES_DIALOG = 186;
inline constexpr UINT IDS_CATEGORY_BASE = 30000;  // + category id 1..6
inline constexpr UINT IDS_PROPERTIES_STORE = 59464;

class CFilePropertiesDialog : public CDialog {
public:
    // The package is borrowed and must outlive the dialog.
    CFilePropertiesDialog(ShowPackage* package, GalleryFileType type, CWnd* pParentWnd = nullptr);
    ~CFilePropertiesDialog() override;

    // Writes the file once OK has stored the fields into the package; when
    // it answers false the package gets its former information back and the
    // dialog stays open with what was typed.
    void SetFileWriter(std::function<bool()> writeFile) { m_writeFile = std::move(writeFile); }

    BOOL OnInitDialog() override;
    // Stores the fields into the package, writes the file and ends with IDOK;
    // with no field changed, or when the package holds another file by now,
    // it stores and writes nothing and ends with IDCANCEL.
    void OnOK() override;

    BOOL IsEditMode() const { return m_bEditMode; }

    // The category id of a category text: i - 30000 for the first string i
    // of 30001..30006 equal to it without regard to case, else 0.
    static int32_t CategoryIdOf(const QString& text);

    // A field as the dialog filled it: the stored bytes, the text the control
    // then held and whether that text was decoded from the bytes (a category
    // may show its id's name instead).
    static constexpr size_t kEditFieldCount = 5;  // 1178..1182
    struct ShownField {
        std::string bytes;
        QString text;
        bool fromBytes = false;
    };

private:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnEditButton();
    void SetFieldsLocked(BOOL locked);
    bool GetInfo(FileInfoBlock& block) const;
    void SetInfo(const FileInfoBlock& block);
    bool FieldsChanged() const;
    bool GetPath(char (&path)[kMaxPath]) const;

    ShowPackage* m_pPackage;
    GalleryFileType m_type;
    BOOL m_bEditMode = FALSE;
    std::function<bool()> m_writeFile;
    std::string m_shownPath;  // the file the fields were filled from
    std::unique_ptr<CLockableComboBox> m_category;
    struct {
        ShownField category;
        ShownField edits[kEditFieldCount];
    } m_shown;
};
