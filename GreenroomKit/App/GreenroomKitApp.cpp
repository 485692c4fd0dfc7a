#include "GreenroomKitApp.h"

#include <QApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <cstdio>

#include "AfxResources.h"
#include "CpuSwitches.h"
#include "DisplayNames.h"
#include "FileChangeNotice.h"
#include "GreenroomKitFrame.h"
#include "HelpViewer.h"
#include "HiveStore.h"
#include "MessageBox.h"
#include "ProfileNames.h"
#include "ProgramFolder.h"
#include "ProgramResources.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"
#include "WindowStyles.h"

namespace {

// How long a second start waits for the first to answer its activate record.
constexpr int kActivateReplyMs = 2000;

constexpr UINT IDS_PROFILE_KEPT_ASIDE = 59431, IDS_PROFILE_LEFT_IN_PLACE = 59432;
constexpr UINT IDS_CHANNEL_MOVED = 59433, IDS_CHANNEL_NO_FOLDER = 59434;

QString PathText(const std::string& path) {
    return QString::fromLocal8Bit(path.c_str());
}

// A damaged settings file is told once: it goes aside (or, when it cannot,
// stays), and the settings start anew.
void SetAsideDamagedProfile() {
    const DamagedHive hive = SetAsideDamagedHive(Hive::User);
    if (!hive.damaged) return;
    const QString file = PathText(hive.file), reason = QString::fromUtf8(hive.reason.c_str());
    // One pass over the text: a "%" in a path stays as it is.
    const QString text = hive.keptAs.empty()
                             ? AfxLoadString(IDS_PROFILE_LEFT_IN_PLACE).arg(file, reason)
                             : AfxLoadString(IDS_PROFILE_KEPT_ASIDE).arg(file, reason, PathText(hive.keptAs));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The show data's expression names, from the resource library.
int32_t LoadResourceString(int32_t id, char* buffer, size_t size) {
    const QString text = AfxLoadString(static_cast<UINT>(id));
    if (text.isEmpty()) return 0;
    CopyBounded(buffer, size, text.toUtf8().constData());
    return 1;
}

// The frame's accelerators are for keys typed into the frame or a window it
// owns (its floating bars, its dialogs). A window of its own (help) keeps its
// keys, and an open menu has the keyboard until it closes.
bool KeyIsForFrame(const QWidget* target, const QWidget* frame) {
    if (!frame || QApplication::activePopupWidget()) return false;
    for (const QWidget* w = target; w; w = w->parentWidget()) {
        if (w == frame) return true;
    }
    return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPVGreenroomKitApp, CWinApp)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

// The executable's name until start-up names the application.
CPVGreenroomKitApp::CPVGreenroomKitApp() : CWinApp("PuppetVoiceGreenroomKit") {}

CPVGreenroomKitApp::~CPVGreenroomKitApp() {
    m_channel.Close();
}

BOOL CPVGreenroomKitApp::InitInstance() {
    // 1-2. Every resource comes from the resource library; without it the
    // only message is built in.
    m_resourceLibrary = ResourceLibrary::Load(kResourceLibraryName);
    if (!m_resourceLibrary) {
        AfxMessageBox(QString::fromUtf8(kMissingLibraryText), MB_OK);
        return FALSE;
    }
    AfxSetResourceHandle(m_resourceLibrary.get());
    SetResourceStringLookup(LoadResourceString);
    m_programResources = ResourceLibrary::FromTable(ProgramResourceTable());
    AfxSetInstanceHandle(m_programResources.get());

    // 3. One instance per user: the lock is the check and the claim at once.
    const WindowChannel::Claim claim = m_channel.TakeClaim();
    if (claim == WindowChannel::Claim::Running) {
        WindowChannel::Send(kWindowClassName, kActivateRecord, kActivateReplyMs);
        return FALSE;
    }

    // 5. The name is the profile key and the start of the frame's title.
    m_pszAppName = kApplicationName;

    // 6. The program base folder.
    char folder[kMaxPath];
    FindProgramFolder(folder);
    SetProgramFolder(folder);

    // 7. The processor path.
    m_cpuPath = ChooseCpuPath(m_lpCmdLine);

    // 8-9. The profile and the saved show command.
    SetRegistryKey(kRegistryCompany);
    SetAsideDamagedProfile();
    ReportChannelFolder(claim);
    const int showCmd = static_cast<int>(GetProfileInt(kSectionSettings, kEntryShowCmd, m_nCmdShow));

    // 10. The window class.
    if (!RegisterWindowClass()) return FALSE;

    // 11-12. The frame; a failed creation ends the program without a word.
    auto* frame = new CGreenroomKitFrame(m_cpuPath);
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
    m_frameHandle = frame->GetSafeHwnd();

    // 13.
    frame->ShowWindow(showCmd);
    if (QWidget* widget = frame->GetWidget()) widget->update();
    return TRUE;
}

BOOL CPVGreenroomKitApp::RegisterWindowClass() {
    // The class's icon and the channel that stands for the class's windows.
    const QIcon icon = m_resourceLibrary->LoadIcon(IDR_MAINFRAME);
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
    if (m_channel.TakeClaim() == WindowChannel::Claim::Owner &&
        !m_channel.Listen([this](WindowChannelRecord record) { OnChannelRecord(std::move(record)); },
                          [](const WindowChannelRecord& record) {
                              return record.activate || ReadFileChangeNotice(record.data).has_value();
                          })) {
        std::fprintf(stderr, "%s: the window channel %s cannot be opened\n", m_pszAppName.c_str(),
                     m_channel.SocketPath().c_str());
    }
    m_bClassRegistered = TRUE;
    return TRUE;
}

void CPVGreenroomKitApp::ReportChannelFolder(WindowChannel::Claim claim) {
    if (claim == WindowChannel::Claim::Failed) {
        std::fprintf(stderr, "%s: no private folder for the instance lock; another copy may be running\n",
                     m_pszAppName.c_str());
        AfxMessageBox(AfxLoadString(IDS_CHANNEL_NO_FOLDER), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::string& refused = m_channel.RefusedFolder();
    if (refused.empty()) return;
    const std::string socket = m_channel.SocketPath();
    const std::string folder = socket.substr(0, socket.rfind('/'));
    AfxMessageBox(AfxLoadString(IDS_CHANNEL_MOVED).arg(PathText(refused), PathText(folder)),
                  MB_OK | MB_ICONEXCLAMATION);
}

void CPVGreenroomKitApp::UnregisterWindowClass() {
    m_channel.Close();
    m_bClassRegistered = FALSE;
}

void CPVGreenroomKitApp::OnChannelRecord(WindowChannelRecord record) {
    if (record.activate) {
        QMetaObject::invokeMethod(qApp, [this] { ActivateMainWindow(); }, Qt::QueuedConnection);
        return;
    }
    // Posting by handle is safe from any thread; a frame that is gone
    // drops the record.
    const HWND frame = m_frameHandle.load();
    if (frame) PostMessage(frame, WM_COPYDATA, 0, 0, std::string(record.data.begin(), record.data.end()));
}

void CPVGreenroomKitApp::ActivateMainWindow() {
    QWidget* frame = m_pMainWnd ? m_pMainWnd->GetWidget() : nullptr;
    if (!frame) return;
    if (frame->isMinimized()) frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    frame->show();
    QWidget* popup = QApplication::activeModalWidget();
    if (!popup) popup = frame;
    popup->raise();
    popup->activateWindow();
}

void CPVGreenroomKitApp::OnAppExit() {
    // The command comes from inside the menu's (or a button's) own event
    // handling, and closing deletes the frame with its menus: the close
    // runs once that handling is over, as a click on the close box would.
    if (QWidget* frame = m_pMainWnd ? m_pMainWnd->GetWidget() : nullptr)
        QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

int CPVGreenroomKitApp::ExitInstance() {
    m_frameHandle = nullptr;
    CHelpViewer::CloseAll();
    if (m_pMainWnd) {
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
    }
    if (m_resourceLibrary) {
        SetResourceStringLookup(nullptr);
        AfxSetResourceHandle(nullptr);
        AfxSetInstanceHandle(nullptr);
        m_programResources.reset();
        m_resourceLibrary.reset();
    }
    if (m_bClassRegistered) UnregisterWindowClass();
    // The lock of a second start that found the first goes with it.
    m_channel.Close();
    return CWinApp::ExitInstance();
}

BOOL CPVGreenroomKitApp::PreTranslateMessage(MSG* msg) {
    auto* frame = dynamic_cast<CPVGreenroomKitMainFrame*>(m_pMainWnd);
    const bool frameReady = frame && frame->GetSafeHwnd() && frame->IsWindowEnabled() &&
                            KeyIsForFrame(msg->target, frame->GetWidget());
    if (frameReady && frame->IsGalleryEditingLabel()) {
        // While a list label is edited the keys belong to the edit field:
        // the windows below the frame get their look, the frame's
        // accelerators (Delete, F2, ...) none.
        for (QWidget* w = msg->target; w && w != frame->GetWidget(); w = w->parentWidget()) {
            if (CWnd* wnd = CWnd::FromWidget(w); wnd && wnd->PreTranslateMessage(msg)) return TRUE;
            if (w->isWindow()) break;
        }
        return FALSE;
    }
    if (frameReady && frame->PreTranslateMessage(msg)) return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

BOOL CPVGreenroomKitApp::HtmlHelp(CWnd* caller, const QString& helpFile, UINT command, UINT_PTR data) {
    if (command != HH_HELP_CONTEXT) return FALSE;
    QWidget* window = caller ? caller->GetWidget() : nullptr;
    return CHelpViewer::DisplayContext(helpFile, static_cast<int>(data), window) != nullptr;
}

BOOL CPVGreenroomKitApp::OnIdle(LONG lCount) {
    auto* frame = dynamic_cast<CPVGreenroomKitMainFrame*>(m_pMainWnd);
    if (frame && frame->GetSafeHwnd() && frame->IsWindowEnabled()) {
        const BOOL more = frame->DoGalleryIdleWork();
        const BOOL base = CWinApp::OnIdle(lCount);
        return more ? TRUE : base;
    }
    return CWinApp::OnIdle(lCount);
}
