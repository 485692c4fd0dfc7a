/*
 * Ties each CWnd to a Qt widget and carries Win32-style messages between them. Attach enters the
 * widget in two maps, handle to widget (locked, for other threads) and widget to window
 * (user-interface thread only), and installs an event hook. A posted message travels through Qt's
 * queue to the widget, where the hook passes it to WindowProc; a sent one goes to WindowProc
 * directly. ForgetWidget undoes Attach, and the destroyed signal clears the maps when Qt deletes
 * the widget first.
 */
#include "Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ShownText.h"

namespace {

// Handles to live widgets, for posting from any thread. Entries are removed
// before their widget goes, under the same lock that posting holds.
std::mutex& HandleLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_map<HWND, QWidget*>& Handles() {
    static std::unordered_map<HWND, QWidget*> handles;
    return handles;
}
// Handles count up from 0x1000 in steps of 4 (0x1000, 0x1004, and so on) instead of being reused,
// so a handle kept after its window went does not reach a newer one. None of them is null, which
// stands for no window.
HWND NewHandle() {
    static std::atomic<uintptr_t> next{0x1000};
    return reinterpret_cast<HWND>(next.fetch_add(4));
}

// Widget to window, user-interface thread only.
QHash<const QWidget*, CWnd*>& Windows() {
    static QHash<const QWidget*, CWnd*> windows;
    return windows;
}

void Unregister(HWND hwnd) {
    std::lock_guard<std::mutex> guard(HandleLock());
    Handles().erase(hwnd);
}

}  // namespace

// Hands the posted messages of the widget to its window, and notices when
// the widget is destroyed by someone else (a parent).
class CWndEventHook : public QObject {
public:
    explicit CWndEventHook(CWnd* wnd) : wnd_(wnd) {}
    // Returning true ends the delivery, so the widget itself does not see the posted message.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != AfxMessageEvent::EventType()) return false;
        wnd_->WindowProc(static_cast<AfxMessageEvent*>(event)->Message());
        return true;
    }
    CWnd* wnd_;
};

// In a destructor this runs CWnd's own DestroyWindow, not an override. It returns early without a
// widget, so the controls are cleared separately for a window whose widget Qt already deleted.
CWnd::~CWnd() {
    DestroyWindow();
    ClearControls();
}

void CWnd::Attach(QWidget* widget, bool owned) {
    // An earlier widget is released, not deleted, even if this window owned it.
    if (m_widget) Detach();
    m_widget = widget;
    m_owned = owned;
    m_hWnd = NewHandle();
    {
        std::lock_guard<std::mutex> guard(HandleLock());
        Handles()[m_hWnd] = widget;
    }
    Windows().insert(widget, this);
    m_hook = std::make_unique<CWndEventHook>(this);
    widget->installEventFilter(m_hook.get());
    const HWND hwnd = m_hWnd;
    // The hook is the connection's context, so resetting the hook also ends the connection. The
    // handle is captured because m_widget no longer gives the widget once this signal comes; the
    // address in gone serves only as a map key.
    QObject::connect(widget, &QObject::destroyed, m_hook.get(), [this, hwnd](QObject* gone) {
        Unregister(hwnd);
        Windows().remove(static_cast<QWidget*>(gone));
        if (m_hWnd == hwnd) m_hWnd = nullptr;
    });
}

// The caller gets the widget back alive and has to see to its deletion from then on, as
// ForgetWidget clears m_owned.
QWidget* CWnd::Detach() {
    QWidget* widget = m_widget.data();
    ForgetWidget();
    return widget;
}

// The handle, the widget pointer and the hook are each needed to undo a registration, so they are
// reset only afterwards. If Qt has already deleted the widget, just the fields are left to reset.
void CWnd::ForgetWidget() {
    if (m_hWnd) Unregister(m_hWnd);
    if (m_widget) {
        Windows().remove(m_widget.data());
        m_widget->removeEventFilter(m_hook.get());
    }
    m_hook.reset();
    m_widget = nullptr;
    m_hWnd = nullptr;
    m_owned = false;
}

BOOL CWnd::DestroyWindow() {
    if (!m_widget) return FALSE;
    QWidget* widget = m_widget.data();
    // Copied now because ForgetWidget clears m_owned.
    const bool owned = m_owned;
    ClearControls();
    // Comes before the delete: it takes the widget out of both maps and drops the hook, so no
    // message or destroyed signal reaches this window while the widget is being torn down.
    ForgetWidget();
    // Qt drops the events still posted to the widget when it is deleted.
    if (owned) delete widget;
    return TRUE;
}

CWnd* CWnd::FromWidget(const QWidget* widget) {
    return Windows().value(widget, nullptr);
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    QWidget* widget = nullptr;
    {
        // The lock covers only the handle map. The widget-to-window lookup after it has no lock,
        // which is why this function belongs to the user-interface thread.
        std::lock_guard<std::mutex> guard(HandleLock());
        auto it = Handles().find(hwnd);
        if (it != Handles().end()) widget = it->second;
    }
    return widget ? FromWidget(widget) : nullptr;
}

CWnd* CWnd::FindOwningWindow(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (CWnd* wnd = FromWidget(widget)) return wnd;
    }
    return nullptr;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam, std::string value) {
    // The leading :: is needed, as the member of the same name hides the global function.
    return ::PostMessage(GetSafeHwnd(), message, wParam, lParam, std::move(value));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam, std::string value) {
    return WindowProc(AfxMessage{message, wParam, lParam, std::move(value)});
}

// An unhandled message of any kind falls through to DefWindowProc. A handled command answers 0,
// while notifications and mapped messages answer what their handler put in result.
LRESULT CWnd::WindowProc(const AfxMessage& message) {
    if (message.message == WM_COMMAND) {
        if (OnCommand(message.wParam, message.lParam)) return 0;
    } else if (message.message == WM_NOTIFY) {
        LRESULT result = 0;
        if (OnNotify(message.wParam, message.lParam, &result)) return result;
    } else {
        LRESULT result = 0;
        if (DispatchMessageMap(message, &result)) return result;
    }
    return DefWindowProc(message);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // The low word is the command or control id, the high word the notification code: wParam
    // 0x00010064 means id 100 with code 1.
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    // lParam carries the sender's header for the length of this call only.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    // The sending window's own id routes it, as idFrom may name a part of
    // that window (an editor laid over a list reports for the list).
    UINT id = static_cast<UINT>(header->idFrom);
    // idFrom stays in use when the sender has no window object or that window's id is 0.
    if (CWnd* from = header->hwndFrom ? FromHandle(header->hwndFrom) : nullptr; from && from->GetDlgCtrlID())
        id = from->GetDlgCtrlID();
    return DispatchNotify(header, result, id);
}

LRESULT CWnd::DefWindowProc(const AfxMessage&) {
    return 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

CWnd* CWnd::AddControl(UINT nID, QWidget* widget) {
    auto control = std::make_unique<CWnd>();
    // Not owned: destroying the wrapper only unhooks the widget, whose lifetime stays with its Qt
    // parent.
    control->Attach(widget, false);
    control->m_nID = nID;
    control->m_pParent = this;
    CWnd* raw = control.get();
    m_controls[nID] = std::move(control);
    return raw;
}

void CWnd::ClearControls() {
    m_controls.clear();
}

CWnd* CWnd::GetDlgItem(int nID) const {
    auto it = m_controls.find(static_cast<UINT>(nID));
    // A wrapper stays in the map after Qt deletes its widget, so such a control is reported as
    // missing. The item functions below rely on this and do nothing or return an empty value.
    return it == m_controls.end() || !it->second->GetWidget() ? nullptr : it->second.get();
}

QWidget* CWnd::GetDlgItemWidget(int nID) const {
    CWnd* item = GetDlgItem(nID);
    return item ? item->GetWidget() : nullptr;
}

void CWnd::SetDlgItemText(int nID, const QString& text) {
    if (CWnd* item = GetDlgItem(nID)) item->SetWindowText(text);
}

QString CWnd::GetDlgItemText(int nID) const {
    CWnd* item = GetDlgItem(nID);
    return item ? item->GetWindowText() : QString();
}

void CWnd::CheckDlgButton(int nID, UINT check) {
    QWidget* widget = GetDlgItemWidget(nID);
    // The check box is tried first because it is also a QAbstractButton, and that branch knows
    // only on and off.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : check                 ? Qt::Checked
                                                   : Qt::Unchecked);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setChecked(check != BST_UNCHECKED);
    }
}

UINT CWnd::IsDlgButtonChecked(int nID) const {
    QWidget* widget = GetDlgItemWidget(nID);
    // The partial state has to be tested before isChecked, which is also true for a partially
    // checked box.
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
               : box->isChecked()                      ? BST_CHECKED
                                                       : BST_UNCHECKED;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CWnd::SetWindowText(const QString& text) {
    QWidget* widget = m_widget.data();
    if (!widget) return;
    // A top-level window shows its text as the title. For other widgets the first property that
    // exists takes the text, so one without any of the three is left unchanged.
    if (widget->isWindow()) widget->setWindowTitle(TitleAsWritten(text));
    else if (widget->metaObject()->indexOfProperty("text") >= 0) widget->setProperty("text", text);
    else if (widget->metaObject()->indexOfProperty("title") >= 0) widget->setProperty("title", text);
    else if (widget->metaObject()->indexOfProperty("plainText") >= 0)
        widget->setProperty("plainText", text);
}

QString CWnd::GetWindowText() const {
    QWidget* widget = m_widget.data();
    if (!widget) return {};
    if (widget->isWindow()) return TitleShown(widget->windowTitle());
    // The first property the widget has decides, even when its value is empty. currentText makes
    // the selected entry of a combo box readable.
    for (const char* name : {"text", "title", "plainText", "currentText"}) {
        if (widget->metaObject()->indexOfProperty(name) >= 0) return widget->property(name).toString();
    }
    return {};
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    QWidget* widget = m_widget.data();
    if (!widget) return FALSE;
    // Read before the change, because the result tells whether the window was visible earlier, not
    // whether the call worked.
    const BOOL wasVisible = widget->isVisible();
    switch (nCmdShow) {
        case SW_HIDE: widget->hide(); break;
        case SW_SHOWMINIMIZED: widget->showMinimized(); break;
        case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
        case SW_RESTORE:
        case SW_SHOWNORMAL: widget->showNormal(); break;
        default: widget->show(); break;
    }
    return wasVisible;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* widget = m_widget.data();
    if (!widget) return FALSE;
    // As with ShowWindow, the result is the earlier state: TRUE if the widget was disabled. A
    // widget also counts as disabled when its parent is.
    const BOOL wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable);
    return wasDisabled;
}

namespace {

// A modal window disables the windows it blocks for as long as it runs, as
// the class library's modal loop disables its owner: every other top-level
// window except the modal's own child windows.
bool BlockedByModal(const QWidget* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !window->isWindow()) return false;
    // With a modal dialog over a frame, the walk up from the frame never meets the dialog, so the
    // frame is blocked. A popup whose parent is the dialog meets it and is not.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (w == modal) return false;
    }
    return true;
}

}  // namespace

BOOL CWnd::IsWindowEnabled() const {
    // Qt leaves isEnabled true on a window that a modal blocks, so the block is checked
    // separately.
    return m_widget && m_widget->isEnabled() && !BlockedByModal(m_widget.data());
}

BOOL CWnd::IsWindowVisible() const {
    return m_widget && m_widget->isVisible();
}

void CWnd::MoveWindow(int x, int y, int width, int height) {
    if (m_widget) m_widget->setGeometry(x, y, width, height);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::string value) {
    if (!hwnd) return FALSE;
    // Held until the event is posted, so the entry cannot be erased between the lookup and
    // postEvent. Qt's queue then owns the event.
    std::lock_guard<std::mutex> guard(HandleLock());
    auto it = Handles().find(hwnd);
    if (it == Handles().end()) return FALSE;
    QCoreApplication::postEvent(
        it->second, new AfxMessageEvent(AfxMessage{message, wParam, lParam, std::move(value)}));
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::string value) {
    // Handlers run directly in the caller's thread, so a call from another thread, or without a Qt
    // application, is turned away; PostMessage is the way in from there.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return 0;
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->SendMessage(message, wParam, lParam, std::move(value)) : 0;
}

void SendMessageToDescendants(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* root = wnd ? wnd->GetWidget() : nullptr;
    if (!root) return;
    // Collected first: a handler may create or destroy windows.
    std::vector<QPointer<QWidget>> below;
    // findChildren goes through all levels below root but does not include root itself, so wnd
    // does not get the message.
    for (QWidget* child : root->findChildren<QWidget*>()) below.emplace_back(child);
    for (const QPointer<QWidget>& child : below) {
        // The pointer is null if an earlier handler destroyed this widget. The window is looked up
        // only now, so one detached meanwhile is passed over too.
        if (!child) continue;
        if (CWnd* target = CWnd::FromWidget(child)) target->SendMessage(message, wParam, lParam);
    }
}

// Can be asked from any thread, but the window may go right after the answer; PostMessage
// therefore does its own lookup under the lock.
BOOL IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(HandleLock());
    return hwnd && Handles().count(hwnd) != 0;
}
