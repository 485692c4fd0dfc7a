// Start-up and shut-down of the program in the test process, and a second
// start of the real program file against it.
#include <QMainWindow>
#include <QProcess>

#include "AboutBox.h"
#include "AppTestbed.h"
#include "FileContentBar.h"
#include "ProjectWindowBar.h"
#include "ResourceIds.h"

namespace {

using Startup = AppTestbed;

TEST_F(Startup, SwitchesProfileAndTheClassSetTheProgramUp) {
    WriteUserHive("", "\"Main Frame ShowCmd\"=dword:00000003\n");
    CGreenroomKitFrame* frame = Start("x -p3 -p4");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app_->GetCpuPath(), CPU_PATH_P4);
    EXPECT_EQ(app_->m_pszAppName, "PuppetVoice GreenroomKit");
    EXPECT_TRUE(app_->IsClassRegistered());
    EXPECT_TRUE(frame->GetWidget()->isVisible());
    EXPECT_TRUE(frame->GetWidget()->isMaximized());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    const fs::path socket = dir_ / "runtime" / ("GreenroomKit Class-" + std::to_string(geteuid()));
    EXPECT_TRUE(fs::is_socket(socket));

    app_->ExitInstance();
    EXPECT_EQ(app_->m_pMainWnd, nullptr);
    EXPECT_FALSE(app_->IsClassRegistered());
    EXPECT_EQ(app_->GetResourceLibrary(), nullptr);
    EXPECT_FALSE(fs::exists(socket));
    app_.reset();
}

TEST_F(Startup, WithoutASavedShowCommandTheProcessOwnIsUsed) {
    CGreenroomKitFrame* frame = Start("-gen");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app_->GetCpuPath(), CPU_PATH_GENERIC);
    EXPECT_TRUE(frame->GetWidget()->isVisible());
    EXPECT_FALSE(frame->GetWidget()->isMaximized());
    EXPECT_FALSE(frame->GetWidget()->isMinimized());
}

// A second start restores a minimised first one with its left bars where
// they were, and brings its running dialog to the front.
TEST_F(Startup, ASecondStartBringsTheFirstForwardAndEnds) {
    CGreenroomKitFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    QWidget* window = frame->GetWidget();
    auto bars = [&] {
        return std::vector<QRect>{frame->GetProjectWindowBar()->GetWidget()->geometry(),
                                  frame->GetFileContentBar()->GetWidget()->geometry()};
    };
    const std::vector<QRect> placed = bars();
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));

    int exitCode = -1;
    bool restored = false, aboutInFront = false;
    std::vector<QRect> restoredBars;
    QTimer aboutUp;
    aboutUp.setInterval(20);
    QObject::connect(&aboutUp, &QTimer::timeout, [&] {
        auto* about = QApplication::activeModalWidget();
        if (!about) return;
        aboutUp.stop();
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(QString::fromStdString(program_.string()));
        second.start(QString::fromStdString((kStage / "PuppetVoiceGreenroomKit").string()), {});
        if (second.waitForFinished(20000) && second.exitStatus() == QProcess::NormalExit)
            exitCode = second.exitCode();
        QTest::qWaitFor([&] { return !window->isMinimized(); }, 3000);
        restored = !window->isMinimized();
        aboutInFront = QApplication::activeWindow() == about;
        QTest::qWaitFor([&] { return bars() == placed; }, 20000);
        restoredBars = bars();
        about->close();
    });
    aboutUp.start();
    frame->RunUserCommand(ID_APP_ABOUT);  // the About box runs modally meanwhile
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(aboutInFront);
    EXPECT_EQ(restoredBars, placed);
}

}  // namespace
