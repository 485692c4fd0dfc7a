// Bars inside dialogs follow the dialog's update handlers only while shown;
// the fixed bar keeps its bar style and takes its size from its subclass.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QToolBar>

#include "CmdUI.h"
#include "Dialog.h"
#include "FixedControlBar.h"
#include "FixtureResources.h"
#include "HostedBars.h"
#include "QtTestApp.h"
#include "WindowStyles.h"

namespace {

// Only the first of these two ids has an entry in the dialog's message map.
constexpr UINT ID_PANE_WITH_HANDLER = 203;
constexpr UINT ID_PANE_WITHOUT_HANDLER = 205;

// Supplies one handler that counts its calls and sets a pane's text, and one that disables the
// Open command, so a test can tell whether the bars asked the dialog.
class HostDialog : public CDialog {
public:
    HostDialog() : CDialog(kFixtureDialog) {}
    int updates = 0;
    void OnUpdatePane(CCmdUI* ui) {
        ++updates;
        ui->SetText("Ready");
    }
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HostDialog, CDialog)
    ON_UPDATE_COMMAND_UI(ID_PANE_WITH_HANDLER, OnUpdatePane)
    ON_UPDATE_COMMAND_UI(kCmdOpen, OnUpdateOpen)
END_MESSAGE_MAP()

class ControlBars : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        FixtureResources();
    }
};

TEST_F(ControlBars, HostedBarsFollowTheDialogsHandlersOnlyWhileShown) {
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    CHostedStatusBar status;
    ASSERT_TRUE(status.Create(&dialog));
    // Pane 0 is the separator, so pane 1 has the handler and pane 2 has none.
    const UINT panes[] = {ID_SEPARATOR, ID_PANE_WITH_HANDLER, ID_PANE_WITHOUT_HANDLER};
    ASSERT_TRUE(status.SetIndicators(panes, 3));
    CHostedToolBar tools;
    ASSERT_TRUE(tools.Create(&dialog));
    ASSERT_TRUE(tools.LoadToolBar(kFixtureToolBar));

    // The dialog has been created but not shown. The broadcast must then change nothing: the count
    // stays 0 and Open stays enabled, although its handler would disable it.
    ASSERT_FALSE(dialog.IsWindowVisible());
    SendMessageToDescendants(&dialog, WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(dialog.updates, 0);
    EXPECT_TRUE(status.GetPane(2)->isEnabled());
    EXPECT_TRUE(tools.GetButtonAction(tools.CommandToIndex(kCmdOpen))->isEnabled());

    dialog.ShowWindow(SW_SHOW);
    SendMessageToDescendants(&dialog, WM_IDLEUPDATECMDUI, TRUE);
    // One broadcast reaches the pane's handler once, since only one pane carries its id.
    EXPECT_EQ(dialog.updates, 1);
    EXPECT_EQ(status.GetPaneText(1), "Ready");
    // wParam asks to disable what has no handler: buttons, never panes.
    EXPECT_TRUE(status.GetPane(2)->isEnabled());
    // Open is disabled by its handler, Save because it has none and wParam is TRUE.
    EXPECT_FALSE(tools.GetButtonAction(tools.CommandToIndex(kCmdOpen))->isEnabled());
    EXPECT_FALSE(tools.GetButtonAction(tools.CommandToIndex(kCmdSave))->isEnabled());

    // wParam 0 leaves buttons without a handler as they are.
    tools.GetButtonAction(tools.CommandToIndex(kCmdSave))->setEnabled(true);
    // Sent straight to each bar this time. Only the status bar has the counted id, so the count
    // goes from 1 to 2.
    tools.SendMessage(WM_IDLEUPDATECMDUI, FALSE);
    status.SendMessage(WM_IDLEUPDATECMDUI, FALSE);
    EXPECT_EQ(dialog.updates, 2);
    EXPECT_TRUE(tools.GetButtonAction(tools.CommandToIndex(kCmdSave))->isEnabled());
}

// Answers with a height of 310, unlike the 295 passed to Create below, so the test shows which of
// the two wins.
class ProjectBar : public CFixedControlBar {
public:
    QSize CalcFixedLayout(BOOL, BOOL) override { return QSize(380, 310); }
};

TEST_F(ControlBars, FixedBarKeepsItsBarStyleAndTheSizeItsSubclassGives) {
    CWnd host;
    host.Attach(new QWidget, true);
    ProjectBar bar;
    const DWORD style = WS_CHILD | WS_VISIBLE | 0x2000 /*CBRS_ALIGN_TOP*/ | 0x0200 /*CBRS_BORDER_BOTTOM*/ | 0x00800000;
    ASSERT_TRUE(bar.Create("Project Window", &host, 380, 295, 1234, 0xE800, style));
    // The mask keeps the low 16 bits and bit 22. Of this style only 0x2000 and 0x0200 lie there,
    // so the bar style is 0x2200.
    EXPECT_EQ(bar.GetBarStyle(), style & 0x40FFFF);
    EXPECT_EQ(bar.GetDlgCtrlID(), 0xE800u);
    EXPECT_EQ(bar.GetDockWidget()->windowTitle(), "Project Window");
    QWidget* client = bar.GetClientWidget();
    // Equal minimum and maximum sizes mean the client area cannot be resized.
    EXPECT_EQ(client->minimumSize(), QSize(380, 310));
    EXPECT_EQ(client->maximumSize(), QSize(380, 310));

    // Without an override the bar takes the 120 x 40 given to Create.
    CFixedControlBar plain;
    ASSERT_TRUE(plain.Create("Plain", &host, 120, 40, 0xE801, WS_CHILD));
    EXPECT_EQ(plain.GetClientWidget()->maximumSize(), QSize(120, 40));
    // The host is never shown, so isVisible would be false for any bar. isVisibleTo asks whether
    // the bar would appear along with its host, and without WS_VISIBLE it would not.
    EXPECT_FALSE(plain.GetDockWidget()->isVisibleTo(host.GetWidget()));
    // Create has to refuse when there is no parent window.
    EXPECT_FALSE(CFixedControlBar().Create("None", nullptr, 10, 10, 1, WS_CHILD));
}

}  // namespace
