/*
 * Runs template dialogs on a QDialog whose Enter, Escape and close box are turned into WM_COMMAND
 * messages to the owning CDialog. DoModal and Create both build the window through
 * BuildFromTemplate and then call OnInitDialog. IDOK and IDCANCEL pass through the message map to
 * OnOK and OnCancel, which end in EndDialog. That stores the result and leaves the modal loop, or
 * hides a modeless window. m_nModalResult is -1 as long as a modal dialog has no answer.
 */
#include "Dialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "AfxResources.h"
#include "DialogBuilder.h"
#include "ModalLoops.h"
#include "ResourceLibrary.h"
#include "ShownText.h"
#include "WindowStyles.h"

namespace {

// The dialog's window: its keys and close box become the dialog's commands.
class AfxDialogWidget : public QDialog {
public:
    AfxDialogWidget(CDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // A dialog inside another (a page, a bar's dialog) leaves Enter and
        // Escape to the window it lives in.
        const bool dialogKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        // An ignored key event goes on to the parent widget, and so up to the window that handles
        // it.
        if (dialogKey && !isWindow()) {
            event->ignore();
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            for (QPushButton* button : findChildren<QPushButton*>()) {
                if (button->isDefault() && button->isVisible()) {
                    // A visible default button that is disabled uses up the key: neither a click
                    // nor IDOK follows. A hidden one is passed over.
                    if (button->isEnabled()) button->click();
                    return;
                }
            }
            owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
            return;
        }
        if (key == Qt::Key_Escape) {
            owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Refusing the event keeps Qt from closing the window by itself, so an OnCancel override
        // can keep the dialog open.
        event->ignore();
        owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    }
    void reject() override { owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); }

private:
    CDialog* owner_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOkCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate) {
    m_pParent = pParentWnd;
}

CDialog::~CDialog() {
    DestroyWindow();
}

QDialog* CDialog::GetDialogWidget() const {
    return qobject_cast<QDialog*>(GetWidget());
}

BOOL CDialog::BuildFromTemplate(bool modal) {
    const ResourceLibrary* resources = AfxGetResourceHandle();
    m_template = resources ? resources->LoadDialog(m_nIDTemplate) : std::nullopt;
    if (!m_template) return FALSE;
    QWidget* parent = m_pParent ? m_pParent->GetWidget() : nullptr;
    auto* widget = new AfxDialogWidget(this, parent ? parent->window() : nullptr);
    widget->setWindowTitle(TitleAsWritten(QString::fromStdString(m_template->caption)));
    widget->setFont(DialogFont(*m_template));
    widget->setModal(modal);
    if (m_template->exStyle & WS_EX_TOPMOST) widget->setWindowFlag(Qt::WindowStaysOnTopHint);
    const QRect size = MapDialogUnits(DialogFont(*m_template), QRect(0, 0, m_template->cx, m_template->cy));
    if (m_template->style & WS_THICKFRAME) widget->resize(size.size());
    else widget->setFixedSize(size.size());
    // Attached before the controls are made, so that the dialog already has its window when
    // AddControl runs.
    Attach(widget, true);
    BuildDialogControls(*m_template, widget, this, [this](UINT id, QWidget* control) { AddControl(id, control); });
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    // Every modal loop is ending: none begins.
    if (ModalLoops::Ending()) return IDCANCEL;
    if (!BuildFromTemplate(true)) return -1;
    m_modal = true;
    // Reset before OnInitDialog, which may itself call EndDialog; the value set there then keeps
    // exec from starting.
    m_nModalResult = -1;
    // FALSE from OnInitDialog leaves the focus where it was put there; TRUE moves it to the next
    // widget in the focus chain.
    if (OnInitDialog()) {
        if (QWidget* first = GetDialogWidget()->nextInFocusChain()) first->setFocus();
    }
    QDialog* dialog = GetDialogWidget();
    if (dialog && m_nModalResult == -1) dialog->exec();
    // Ended from outside (every modal loop ending) without an answer of its own.
    if (m_nModalResult == -1) m_nModalResult = IDCANCEL;
    m_modal = false;
    // The window goes but the result stays in its member, and each DoModal builds a new window
    // from the template.
    DestroyWindow();
    return m_nModalResult;
}

// A null parent keeps the one given to the constructor. The window is shown after OnInitDialog, so
// it appears with its controls filled in; the return value of OnInitDialog plays no part here.
BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd) m_pParent = pParentWnd;
    if (!BuildFromTemplate(false)) return FALSE;
    m_modal = false;
    OnInitDialog();
    if (m_template->style & WS_VISIBLE) GetDialogWidget()->show();
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult) {
    // Stored before done() ends the loop, because DoModal reads this member and not the value exec
    // returns. A modeless dialog is merely hidden and keeps its window and controls.
    m_nModalResult = nResult;
    QDialog* dialog = GetDialogWidget();
    if (!dialog) return;
    if (m_modal) dialog->done(nResult);
    else dialog->hide();
}

// Until a template is loaded there is no font to measure by, and the units come back unchanged.
QRect CDialog::MapDialogRect(const QRect& units) const {
    return m_template ? MapDialogUnits(DialogFont(*m_template), units) : units;
}
