// A main frame (QMainWindow) made from one frame resource id: its menu,
// accelerator table, icon and title string. Menu, toolbar and accelerator
// commands run only when the command's update handler leaves them enabled
// (the key of a disabled accelerator goes on to the focus window); commands
// the frame does not handle go on to the application object.
#pragma once

#include <QString>
#include <vector>

#include "ResourceTemplates.h"
#include "Wnd.h"

class CControlBar;
class QMainWindow;
class QMenu;
class QMenuBar;

inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window and loads the resources of nIDResource; FALSE when
    // OnCreate refuses (the window is destroyed again).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr);
    // Called once the window and its resources exist; -1 aborts LoadFrame.
    virtual int OnCreate();
    // The close box: DestroyWindow; the main window's close ends the application.
    virtual void OnClose();
    BOOL DestroyWindow() override;

    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL probeOnly = FALSE) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // A command from a menu, toolbar button or accelerator.
    BOOL RunUserCommand(UINT nID);
    // Updates every control bar's buttons and sends WM_IDLEUPDATECMDUI to
    // every window below the frame (the application's first idle step).
    void OnIdleUpdateCmdUI();

    QMainWindow* GetMainWindow() const;
    QMenuBar* GetMenuBar() const;
    const QString& GetTitle() const { return m_strTitle; }

    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);

protected:
    UINT m_nIDHelp = 0;
    QString m_strTitle;
    std::vector<AcceleratorTemplate> m_accelerators;

private:
    void BuildMenu(QMenu* menu, QMenuBar* bar, const std::vector<MenuItemTemplate>& items);
    std::vector<CControlBar*> m_bars;
};
