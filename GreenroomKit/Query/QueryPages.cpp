/*
 * Fills the controls of the query dialog's two pages, reads them back on request, and shows one
 * page at a time below a tab bar. Choices are read by item data rather than by position, so
 * entries can be reordered as long as the wanted default stays first. The getters cache nothing
 * and read the controls as they stand. QueryTabCtrl owns the page objects from its construction,
 * but they have windows only once Init has run.
 */
#include "QueryPages.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <climits>

#include "AfxResources.h"
#include "ResourceIds.h"

namespace {

struct ComboEntry {
    UINT stringId;
    int value;
};

// Replaces the combo's items and selects the first, so the first entry of each list is the page's
// default.
void Fill(QComboBox* combo, std::initializer_list<ComboEntry> entries) {
    if (!combo) return;
    combo->clear();
    for (const ComboEntry& e : entries) combo->addItem(AfxLoadString(e.stringId), e.value);
    combo->setCurrentIndex(0);
}

// Null when the control is missing or is no combo box; Fill and ComboValue both accept that.
QComboBox* Combo(const CWnd* page, int id) {
    return qobject_cast<QComboBox*>(page->GetDlgItemWidget(id));
}

QString EditText(const CWnd* page, int id, int maxChars) {
    return page->GetDlgItemText(id).left(maxChars);
}

// atoi's reading, saturating at the ends of int.
int ReadInt(const QString& text) {
    // A character outside Latin-1 cannot turn into a digit here, so it ends the number like other
    // text. The array's closing zero stops the loops.
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // INT_MAX + 1 itself may pass, so that "-2147483648" is read exactly. "99999999999" stops
        // after ten digits, long before long long could overflow, and is clamped to 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Month first whatever the locale: 5 March 2024 gives "03/05/2024".
QString DateText(const CDateTimeCtrl& picker) {
    const QDate date = picker.GetTime();
    return date.isValid() ? date.toString("MM/dd/yyyy") : QString();
}

}  // namespace

int ComboValue(const QComboBox* combo, int fallback) {
    if (!combo || combo->currentIndex() < 0) return fallback;
    // `ok` tells a stored 0 from an item without usable data, which gives the fallback.
    bool ok = false;
    const int value = combo->currentData().toInt(&ok);
    return ok ? value : fallback;
}

// File page

BOOL QueryFilePage::OnInitDialog() {
    CDialog::OnInitDialog();
    Fill(Combo(this, IDC_QUERY_SIZECMP), {{25005, 0}, {25006, 1}, {25007, 2}, {25008, 3}});
    Fill(Combo(this, IDC_QUERY_DATEKIND), {{25001, 10}, {25002, 11}, {25003, 12}});
    m_spin.SubclassDlgItem(IDC_QUERY_SIZESPIN, this);
    m_spin.SetBuddy(qobject_cast<QLineEdit*>(GetDlgItemWidget(IDC_QUERY_SIZE)));
    m_spin.SetRange32(-32767, 32767);
    m_spin.SetPos32(0);
    m_from.SubclassDlgItem(IDC_QUERY_DATEFROM, this);
    m_to.SubclassDlgItem(IDC_QUERY_DATETO, this);
    // Needs the combo filled and the pickers attached. The default date kind is 10, so both
    // pickers start disabled.
    EnableDates();
    return TRUE;
}

BOOL QueryFilePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_QUERY_DATEKIND && HIWORD(wParam) == CBN_SELCHANGE) {
        EnableDates();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void QueryFilePage::EnableDates() {
    const bool dated = GetDateKind() != 10;
    for (int id : {IDC_QUERY_DATEFROM, IDC_QUERY_DATETO})
        if (CWnd* picker = GetDlgItem(id)) picker->EnableWindow(dated);
}

void QueryFilePage::GetNamePattern(QString* pattern) const {
    *pattern = EditText(this, IDC_QUERY_NAME, 1023);
}

int QueryFilePage::GetSizeComparison() const {
    return ComboValue(Combo(this, IDC_QUERY_SIZECMP), 0);
}

int QueryFilePage::GetSizeValue() const {
    return ReadInt(EditText(this, IDC_QUERY_SIZE, 255));
}

int QueryFilePage::GetDateKind() const {
    return ComboValue(Combo(this, IDC_QUERY_DATEKIND), 10);
}

// Disabling a picker does not blank its date, so a caller must check GetDateKind before using
// either date.
QString QueryFilePage::GetFromDate() const {
    return DateText(m_from);
}

QString QueryFilePage::GetToDate() const {
    return DateText(m_to);
}

// Content page

BOOL QueryContentPage::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int id : {IDC_QUERY_KEYWORD_OP, IDC_QUERY_COMMENT_OP, IDC_QUERY_AUTHOR_OP, IDC_QUERY_TITLE_OP,
                   IDC_QUERY_COMPANY_OP, IDC_QUERY_CATEGORY_OP})
        Fill(Combo(this, id), {{25009, 0}, {25010, 1}, {25011, 2}});
    // Apart from the "any" entry, a category's string id is 30000 plus its value.
    Fill(Combo(this, IDC_QUERY_CATEGORY),
         {{29999, -1}, {30000, 0}, {30001, 1}, {30002, 2}, {30003, 3}, {30004, 4}, {30005, 5}});
    return TRUE;
}

int QueryContentPage::Field(int editId, int comboId, QString* text) const {
    *text = EditText(this, editId, 1023);
    return ComboValue(Combo(this, comboId), 0);
}

int QueryContentPage::GetKeyword(QString* text) const {
    return Field(IDC_QUERY_KEYWORD, IDC_QUERY_KEYWORD_OP, text);
}
int QueryContentPage::GetComment(QString* text) const {
    return Field(IDC_QUERY_COMMENT, IDC_QUERY_COMMENT_OP, text);
}
int QueryContentPage::GetAuthor(QString* text) const {
    return Field(IDC_QUERY_AUTHOR, IDC_QUERY_AUTHOR_OP, text);
}
int QueryContentPage::GetTitle(QString* text) const {
    return Field(IDC_QUERY_TITLE, IDC_QUERY_TITLE_OP, text);
}
int QueryContentPage::GetCompany(QString* text) const {
    return Field(IDC_QUERY_COMPANY, IDC_QUERY_COMPANY_OP, text);
}

// The name is filled in for the "any" entry too, so only the returned value tells whether a
// category was chosen.
int QueryContentPage::GetCategory(QString* name) const {
    const QComboBox* combo = Combo(this, IDC_QUERY_CATEGORY);
    *name = combo ? combo->currentText() : QString();
    return ComboValue(combo, -1);
}

int QueryContentPage::GetCategoryOperator() const {
    return ComboValue(Combo(this, IDC_QUERY_CATEGORY_OP), 0);
}

// Tab control

QueryTabCtrl::QueryTabCtrl() : m_filePage(new QueryFilePage), m_contentPage(new QueryContentPage) {}

QueryTabCtrl::~QueryTabCtrl() {
    delete m_filePage;
    delete m_contentPage;
}

// To be called once, as each call adds the two tabs again. False when the control is not a tab bar
// or a page cannot be created.
bool QueryTabCtrl::Init(UINT nID, CDialog* dialog) {
    m_tabs = qobject_cast<QTabBar*>(dialog->GetDlgItemWidget(static_cast<int>(nID)));
    if (!m_tabs) return false;
    // The tabs come first because the page area is measured from the first tab's rectangle.
    m_tabs->addTab(AfxLoadString(25000));
    m_tabs->addTab(AfxLoadString(25004));
    // Pages sit from the first tab's left edge, 5 pixels below the tabs (a
    // Windows rectangle's bottom lies just outside it).
    const QRect item = m_tabs->tabRect(0);
    const int left = item.left();
    const int top = item.top() + item.height() + 5;
    // With a first tab at 2, 2 and 20 high, `top` is 27, and a 300 x 200 control leaves an area of
    // 297 x 172.
    const QRect area(left, top, m_tabs->width() - left - 1, m_tabs->height() - top - 1);
    CDialog* pages[kPageCount] = {m_filePage, m_contentPage};
    for (CDialog* page : pages) {
        if (!page->Create(page->GetTemplateId(), dialog)) return false;
        QDialog* widget = page->GetDialogWidget();
        // Qt::Widget makes the dialog an embedded child instead of a window of its own. Its size
        // limits are lifted next, since Qt would otherwise hold the geometry to them.
        widget->setParent(m_tabs, Qt::Widget);
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget->setGeometry(area);
    }
    // Connected only now, because adding the first tab already changes the current index, before
    // the pages have windows. Hence the explicit ShowPage(0).
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_tabs, [this](int index) { ShowPage(index); });
    ShowPage(0);
    return true;
}

void QueryTabCtrl::ShowPage(int index) {
    // Qt reports index -1 when a tab bar has no current tab.
    if (index < 0 || index >= kPageCount) return;
    m_current = index;
    m_filePage->ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    m_contentPage->ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
}

// Null until the page has a window, so callers must test the result.
QueryFilePage* QueryTabCtrl::GetFilePage() const {
    return m_filePage->GetSafeHwnd() ? m_filePage : nullptr;
}

QueryContentPage* QueryTabCtrl::GetContentPage() const {
    return m_contentPage->GetSafeHwnd() ? m_contentPage : nullptr;
}
