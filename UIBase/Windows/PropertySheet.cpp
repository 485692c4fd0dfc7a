/*
 * Runs a modal tabbed dialog whose pages get their controls only when needed. DoModal puts an
 * empty placeholder in each tab, and Activate fills a placeholder the first time its tab is
 * chosen. Tab clicks, SetActivePage and the opening page all pass through Activate, where the page
 * being left may refuse. OK and Cancel come back as WM_COMMAND to OnCommand, which ends the
 * dialog's loop. m_tabs is set, and m_current can be 0 or more, only while DoModal runs.
 */
#include "PropertySheet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "AfxResources.h"
#include "DialogBuilder.h"
#include "ModalLoops.h"
#include "ResourceLibrary.h"
#include "ShownText.h"

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate) {
    // The template is looked up once, here, so the resource library has to be in place before a
    // page is constructed. Without a template the size is empty and CreatePage returns FALSE.
    const ResourceLibrary* resources = AfxGetResourceHandle();
    if (resources) m_template = resources->LoadDialog(nIDTemplate);
}

QString CPropertyPage::GetCaption() const {
    return m_template ? QString::fromStdString(m_template->caption) : QString();
}

QSize CPropertyPage::GetPageSize() const {
    return m_template ? MapDialogRect(QRect(0, 0, m_template->cx, m_template->cy)).size() : QSize();
}

BOOL CPropertyPage::CreatePage(QWidget* host) {
    if (!m_template) return FALSE;
    auto* page = new QWidget(host);
    page->setFont(DialogFont(*m_template));
    page->setMinimumSize(GetPageSize());
    Attach(page, false);
    BuildDialogControls(*m_template, page, this, [this](UINT id, QWidget* control) { AddControl(id, control); });
    // Runs last, so that an override finds the template's controls already built.
    OnInitDialog();
    return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}
BOOL CPropertyPage::OnKillActive() {
    return TRUE;
}
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(AfxLoadString(nIDCaption), pParentWnd, iSelectPage) {}

CPropertySheet::CPropertySheet(const QString& caption, CWnd* pParentWnd, UINT iSelectPage)
    : m_caption(caption), m_startPage(iSelectPage) {
    m_pParent = pParentWnd;
}

CPropertySheet::~CPropertySheet() {
    DestroyWindow();
}

// Tabs are made from this list when DoModal starts, so pages have to be added before it; the
// position in the list is also the tab index.
void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
}

int CPropertySheet::GetActiveIndex() const {
    return m_current;
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!m_tabs || index < 0 || index >= GetPageCount()) return FALSE;
    m_tabs->setCurrentIndex(index);
    // The tab change runs Activate before setCurrentIndex returns. If page 0 refuses a move to 2,
    // m_current is still 0 here and the result is FALSE.
    return m_current == index;
}

void CPropertySheet::Activate(int index) {
    // Putting the tab back after a refusal signals another change; this test ends that nested call
    // before OnKillActive is asked again.
    if (m_switching || index == m_current) return;
    m_switching = true;
    if (m_current >= 0 && !m_pages[static_cast<size_t>(m_current)]->OnKillActive()) {
        m_tabs->setCurrentIndex(m_current);  // the page keeps the focus
        m_switching = false;
        return;
    }
    CPropertyPage* page = m_pages[static_cast<size_t>(index)];
    // The page is built inside the placeholder of the same index. A child added to a parent
    // already on screen stays hidden until it is shown, hence the show below.
    if (!page->IsCreated()) page->CreatePage(m_tabs->widget(index));
    if (QWidget* w = page->GetWidget()) w->show();
    // Set before OnSetActive, so that GetActiveIndex called from there names the new page.
    m_current = index;
    page->OnSetActive();
    m_switching = false;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM) {
    auto* dialog = qobject_cast<QDialog*>(GetWidget());
    if (!dialog) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        // A refusal counts as handled: the sheet stays open and no page's OnOK runs. Cancel does
        // not ask.
        if (m_current >= 0 && !m_pages[static_cast<size_t>(m_current)]->OnKillActive()) return TRUE;
        for (CPropertyPage* page : m_pages) {
            if (page->IsCreated()) page->OnOK();
        }
        dialog->done(IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        for (CPropertyPage* page : m_pages) {
            if (page->IsCreated()) page->OnCancel();
        }
        dialog->done(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

namespace {
// Sends the dialog's own accept and reject, which Escape and the close box also use, to the sheet
// as commands. The base versions are not called, so the dialog closes only when OnCommand calls
// done.
class AfxSheetWidget : public QDialog {
public:
    AfxSheetWidget(CWnd* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
    void reject() override { owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); }
    void accept() override { owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)); }

private:
    CWnd* owner_;
};
}  // namespace

INT_PTR CPropertySheet::DoModal() {
    // Every modal loop is ending: none begins.
    if (ModalLoops::Ending()) return IDCANCEL;
    for (CPropertyPage* page : m_pages) {
        if (page->GetCaption().isNull() && !AfxGetResourceHandle()) return -1;
    }
    QWidget* parent = m_pParent ? m_pParent->GetWidget() : nullptr;
    auto* dialog = new AfxSheetWidget(this, parent ? parent->window() : nullptr);
    dialog->setWindowTitle(TitleAsWritten(m_caption));
    auto* layout = new QVBoxLayout(dialog);
    m_tabs = new QTabWidget(dialog);
    layout->addWidget(m_tabs);
    // Every tab is as large as the largest page, so the sheet opens showing
    // each page whole.
    QSize pageSize(0, 0);
    // Width and height grow separately: pages of 300 x 200 and 250 x 260 give 300 x 260.
    for (CPropertyPage* page : m_pages) pageSize = pageSize.expandedTo(page->GetPageSize());
    for (CPropertyPage* page : m_pages) {
        auto* place = new QWidget(m_tabs);
        place->setMinimumSize(pageSize);
        m_tabs->addTab(place, page->GetCaption());
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    Attach(dialog, true);
    m_current = -1;
    if (!m_pages.empty()) {
        // A start index past the end falls back to the first page: 5 with three pages opens page
        // 0.
        const int start = m_startPage < m_pages.size() ? static_cast<int>(m_startPage) : 0;
        m_tabs->setCurrentIndex(start);
        Activate(start);
    }
    // Connected only now because adding the first tab already makes it current, which would build
    // page 0 even when another page opens. That is why the start page is activated by hand above.
    QObject::connect(m_tabs, &QTabWidget::currentChanged, dialog, [this](int index) { Activate(index); });
    const int result = dialog->exec();
    // The pages' windows go with the sheet's.
    for (CPropertyPage* page : m_pages) page->Detach();
    m_tabs = nullptr;
    m_current = -1;
    DestroyWindow();
    return result == IDOK ? IDOK : IDCANCEL;
}
