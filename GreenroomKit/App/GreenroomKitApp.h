// The application object of the management program: loads the resource
// library, lets only one instance per user run, picks the processor path,
// fixes the application name and the profile key, creates and shows the main
// frame, and undoes it all at exit. While the program runs it gives the
// gallery its idle work and decides whether the frame's accelerators get the
// first look at each key.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "CpuPath.h"
#include "WinApp.h"
#include "WindowChannel.h"

class ResourceLibrary;
struct WindowChannelRecord;

inline constexpr const char* kWindowClassName = "GreenroomKit Class";
inline constexpr const char* kResourceLibraryName = "pvrt.dll";
inline constexpr const char* kMissingLibraryText = "The file [pvrt.dll] is missing.\nPlease reinstall PuppetVoice.";
inline constexpr const char* kRegistryCompany = "Morvantis";

class CPVGreenroomKitApp : public CWinApp {
public:
    CPVGreenroomKitApp();
    ~CPVGreenroomKitApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnIdle(LONG lCount) override;
    // The program's help window (CHelpViewer) at the page of a context id.
    BOOL HtmlHelp(CWnd* caller, const QString& helpFile, UINT command, UINT_PTR data) override;

    CpuPath GetCpuPath() const { return m_cpuPath; }
    BOOL IsClassRegistered() const { return m_bClassRegistered; }
    const ResourceLibrary* GetResourceLibrary() const { return m_resourceLibrary.get(); }

    // A second start's activate record: a minimised frame is restored and
    // its active modal dialog, or else the frame, comes to the front.
    void ActivateMainWindow();

    // The class library's own exit command: the main window closes as by
    // its close box, once the event that gave the command is handled.
    void OnAppExit();

private:
    BOOL RegisterWindowClass();
    // Tells once when the instance lock has no private folder, or had to
    // leave a shared one that another user holds.
    void ReportChannelFolder(WindowChannel::Claim claim);
    void UnregisterWindowClass();
    // On the channel's thread: hands the record to the user-interface thread.
    void OnChannelRecord(WindowChannelRecord record);

    std::unique_ptr<ResourceLibrary> m_resourceLibrary;
    std::unique_ptr<ResourceLibrary> m_programResources;
    BOOL m_bClassRegistered = FALSE;
    CpuPath m_cpuPath = CPU_PATH_GENERIC;
    WindowChannel m_channel{kWindowClassName};
    std::atomic<HWND> m_frameHandle{nullptr};  // read by the channel's thread

    DECLARE_MESSAGE_MAP()
};
