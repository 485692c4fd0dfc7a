/*
 * Turns the search settings of a dialog into SQL conditions and keeps them in the registry under
 * HKEY_CURRENT_USER. OnInitDialog reads the last stored type to preset the radio buttons and to
 * decide which check boxes are enabled. On OK, the file and content pages are read through the tab
 * control, their conditions are joined into one text, and type and text are stored. A narrowed
 * search appends the text stored by the search before it, so loading has to come before saving.
 * For two of the three types a second condition, on prefixed project columns, can be stored next
 * to a flag.
 */
#include "QueryDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <array>

#include "RegistryKey.h"
#include "ResourceIds.h"
#include "WinApp.h"

namespace {

constexpr DWORD kTextBytes = 1024;

// Codes other than 1 and 2 give AND, so an unexpected value still yields a valid operator.
const char* OperatorWord(int op) {
    switch (op) {
        case 1: return "OR";
        case 2: return "AND NOT";
        default: return "AND";
    }
}

// A double-quoted Jet literal: each " inside is doubled.
QString Literal(const QString& text) {
    // For example, the text say "hi" becomes "say ""hi""", so a quote typed by the user cannot end
    // the literal early.
    QString doubled = text;
    doubled.replace('"', "\"\"");
    return '"' + doubled + '"';
}

QString LikeClause(const QString& column, const QString& pattern) {
    // Both values go into one arg call, which replaces them in a single pass. With chained calls,
    // a %2 inside the first value would be taken for a placeholder.
    return QString("[%1] Like %2").arg(column, Literal(pattern));
}

bool OpenForWrite(RegistryKey& key) {
    // The key may not exist before the first save, so it is created first. Only the result of Open
    // decides whether writing goes ahead.
    RegistryKey::CreateKey(HKEY_CURRENT_USER, kQuerySettingKey, "");
    return key.Open(HKEY_CURRENT_USER, kQuerySettingKey) != 0;
}

void SaveDword(const char* name, DWORD value) {
    RegistryKey key;
    if (OpenForWrite(key)) key.SetDword(name, value);
}

void SaveText(const char* name, const QString& text) {
    RegistryKey key;
    if (OpenForWrite(key)) key.SetString(name, text.toUtf8().constData());
}

// An empty stored value counts as absent. OnOK relies on this: after SavePVPSql(QString()) the
// next load answers false and no dangling " AND " is appended. On failure *text is left untouched.
bool LoadText(const char* name, QString* text) {
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kQuerySettingKey)) return false;
    std::array<char, kTextBytes> buffer{};
    if (!key.QueryString(name, buffer.data(), kTextBytes) || buffer[0] == '\0') return false;
    *text = QString::fromUtf8(buffer.data());
    return true;
}

// Pairs a getter of the content page, which fills in the text and returns the operator code, with
// its column. ProjectClause puts its prefix before the column, as in "hdpkeyword".
struct ContentField {
    int (QueryContentPage::*get)(QString*) const;
    const char* column;
};
constexpr ContentField kContentFields[] = {
    {&QueryContentPage::GetKeyword, "keyword"}, {&QueryContentPage::GetComment, "comment"},
    {&QueryContentPage::GetAuthor, "author"},   {&QueryContentPage::GetTitle, "title"},
    {&QueryContentPage::GetCompany, "company"},
};

}  // namespace

QueryDialog::QueryDialog(CWnd* parent) : CDialog(IDD, parent) {}

BOOL QueryDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tab.Init(IDC_QUERY_TAB, this);
    int stored = 0;
    int radio = IDC_QUERY_HDP;
    bool narrow = false;
    bool projects = false;
    if (LoadQueryType(&stored)) {
        m_storedKind = stored;
        m_hasStoredKind = 1;
        // A stored value outside this range leaves the defaults: HDP selected, narrowing disabled,
        // project search enabled.
        if (stored >= FILETYPE_PVP && stored <= FILETYPE_HAP) {
            radio = stored == FILETYPE_PVP ? IDC_QUERY_PVP : stored == FILETYPE_HDP ? IDC_QUERY_HDP : IDC_QUERY_HAP;
            narrow = true;
            projects = stored == FILETYPE_PVP;
        }
    }
    CheckDlgButton(radio, BST_CHECKED);
    if (CWnd* box = GetDlgItem(IDC_QUERY_NARROW)) box->EnableWindow(narrow);
    if (CWnd* box = GetDlgItem(IDC_QUERY_FINDPROJECTS)) box->EnableWindow(!projects);
    return TRUE;
}

BOOL QueryDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDC_QUERY_PVP: OnKindClicked(FILETYPE_PVP); return TRUE;
            case IDC_QUERY_HDP: OnKindClicked(FILETYPE_HDP); return TRUE;
            case IDC_QUERY_HAP: OnKindClicked(FILETYPE_HAP); return TRUE;
            case IDC_QUERY_HELP:
                ShowHelp(QDir(QCoreApplication::applicationDirPath()).filePath("PuppetVoice.chm"), 100);
                return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void QueryDialog::ShowHelp(const QString& path, int context) {
    if (CWinApp* app = AfxGetApp()) app->HtmlHelp(this, path, HH_HELP_CONTEXT, static_cast<UINT_PTR>(context));
}

void QueryDialog::OnKindClicked(int kind) {
    // A check box that gets disabled keeps its mark.
    if (CWnd* box = GetDlgItem(IDC_QUERY_FINDPROJECTS)) box->EnableWindow(kind != FILETYPE_PVP);
    // Narrowing joins the new conditions to the stored ones, so it is offered only while the
    // selected type equals the stored one. m_storedKind counts only once a type has been loaded.
    if (CWnd* box = GetDlgItem(IDC_QUERY_NARROW)) box->EnableWindow(m_hasStoredKind && kind == m_storedKind);
}

bool QueryDialog::NarrowChecked() const {
    const CWnd* box = GetDlgItem(IDC_QUERY_NARROW);
    // The enabled state is tested too, because a disabled box keeps its mark and would otherwise
    // still count as checked.
    return box && box->IsWindowEnabled() && IsDlgButtonChecked(IDC_QUERY_NARROW) == BST_CHECKED;
}

QString QueryDialog::BuildFileClause() const {
    const QueryFilePage* page = const_cast<QueryTabCtrl&>(m_tab).GetFilePage();
    if (!page) return {};
    QString pattern;
    page->GetNamePattern(&pattern);
    // Even an empty pattern yields a condition, since the size, date and content parts that follow
    // begin with an operator. The pattern ab gives [filename] Like "ab*".
    QString where = pattern.isEmpty() ? QString("[filename] Like \"*.*\"") : LikeClause("filename", pattern + '*');
    const int comparison = page->GetSizeComparison();
    if (comparison >= 1 && comparison <= 3) {
        const char* op = comparison == 1 ? "=" : comparison == 2 ? "<" : ">";
        // The entered size is multiplied by 1000, so 5 is compared as 5000. Widening to long long
        // first keeps large entries from overflowing an int.
        const long long bytes = static_cast<long long>(page->GetSizeValue()) * 1000;
        where += QString(" AND [size] %1 %2 ").arg(op).arg(bytes);
    }
    const int dateKind = page->GetDateKind();
    // Other kinds add no date condition. Both comparisons are strict, so values equal to either
    // bound are left out.
    if (dateKind == 11 || dateKind == 12) {
        const QString column = dateKind == 11 ? "cdate" : "date";
        where += QString(" AND [%1] > #%2# AND [%1] < #%3# ").arg(column, page->GetFromDate(), page->GetToDate());
    }
    return where;
}

// Each part starts with its operator and ends with a space, so the result only makes sense after
// another condition. Author Li with operator 2 gives AND NOT [author] Like "Li*".
QString QueryDialog::BuildContentClause() const {
    const QueryContentPage* page = const_cast<QueryTabCtrl&>(m_tab).GetContentPage();
    if (!page) return {};
    QString where;
    for (const ContentField& field : kContentFields) {
        QString text;
        const int op = (page->*field.get)(&text);
        if (!text.isEmpty())
            where += QString("%1 %2 ").arg(OperatorWord(op), LikeClause(field.column, text + '*'));
    }
    QString name;
    const int category = page->GetCategory(&name);
    if (category != -1)
        where += QString("%1 [categoryid] = %2 ").arg(OperatorWord(page->GetCategoryOperator())).arg(category);
    return where;
}

QString QueryDialog::ProjectClause(const char* prefix) const {
    const QueryContentPage* page = const_cast<QueryTabCtrl&>(m_tab).GetContentPage();
    if (!page) return {};
    const QString p = QString::fromLatin1(prefix);
    QString where;
    for (const ContentField& field : kContentFields) {
        QString text;
        const int op = (page->*field.get)(&text);
        if (!text.isEmpty()) where += QString("%1 %2 ").arg(OperatorWord(op), LikeClause(p + field.column, text));
    }
    QString name;
    const int category = page->GetCategory(&name);
    const char* op = OperatorWord(page->GetCategoryOperator());
    // With prefix hdp, category 3 gives [hdpcategoryid] = 3, while category 0 is matched by its
    // name as a quoted literal.
    if (category >= 1 && category <= 5)
        where += QString("%1 [%2categoryid] = %3 ").arg(op, p).arg(category);
    else if (category == 0)
        where += QString("%1 [%2category] = %3 ").arg(op, p, Literal(name));
    return where;
}

QString QueryDialog::BuildHDPContentClause() const {
    return ProjectClause("hdp");
}

QString QueryDialog::BuildHAPContentClause() const {
    return ProjectClause("hap");
}

void QueryDialog::OnOK() {
    m_kind = IsDlgButtonChecked(IDC_QUERY_HAP) == BST_CHECKED   ? FILETYPE_HAP
             : IsDlgButtonChecked(IDC_QUERY_PVP) == BST_CHECKED ? FILETYPE_PVP
                                                                 : FILETYPE_HDP;
    SaveQueryType(m_kind);
    const bool narrow = NarrowChecked();
    m_where = BuildFileClause() + BuildContentClause();
    QString previous;
    // Must run before SaveQuerySql overwrites the stored text. That text already contains any
    // earlier narrowing, so repeated narrowing accumulates.
    if (narrow && LoadQuerySql(&previous)) m_where += " AND " + previous;
    SaveQuerySql(m_where);

    const CWnd* projects = GetDlgItem(IDC_QUERY_FINDPROJECTS);
    const bool findProjects = projects && projects->IsWindowEnabled() &&
                              IsDlgButtonChecked(IDC_QUERY_FINDPROJECTS) == BST_CHECKED && m_kind != FILETYPE_PVP;
    if (findProjects) {
        QString pattern;
        if (const QueryFilePage* page = m_tab.GetFilePage()) page->GetNamePattern(&pattern);
        const QString nameColumn = m_kind == FILETYPE_HDP ? "hdpname" : "hapname";
        QString project = pattern.isEmpty() ? QString("[filename] Like \"*.*\" ") : LikeClause(nameColumn, pattern + '*');
        project += m_kind == FILETYPE_HDP ? BuildHDPContentClause() : BuildHAPContentClause();
        QString previousProjects;
        // Adds nothing if the previous search stored no project condition, even when narrowing is
        // checked.
        if (narrow && LoadPVPSql(&previousProjects)) project += " AND " + previousProjects;
        SaveHDPHAP(1);
        SavePVPSql(project);
    } else {
        // Flag and text are both reset, so a later narrowed search cannot pick up a project
        // condition from an older one.
        SaveHDPHAP(0);
        SavePVPSql(QString());
    }
    EndDialog(IDOK);
}

void QueryDialog::SaveQueryType(int kind) {
    SaveDword("QueryType", static_cast<DWORD>(kind));
}

// Answers false and leaves *kind unchanged when the key or value is missing, which OnInitDialog
// treats as no earlier search.
bool QueryDialog::LoadQueryType(int* kind) {
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kQuerySettingKey)) return false;
    DWORD value = 0;
    if (!key.QueryDword("QueryType", value)) return false;
    *kind = static_cast<int>(value);
    return true;
}

void QueryDialog::SaveQuerySql(const QString& where) {
    SaveText("QuerySQL", where);
}

bool QueryDialog::LoadQuerySql(QString* where) {
    return LoadText("QuerySQL", where);
}

void QueryDialog::SaveHDPHAP(int built) {
    SaveDword("HDPHAP", static_cast<DWORD>(built));
}

void QueryDialog::SavePVPSql(const QString& where) {
    SaveText("PVPSQL", where);
}

bool QueryDialog::LoadPVPSql(QString* where) {
    return LoadText("PVPSQL", where);
}
