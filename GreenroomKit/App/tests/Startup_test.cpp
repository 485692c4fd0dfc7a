// Start-up and shut-down of the program in the test process, and a second
// start of the real program file against it.
#include <QMainWindow>
#include <QProcess>
#include <functional>

#include "AboutBox.h"
#include "AfxResources.h"
#include "AppTestbed.h"
#include "DisplayNames.h"
#include "FileContentBar.h"
#include "ProjectWindowBar.h"
#include "ResourceIds.h"

namespace {

using Startup = AppTestbed;

// Starts the real program file in the program folder, as a second start.
void StartSecond(QProcess& second, const fs::path& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(QString::fromStdString(program.string()));
    second.start(QString::fromStdString((kStage / "PuppetVoiceGreenroomKit").string()), {});
}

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
    char expression[16];
    ExpressionDisplayName(0, sizeof expression, expression);
    EXPECT_STREQ(expression, "Neutral");  // the resource library's name, not the built-in "<Neutral>"

    app_->ExitInstance();
    ExpressionDisplayName(0, sizeof expression, expression);
    EXPECT_STREQ(expression, "<Neutral>");  // the library is gone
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 30000))
        << "awaited the minimised frame; seen state " << window->windowState().toInt();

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
        StartSecond(second, program_);
        if (second.waitForFinished(60000) && second.exitStatus() == QProcess::NormalExit)
            exitCode = second.exitCode();
        QTest::qWaitFor(
            [&] { return !window->isMinimized() && QApplication::activeWindow() == about; }, 30000);
        restored = !window->isMinimized();
        aboutInFront = QApplication::activeWindow() == about;
        QTest::qWaitFor([&] { return bars() == placed; }, 30000);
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

// The settings file is text of another kind, or a folder: the start tells it
// once, keeps it under its back-up name and goes on with new settings, which
// are stored again; the next start says nothing.
TEST_F(Startup, ADamagedSettingsFileIsToldOnceAndKeptAside) {
    const fs::path hive = dir_ / "hive-user" / "user.reg";
    const fs::path kept = dir_ / "hive-user" / "user.reg.damaged";
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* reason;
    } cases[] = {
        {"text", [&] { std::ofstream(hive) << "[Settings]\nwidth=800\n"; },
         "it is not a registry file of this program"},
        {"folder", [&] { fs::create_directories(hive / "inside"); }, "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(hive);
        fs::remove_all(kept);
        c.damage();
        std::vector<std::string> boxes;
        std::string expected;
        for (int start = 0; start < 2; ++start) {
            ModalWatcher watcher;
            ASSERT_NE(Start(), nullptr);
            if (start == 0)
                expected = AfxLoadString(59431)
                               .arg(QString::fromStdString(hive.string()), c.reason,
                                    QString::fromStdString(kept.string()))
                               .toStdString();
            EXPECT_TRUE(app_->WriteProfileInt("Settings", "Probe", start + 1));
            app_->ExitInstance();
            app_.reset();
            boxes.insert(boxes.end(), watcher.boxes.begin(), watcher.boxes.end());
        }
        EXPECT_EQ(boxes, std::vector<std::string>{expected});
        EXPECT_TRUE(fs::exists(kept));
        // The new settings are stored again.
        EXPECT_NE(UserHive().find("\"Probe\"=dword:00000002"), std::string::npos) << UserHive();
    }
}

// Without a runtime folder, another user has made the shared fallback
// folder first: the start says so once and keeps its lock and its socket
// in the user's cache folder, where a second start finds them and ends.
TEST_F(Startup, AFallbackFolderTakenByAnotherUserKeepsOneInstance) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to make a folder of another user";
    const fs::path taken = dir_ / "tmp" / ("PuppetVoice-" + std::to_string(geteuid()));
    fs::create_directories(taken);
    ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    std::vector<std::string> boxes;
    {
        ModalWatcher watcher;
        ASSERT_NE(Start(), nullptr);
        boxes = watcher.boxes;
    }
    const fs::path moved = dir_ / "cache" / ("PuppetVoice-" + std::to_string(geteuid()));
    EXPECT_EQ(boxes, std::vector<std::string>{AfxLoadString(59433)
                                                  .arg(QString::fromStdString(taken.string()),
                                                       QString::fromStdString(moved.string()))
                                                  .toStdString()});
    EXPECT_TRUE(fs::is_socket(moved / ("GreenroomKit Class-" + std::to_string(geteuid()))));

    QProcess second;
    StartSecond(second, program_);
    // The first answers the second's activate record while this thread
    // handles its events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000))
        << "the second start is still running: it opened a window of its own";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(fs::is_empty(taken));
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
