// Idle processing: steps while OnIdle wants more, events handled between the
// steps, the count starting over after a message, and the first step
// bringing the frame's toolbar up to date.
#include <gtest/gtest.h>

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "CmdUI.h"
#include "Dialog.h"
#include "ControlBar.h"
#include "FixtureResources.h"
#include "FrameWnd.h"
#include "HostedBars.h"
#include "QtTestApp.h"
#include "WinApp.h"

namespace {

constexpr UINT WM_TEST_PING = WM_USER + 20;

class Receiver : public CWnd {
public:
    explicit Receiver(std::vector<std::string>* log) : log_(log) { Attach(new QWidget, true); }
    LRESULT OnPing(WPARAM, LPARAM) {
        log_->push_back("message");
        return 0;
    }
    std::vector<std::string>* log_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Receiver, CWnd)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

class StepApp : public CWinApp {
public:
    std::vector<std::string> log;
    Receiver receiver{&log};
    bool posted = false;

    BOOL OnIdle(LONG count) override {
        log.push_back("idle " + std::to_string(count));
        if (count == 1 && !posted) {
            posted = true;
            receiver.PostMessage(WM_TEST_PING);
        }
        return count < 3;
    }
};

constexpr int kWaitMs = 30000;  // for what must come: only a fault reaches it

// Runs the event loop (idle steps come when it would block) until done()
// holds, for ms at most; done()'s last value.
bool RunLoopUntil(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    look.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

TEST(Idle, PostedEventsGetThroughBetweenIdleSteps) {
    TestApp();
    StepApp app;
    const std::vector<std::string> expected = {"idle 0", "idle 1", "message", "idle 0",
                                               "idle 1", "idle 2", "idle 3"};
    EXPECT_TRUE(RunLoopUntil([&] { return app.log.size() >= expected.size(); }, kWaitMs))
        << "awaited " << expected.size() << " steps; seen " << app.log.size();
    EXPECT_EQ(app.log, expected);
}

class BarFrame : public CFrameWnd {
public:
    bool openEnabled = false;
    void OnNew() {}
    void OnOpen() {}
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(openEnabled); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarFrame, CFrameWnd)
    ON_COMMAND(kCmdNew, OnNew)
    ON_COMMAND(kCmdOpen, OnOpen)
    ON_UPDATE_COMMAND_UI(kCmdOpen, OnUpdateOpen)
END_MESSAGE_MAP()

TEST(Idle, TheFirstStepUpdatesTheFramesBars) {
    TestApp();
    FixtureResources();
    CWinApp app;
    BarFrame frame;
    ASSERT_TRUE(frame.LoadFrame(kFixtureFrame));
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.LoadToolBar(kFixtureToolBar));
    app.m_pMainWnd = &frame;

    EXPECT_TRUE(RunLoopUntil([&] { return bar.GetButtonAction(0)->isEnabled(); }, kWaitMs))
        << "awaited New enabled by the first idle step";  // New: a command handler
    EXPECT_FALSE(bar.GetButtonAction(2)->isEnabled());  // Open: its update handler says no
    EXPECT_FALSE(bar.GetButtonAction(3)->isEnabled());  // Save: nobody handles it

    frame.openEnabled = true;
    bar.PostMessage(WM_TEST_PING);  // any message starts idle over at count 0
    EXPECT_TRUE(RunLoopUntil([&] { return bar.GetButtonAction(2)->isEnabled(); }, kWaitMs))
        << "awaited Open enabled by the idle after the message";
    app.m_pMainWnd = nullptr;
}

// A dialog of the frame with a toolbar and a status bar of its own.
class BarsDialog : public CDialog {
public:
    BarsDialog() : CDialog(kFixtureDialog) {}
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarsDialog, CDialog)
    ON_UPDATE_COMMAND_UI(kCmdOpen, OnUpdateOpen)
END_MESSAGE_MAP()

TEST(Idle, TheFirstStepReachesTheBarsInsideTheFramesDialogs) {
    TestApp();
    FixtureResources();
    CWinApp app;
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(kFixtureFrame));
    BarsDialog dialog;
    ASSERT_TRUE(dialog.Create(kFixtureDialog, &frame));
    CHostedToolBar tools;
    ASSERT_TRUE(tools.Create(&dialog));
    ASSERT_TRUE(tools.LoadToolBar(kFixtureToolBar));
    CHostedStatusBar status;
    ASSERT_TRUE(status.Create(&dialog));
    const UINT panes[] = {ID_SEPARATOR, 205};  // a pane nobody updates
    ASSERT_TRUE(status.SetIndicators(panes, 2));
    frame.ShowWindow(SW_SHOW);
    dialog.ShowWindow(SW_SHOW);
    QAction* open = tools.GetButtonAction(tools.CommandToIndex(kCmdOpen));
    ASSERT_TRUE(open->isEnabled());

    app.m_pMainWnd = &frame;
    EXPECT_TRUE(RunLoopUntil([&] { return !open->isEnabled(); }, 10000)) << "the dialog's update handler";
    EXPECT_TRUE(status.GetPane(1)->isEnabled());
    app.m_pMainWnd = nullptr;
}

}  // namespace
