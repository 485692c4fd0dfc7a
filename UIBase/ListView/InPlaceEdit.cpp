/*
 * Runs a one-cell text editor as a pair of objects: a Qt line edit that receives the events, and
 * an InPlaceEdit that decides what they mean. Enter and Escape only move the focus to the list;
 * the resulting focus loss sends the text to the parent and closes the field, so each ending by
 * key or by mouse takes the same path. The pair point at each other, and whichever goes first must
 * cut the link. InPlaceEdit deletes itself, so it has to be created with new and not touched after
 * a call that may end it.
 */
#include "InPlaceEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

#include "ListCtrl.h"
#include "ListViewWidget.h"
#include "WindowStyles.h"

// The field's window: hands its keys, focus loss and end to the InPlaceEdit.
class InPlaceEditWidget : public QLineEdit {
public:
    InPlaceEditWidget(InPlaceEdit* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {}
    ~InPlaceEditWidget() override {
        // The link is cleared before the call, as the owner deletes itself inside it. This path
        // serves a field destroyed from outside, for instance along with its parent viewport, and
        // sends no notification.
        if (InPlaceEdit* owner = std::exchange(owner_, nullptr)) owner->OnWidgetDestroyed();
    }
    void Release() { owner_ = nullptr; }
    // A key taken ahead of the application's filters.
    void Deliver(QKeyEvent* event) { keyPressEvent(event); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            // The owner may be deleted when this returns, so nothing may follow that uses it.
            if (owner_) owner_->OnChar(key == Qt::Key_Escape ? 0x1B : 0x0D);
            return;
        }
        QLineEdit::keyPressEvent(event);
        const QString text = event->text();
        // Called after the base class has inserted the character, because OnChar measures the
        // field's new text. Keys without a printable character, such as Backspace, don't get here.
        if (owner_ && !text.isEmpty() && text[0].isPrint()) owner_->OnChar(text[0].unicode());
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (owner_) owner_->OnKillFocus();
    }

private:
    InPlaceEdit* owner_;
};

InPlaceEdit::InPlaceEdit(int item, int column, QString initial)
    : editItem(item), editColumn(column), initialText(std::move(initial)) {}

InPlaceEditWidget* InPlaceEdit::Field() const {
    return static_cast<InPlaceEditWidget*>(GetWidget());
}

BOOL InPlaceEdit::Create(DWORD style, const CRect& rect, CListCtrl* list, UINT nID) {
    ListViewWidget* host = list ? list->GetListWidget() : nullptr;
    if (!host) {
        delete this;
        return FALSE;
    }
    m_list = list;
    m_pParent = list;
    m_nID = nID;
    // Made a child of the viewport, so the cell rectangle can be used as it is, in the list's
    // client coordinates.
    auto* field = new InPlaceEditWidget(this, host->viewport());
    field->setFrame(style & WS_BORDER);
    const DWORD justify = style & 0x3;
    field->setAlignment((justify == ES_RIGHT ? Qt::AlignRight : justify == ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignVCenter);
    field->setGeometry(rect.ToQRect());
    // Must precede OnCreate, which reaches the field through GetWidget().
    Attach(field, true);
    OnCreate();
    if (style & WS_VISIBLE) field->show();
    field->setFocus();
    return TRUE;
}

int InPlaceEdit::OnCreate() {
    InPlaceEditWidget* field = Field();
    field->setFont(m_list->GetListWidget()->font());
    field->setText(initialText);
    field->setFocus();
    field->selectAll();  // leaves the caret at the end, in view
    return 0;
}

BOOL InPlaceEdit::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->event && Field()) {
        auto* key = static_cast<QKeyEvent*>(msg->event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const WPARAM vk = msg->wParam;
        // Enter, Escape, Delete, or a key with Ctrl held. TRUE marks the key as used up, so it
        // isn't handled a second time.
        if (vk == 0x0D || vk == 0x1B || vk == 0x2E || ctrl) {
            Field()->Deliver(key);
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

void InPlaceEdit::OnChar(UINT nChar) {
    InPlaceEditWidget* field = Field();
    if (!field) return;
    if (nChar == 0x1B || nChar == 0x0D) {
        // Set before the focus moves, since OnKillFocus runs inside setFocus and reads it.
        if (nChar == 0x1B) cancelled = 1;
        // This normally ends in `delete this`, hence the return straight after it without touching
        // a member.
        if (ListViewWidget* list = m_list->GetListWidget()) list->setFocus();
        return;
    }
    // Grow to the right with the text, no further than the list's right edge.
    const int wanted = QFontMetrics(m_list->GetListWidget()->font()).horizontalAdvance(field->text()) + 5;
    if (field->width() < wanted) {
        // QRect::right() is one less than the real edge. With a client width of 150, a field at x
        // 100 and text 80 wide, 85 is wanted but min(85, 150 - 100) gives 50. The field never
        // shrinks when text is removed.
        const int right = m_list->GetClientRect().right() + 1;
        const int width = std::min(wanted, right - field->x());
        if (width > field->width()) field->resize(width, field->height());
    }
}

void InPlaceEdit::OnKillFocus() {
    InPlaceEditWidget* field = Field();
    if (!field) return;
    NMLVDISPINFO info;
    info.hdr.hwndFrom = m_list->GetSafeHwnd();
    info.hdr.idFrom = m_nID;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = editItem;
    info.item.iSubItem = editColumn;
    info.item.textIsNull = cancelled != 0;
    info.item.pszText = cancelled ? QString() : field->text();
    info.item.cchTextMax = static_cast<int>(info.item.pszText.size());
    CListCtrl* list = m_list;
    // The list's known parent comes first; otherwise the owner is looked up from the widget's
    // parent.
    CWnd* parent = list->GetParent() ? list->GetParent()
                                     : CWnd::FindOwningWindow(list->GetListWidget()->parentWidget());
    // `info` lives on the stack, so the receiver may use the pointer only during this call. It is
    // sent while the field still exists.
    if (parent) parent->SendMessage(WM_NOTIFY, list->GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info.hdr));
    DestroyWindow();
}

BOOL InPlaceEdit::DestroyWindow() {
    InPlaceEditWidget* field = Field();
    if (!field) return FALSE;
    // The window may be in its own event handler: it goes once that returns.
    field->Release();
    Detach();
    field->hide();
    field->deleteLater();
    // Deletes this object, so it has to be the last step.
    OnNcDestroy();
    return TRUE;
}

void InPlaceEdit::OnWidgetDestroyed() {
    Detach();
    OnNcDestroy();
}

void InPlaceEdit::OnNcDestroy() {
    delete this;
}
