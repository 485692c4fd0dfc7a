/*
 * Builds a main window from the resources of one id (title, icon, menu and accelerators) and leads
 * its commands to their handlers. Menu items and accelerators meet in RunUserCommand, and OnCmdMsg
 * offers a command to the frame first and then to the application. Items are brought up to date
 * when their menu opens, bars on each OnIdleUpdateCmdUI call. The bars add themselves to m_bars,
 * which does not own them.
 */
#include "FrameWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

#include "AfxResources.h"
#include "CmdUI.h"
#include "ControlBar.h"
#include "ResourceLibrary.h"
#include "ShownText.h"
#include "WinApp.h"

namespace {

class AfxFrameWidget : public QMainWindow {
public:
    explicit AfxFrameWidget(CFrameWnd* owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Qt must not close the window by itself: OnClose decides, and an override may keep it
        // open.
        event->ignore();
        owner_->OnClose();
    }

private:
    CFrameWnd* owner_;
};

// Puts Qt's modifiers into the accelerator table's bits so that the two can be compared. Others,
// such as the keypad modifier, are dropped and so cannot spoil a match.
uint16_t ModifierFlags(Qt::KeyboardModifiers m) {
    uint16_t flags = 0;
    if (m & Qt::ControlModifier) flags |= FCONTROL;
    if (m & Qt::ShiftModifier) flags |= FSHIFT;
    if (m & Qt::AltModifier) flags |= FALT;
    return flags;
}

}  // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // Also detaches the bars, which would otherwise call RemoveControlBar on a frame that is gone
    // when they are destroyed later.
    DestroyWindow();
}

QMainWindow* CFrameWnd::GetMainWindow() const {
    return qobject_cast<QMainWindow*>(GetWidget());
}

QMenuBar* CFrameWnd::GetMenuBar() const {
    QMainWindow* window = GetMainWindow();
    // menuBar() makes an empty menu bar when there is none, so menuWidget() is asked first.
    return window && window->menuWidget() ? window->menuBar() : nullptr;
}

// One of menu and bar is set: the bar at the top level, the menu in the recursion for a popup's
// children. A separator at the top level is left out.
void CFrameWnd::BuildMenu(QMenu* menu, QMenuBar* bar, const std::vector<MenuItemTemplate>& items) {
    for (const MenuItemTemplate& item : items) {
        const QString text = QString::fromStdString(item.text);
        if (item.kind == MenuItemTemplate::Separator) {
            if (menu) menu->addSeparator();
            continue;
        }
        if (item.kind == MenuItemTemplate::Popup) {
            QMenu* sub = menu ? menu->addMenu(text) : bar->addMenu(text);
            BuildMenu(sub, nullptr, item.children);
            // Items are brought up to date each time the menu opens.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub] {
                for (QAction* action : sub->actions()) {
                    // The items of a submenu wait for its own aboutToShow.
                    if (action->menu() || action->isSeparator()) continue;
                    CCmdUI ui(action, action->data().toUInt());
                    ui.DoUpdate(this, TRUE);
                }
            });
            continue;
        }
        QAction* action = menu ? menu->addAction(text) : bar->addAction(text);
        action->setData(item.id);
        // For items in a popup the template's state is just the start, as their update handlers
        // run before the menu shows.
        action->setEnabled(!item.grayed);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const UINT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [this, id] { RunUserCommand(id); });
    }
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD, CWnd* pParentWnd) {
    m_nIDHelp = nIDResource;
    m_pParent = pParentWnd;
    auto* window = new AfxFrameWidget(this);
    Attach(window, true);
    if (const ResourceLibrary* resources = AfxGetResourceHandle()) {
        // The title string holds the title before its first line feed.
        m_strTitle = resources->LoadString(nIDResource).value_or(QString()).section('\n', 0, 0);
        window->setWindowTitle(TitleAsWritten(m_strTitle));
        const QIcon icon = resources->LoadIcon(nIDResource);
        if (!icon.isNull()) window->setWindowIcon(icon);
        if (auto menu = resources->LoadMenu(nIDResource)) BuildMenu(nullptr, window->menuBar(), *menu);
        m_accelerators = resources->LoadAccelerators(nIDResource).value_or(std::vector<AcceleratorTemplate>());
    }
    // Called last, so that an override finds the window, menu and accelerators in place; -1 from
    // it takes the window down again and makes LoadFrame fail.
    if (OnCreate() == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

int CFrameWnd::OnCreate() {
    return 0;
}

void CFrameWnd::OnClose() {
    // Found out before DestroyWindow, so the test does not depend on what that leaves behind.
    const bool mainWindow = AfxGetApp() && AfxGetApp()->m_pMainWnd == this;
    DestroyWindow();
    if (mainWindow) QCoreApplication::quit();
}

BOOL CFrameWnd::DestroyWindow() {
    // Bars can outlive the window; after this they no longer reach for the frame.
    for (CControlBar* bar : m_bars) bar->DetachFromFrame();
    m_bars.clear();
    return CWnd::DestroyWindow();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL probeOnly) {
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI, probeOnly)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pCmdUI, probeOnly);
}

BOOL CFrameWnd::RunUserCommand(UINT nID) {
    return AfxRunUserCommand(this, nID);
}

// TRUE means that the key is used up. The first matching entry decides, and later ones are not
// tried even when its command does not run.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    auto* key = static_cast<QKeyEvent*>(msg->event);
    if (!key) return FALSE;
    const uint16_t mods = ModifierFlags(key->modifiers());
    for (const AcceleratorTemplate& a : m_accelerators) {
        bool match = false;
        if (a.flags & FVIRTKEY) {
            // The modifiers must match exactly: an entry for Ctrl+S does not answer to
            // Ctrl+Shift+S. A wParam of 0 matches no entry.
            match = msg->wParam != 0 && a.key == msg->wParam && (a.flags & (FCONTROL | FSHIFT | FALT)) == mods;
        } else {
            const QString text = key->text();
            // Shift is left out because the character already shows it: "a" and "A" are different
            // keys here.
            match = text.size() == 1 && text[0].unicode() == a.key &&
                    (a.flags & (FCONTROL | FALT)) == (mods & (FCONTROL | FALT));
        }
        // The key is the accelerator's only while its command is enabled;
        // else it goes on to the focus window (Delete in a text field).
        if (match) return RunUserCommand(a.command);
    }
    return FALSE;
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    for (CControlBar* bar : m_bars) bar->OnUpdateCmdUI(this, TRUE);
    // Bars inside the frame's dialogs update themselves on this message.
    SendMessageToDescendants(this, WM_IDLEUPDATECMDUI, TRUE);
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
    m_bars.push_back(bar);
}

// Called by a bar that is destroyed before the frame's window; a bar not in the list changes
// nothing.
void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    std::erase(m_bars, bar);
}
