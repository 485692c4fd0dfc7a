// The application object: start-up and shut-down hooks, the message loop with
// idle processing, the first look at every key (accelerators), the profile.
//
// Idle: when the event loop is about to wait, OnIdle runs with a count that
// starts at 0 after every input or posted message; while it answers TRUE a
// 0-ms timer wakes the loop for the next step, so events that arrive in
// between are handled between idle steps. Count 0 updates the frame's bars.
//
// Keys: an application event filter hands each key press to
// PreTranslateMessage before any widget sees it; the default walks from the
// focus widget's window up to its top-level window, so a frame's
// accelerators act only when the key is meant for the frame. An application
// may decide not to give the frame that first look.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "CmdTarget.h"
#include "ProfileStore.h"
#include "RegistryProfileStore.h"
#include "Wnd.h"

class QObject;

inline constexpr UINT HH_HELP_CONTEXT = 0x000F;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // The system's HTML Help call: the viewer on `helpFile` at what
    // `command` and `data` ask for (HH_HELP_CONTEXT: the page of context id
    // `data`), usable beside `caller` even while that is modal. The class
    // library has no viewer of its own: FALSE.
    virtual BOOL HtmlHelp(CWnd* caller, const QString& helpFile, UINT command, UINT_PTR data);

    // Runs the message loop until the application quits, then ExitInstance.
    virtual int Run();

    // Profile: values live under "Software\<key>\<application name>".
    void SetRegistryKey(const char* key);
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    QString GetProfileString(const char* section, const char* entry, const char* defaultValue = "");
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    // The store the profile functions use (borrowed). Without one: memory
    // until SetRegistryKey, then the user's registry.
    void SetProfileStore(ProfileStore* store);

    // Installs the idle and key hooks; Run does it, tests may call it early.
    void InstallHooks();

    CWnd* m_pMainWnd = nullptr;
    std::string m_pszAppName;
    std::string m_pszRegistryKey;
    std::string m_lpCmdLine;
    int m_nCmdShow = SW_SHOWNORMAL;

private:
    friend class CWinAppHooks;
    std::string ProfileKey() const;

    std::unique_ptr<QObject> m_hooks;
    MemoryProfileStore m_memoryProfile;  // until SetRegistryKey
    RegistryProfileStore m_registryProfile;
    ProfileStore* m_profile = &m_memoryProfile;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// The program's entry: makes the Qt application, runs InitInstance, the loop
// and ExitInstance of the one CWinApp object, and returns the exit code.
int AfxWinMain(int argc, char** argv);
