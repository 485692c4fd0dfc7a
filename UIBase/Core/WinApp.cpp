/*
 * Takes the application object through start-up, event loop and exit, and feeds it from Qt.
 * AfxWinMain makes the QApplication, finds the CWinApp that its constructor registered, and calls
 * InitInstance and then Run. CWinAppHooks turns Qt's events and the dispatcher's aboutToBlock
 * signal into PreTranslateMessage and OnIdle calls. Profile calls go to whichever store m_profile
 * points at.
 */
#include "WinApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "FrameWnd.h"
#include "KeyCodes.h"
#include "ModalLoops.h"

namespace {
CWinApp* g_app = nullptr;

// Events after which idle processing starts over at count 0: input and
// posted messages, not timers or paints.
bool StartsIdleAgain(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
            return true;
        default:
            return type == AfxMessageEvent::EventType();
    }
}
}  // namespace

// Holds the idle state and the key filter for one CWinApp. It keeps a bare pointer to the
// application, so the application owns it and drops it first in its destructor.
class CWinAppHooks : public QObject {
public:
    explicit CWinAppHooks(CWinApp* app) : app_(app) {
        idleTimer_.setSingleShot(true);
        idleTimer_.setInterval(0);
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(qApp->thread()), &QAbstractEventDispatcher::aboutToBlock,
                this, [this] { AboutToBlock(); });
    }
    ~CWinAppHooks() override {
        // The application object may outlive the QApplication, which is a local of AfxWinMain;
        // qApp is null by then.
        if (qApp) qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (StartsIdleAgain(event->type())) {
            idleWanted_ = true;
            idleCount_ = 0;
        }
        // A press climbs before its key is released: a press after a release
        // is a new one, even where Qt made it at the old one's address.
        if (event->type() == QEvent::KeyRelease) lastKey_ = nullptr;
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        // A key press that nobody took climbs to the parent widget and passes
        // this filter again; only its first passage is the first look.
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // The pointers are only compared here, and lastWidget_ turns null if a handler deleted
        // that widget. A press sent to anything but the last widget's parent counts as a new one.
        const bool climbing = key == lastKey_ && lastWidget_ && lastWidget_->parentWidget() == widget;
        lastKey_ = key;
        lastWidget_ = widget;
        if (climbing) return false;
        MSG msg;
        msg.target = widget;
        CWnd* wnd = CWnd::FindOwningWindow(msg.target);
        msg.hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
        msg.message = key->modifiers() & Qt::AltModifier ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = VirtualKeyOf(key->key());
        msg.event = key;
        // TRUE stops the event here, so the widget never gets the key.
        return app_->PreTranslateMessage(&msg);
    }

    void AboutToBlock() {
        // inIdle_ keeps an event loop run inside OnIdle from starting a nested idle step. Under a
        // modal widget the step is only put off: idleWanted_ stays set, and idling resumes after
        // the modal closes.
        if (inIdle_ || !idleWanted_ || QApplication::activeModalWidget()) return;
        inIdle_ = true;
        const BOOL more = app_->OnIdle(idleCount_++);
        inIdle_ = false;
        // With the default OnIdle, a key press leads to OnIdle(0), which answers TRUE and starts
        // the timer; the next wait calls OnIdle(1), which answers FALSE. Later timers and paints
        // then cause no idle step until new input arrives.
        if (more) idleTimer_.start();
        else idleWanted_ = false;
    }

private:
    CWinApp* app_;
    QTimer idleTimer_;
    bool idleWanted_ = true;
    bool inIdle_ = false;
    LONG idleCount_ = 0;
    const QKeyEvent* lastKey_ = nullptr;
    QPointer<QWidget> lastWidget_;
};

CWinApp::CWinApp(const char* appName) {
    if (appName) m_pszAppName = appName;
    g_app = this;
    // An object constructed before the QApplication gets its hooks later, from AfxWinMain or Run.
    if (qApp) InstallHooks();
}

CWinApp::~CWinApp() {
    m_hooks.reset();
    if (g_app == this) g_app = nullptr;
}

void CWinApp::InstallHooks() {
    if (!m_hooks && qApp) m_hooks = std::make_unique<CWinAppHooks>(this);
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        // The cast gives null both when there is no main window and when it is not a frame, and
        // the update is then skipped.
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->OnIdleUpdateCmdUI();
        return TRUE;
    }
    return FALSE;
}

BOOL CWinApp::HtmlHelp(CWnd*, const QString&, UINT, UINT_PTR) {
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    for (QWidget* w = msg->target; w; w = w->parentWidget()) {
        if (CWnd* wnd = CWnd::FromWidget(w); wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        // The walk ends at the top-level window even if that has a parent, so a key typed in a
        // dialog does not reach the accelerators of the frame that owns it.
        if (w->isWindow()) break;
    }
    return FALSE;
}

int CWinApp::Run() {
    InstallHooks();
    // The loop that exec runs is one level deeper than this code.
    ModalLoops::SetMainLevel(QThread::currentThread()->loopLevel() + 1);
    QApplication::exec();
    ModalLoops::SetMainLevel(0);
    // The exit code is what ExitInstance returns; the result of exec is not used.
    return ExitInstance();
}

void CWinApp::SetRegistryKey(const char* key) {
    m_pszRegistryKey = key ? key : "";
    // From now on the profile lives in the user's registry, unless a store
    // of the caller's own was set.
    if (m_profile == &m_memoryProfile) m_profile = &m_registryProfile;
}

void CWinApp::SetProfileStore(ProfileStore* store) {
    // The two stores are sibling types, so one branch needs the cast to give the conditional a
    // common pointer type.
    m_profile = store ? store : (m_pszRegistryKey.empty() ? static_cast<ProfileStore*>(&m_memoryProfile)
                                                            : &m_registryProfile);
}

std::string CWinApp::ProfileKey() const {
    return "Software\\" + m_pszRegistryKey + "\\" + m_pszAppName;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    const auto value = m_profile->ReadInt(ProfileKey(), section, entry);
    return static_cast<UINT>(value ? *value : defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    return m_profile->WriteInt(ProfileKey(), section, entry, value);
}

QString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    // The default stands in only when the store has no value; a stored empty text comes back
    // empty.
    const auto value = m_profile->Read(ProfileKey(), section, entry);
    return QString::fromStdString(value ? *value : std::string(defaultValue ? defaultValue : ""));
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    return m_profile->Write(ProfileKey(), section, entry, value ? value : "");
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

int AfxWinMain(int argc, char** argv) {
    QApplication application(argc, argv);
    CWinApp* app = AfxGetApp();
    // The CWinApp object has to be constructed before this call, as its constructor is what sets
    // g_app.
    if (!app) return -1;
    app->InstallHooks();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) app->m_lpCmdLine += ' ';
        app->m_lpCmdLine += argv[i];
    }
    // A FALSE from InitInstance skips the loop but still runs ExitInstance, whose result becomes
    // the exit code.
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
