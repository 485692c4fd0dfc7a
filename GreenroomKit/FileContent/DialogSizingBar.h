// A sizing bar that hosts a dialog. Its command-UI update also brings the
// hosted dialog's controls up to date against the dialog's update handlers.
// Neither its gripper nor its edges react to the mouse: left-button presses
// and double-clicks on the bar itself are swallowed, and it cannot be
// dragged off, floated or resized by hand; the program sets its size.
#pragma once

#include <memory>

#include "SizingControlBar.h"

class CDialog;

class CDialogSizingBar : public CSizingControlBarCF {
public:
    CDialogSizingBar();
    ~CDialogSizingBar() override;

    void OnUpdateCmdUI(CCmdTarget* target, BOOL bDisableIfNoHndler) override;

protected:
    int OnCreate() override;
    // The dialog whose controls the update covers; none by default.
    virtual CDialog* GetHostedDialog() const { return nullptr; }

private:
    std::unique_ptr<QObject> m_mouseHooks;
};

// Runs the update handler of every control of `dialog` that has an id, with
// the dialog as the target; only push buttons without one are disabled.
void UpdateDialogControls(CDialog& dialog, BOOL bDisableIfNoHndler);
