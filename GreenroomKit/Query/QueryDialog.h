// The query dialog: the kind of file to look for, a file page (name, size,
// dates) and a content page (info fields), turned on OK into the WHERE text
// of a Jet query (see JetWhere.h for the dialect). The last query is kept in
// the registry so the next one can be narrowed to its result, and a pack
// query can also build a WHERE text over the projects that use such packs.
#pragma once

#include <QString>

#include "Dialog.h"
#include "GalleryFileType.h"
#include "QueryPages.h"

// HKEY_CURRENT_USER key of the stored query.
inline constexpr const char* kQuerySettingKey = "Software\\Morvantis\\PuppetVoice GreenroomKit\\SQLSetting";

class QueryDialog : public CDialog {
public:
    static constexpr UINT IDD = 194;
    explicit QueryDialog(CWnd* parent = nullptr);

    // After IDOK.
    QString GetWhereText() const { return m_where; }
    int GetKind() const { return m_kind; }
    QueryTabCtrl& GetTabCtrl() { return m_tab; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    // The clauses from the pages as they stand.
    QString BuildFileClause() const;
    QString BuildContentClause() const;
    QString BuildHDPContentClause() const;
    QString BuildHAPContentClause() const;

    // The stored query. A save creates the key when it is missing and does
    // nothing when it cannot; a load is true only when the key opens (and a
    // text read is not empty). Texts are read with at most 1,024 bytes.
    static void SaveQueryType(int kind);
    static bool LoadQueryType(int* kind);
    static void SaveQuerySql(const QString& where);
    static bool LoadQuerySql(QString* where);
    static void SaveHDPHAP(int built);
    static void SavePVPSql(const QString& where);
    static bool LoadPVPSql(QString* where);

protected:
    // Opens help context `context` of the help file at `path` through the
    // application's HTML Help, with this dialog as the caller.
    virtual void ShowHelp(const QString& path, int context);

private:
    void OnKindClicked(int kind);
    bool NarrowChecked() const;
    QString ProjectClause(const char* prefix) const;

    QueryTabCtrl m_tab;
    int m_kind = FILETYPE_HDP;
    int m_storedKind = FILETYPE_HDP;
    int m_hasStoredKind = 0;
    QString m_where;
};
