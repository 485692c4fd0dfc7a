// The frame from its resource id: title, menu, accelerators in the
// application's key filter, all gated by the commands' update handlers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "CmdUI.h"
#include "FixtureResources.h"
#include "FrameWnd.h"
#include "QtTestApp.h"
#include "WinApp.h"

namespace {

class TestFrame : public CFrameWnd {
public:
    bool newEnabled = true;
    bool saveEnabled = true;
    int news = 0, opens = 0, saves = 0;
    QLineEdit* edit = nullptr;

    int OnCreate() override {
        edit = new QLineEdit(GetMainWindow());
        GetMainWindow()->setCentralWidget(edit);
        return 0;
    }
    void OnNew() { ++news; }
    void OnOpen() { ++opens; }
    void OnSave() { ++saves; }
    void OnUpdateNew(CCmdUI* ui) { ui->Enable(newEnabled); }
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(saveEnabled); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_COMMAND(kCmdNew, OnNew)
    ON_UPDATE_COMMAND_UI(kCmdNew, OnUpdateNew)
    ON_COMMAND(kCmdOpen, OnOpen)
    ON_COMMAND(kCmdSave, OnSave)
    ON_UPDATE_COMMAND_UI(kCmdSave, OnUpdateSave)
END_MESSAGE_MAP()

// Like the program while a list label is edited: the frame gets no first look.
class EditingApp : public CWinApp {
public:
    bool editing = false;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (editing) return FALSE;
        return CWinApp::PreTranslateMessage(msg);
    }
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        app.InstallHooks();  // the application object was made before the Qt one
        FixtureResources();
        ASSERT_TRUE(frame.LoadFrame(kFixtureFrame));
        app.m_pMainWnd = &frame;
        frame.GetMainWindow()->show();
        frame.edit->setFocus();
    }
    void TearDown() override { app.m_pMainWnd = nullptr; }

    EditingApp app;
    TestFrame frame;
};

TEST_F(FrameTest, TitleAndMenuComeFromTheFrameResource) {
    EXPECT_EQ(frame.GetMainWindow()->windowTitle(), "Fixture Frame");
    QMenuBar* bar = frame.GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), "&File");
    ASSERT_EQ(file->actions().size(), 4);
    EXPECT_TRUE(file->actions()[2]->isSeparator());
    EXPECT_EQ(file->actions()[0]->data().toUInt(), kCmdNew);

    // Opening the menu asks the update handlers.
    frame.newEnabled = false;
    emit file->aboutToShow();
    EXPECT_FALSE(file->actions()[0]->isEnabled());
    EXPECT_TRUE(file->actions()[1]->isEnabled());
    file->actions()[0]->trigger();  // a disabled item does not run
    frame.newEnabled = true;
    emit file->aboutToShow();
    file->actions()[0]->trigger();
    EXPECT_EQ(frame.news, 1);
}

TEST_F(FrameTest, ADisabledUpdateHandlerStopsTheAccelerator) {
    QTest::keyClick(frame.edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frame.news, 1);
    frame.newEnabled = false;
    QTest::keyClick(frame.edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frame.news, 1);
    QTest::keyClick(frame.edit, Qt::Key_N);  // without Ctrl it is no accelerator
    EXPECT_EQ(frame.news, 1);
    EXPECT_EQ(frame.edit->text(), "n");
    QTest::keyClick(frame.edit, Qt::Key_F3);
    EXPECT_EQ(frame.opens, 1);
    // The key of a disabled accelerator goes on to the field.
    frame.saveEnabled = false;
    QTest::keyClicks(frame.edit, "x");
    EXPECT_EQ(frame.saves, 0);
    EXPECT_EQ(frame.edit->text(), "nx");
}

// Qt makes its key events at one address: a press to a child window (a
// combo's popup), its release, then a press to the child's parent (the
// combo) is a key of its own, not the first one climbing.
TEST_F(FrameTest, APressAfterAReleaseIsANewKey) {
    QWidget popup(frame.edit);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(&popup, &press);
    QApplication::sendEvent(&popup, &release);
    QApplication::sendEvent(frame.edit, &press);
    EXPECT_EQ(frame.opens, 2);
}

TEST_F(FrameTest, TheApplicationCanDenyTheFrameTheFirstLook) {
    QTest::keyClicks(frame.edit, "x");
    EXPECT_EQ(frame.saves, 1);  // the character accelerator took the key
    EXPECT_EQ(frame.edit->text(), "");
    app.editing = true;
    QTest::keyClicks(frame.edit, "x");
    QTest::keyClick(frame.edit, Qt::Key_F3);
    EXPECT_EQ(frame.saves, 1);
    EXPECT_EQ(frame.opens, 0);
    EXPECT_EQ(frame.edit->text(), "x");  // the key reached the edit field
}

TEST_F(FrameTest, ARefusedCreationFailsTheLoad) {
    class Refusing : public CFrameWnd {
        int OnCreate() override { return -1; }
    } refusing;
    EXPECT_FALSE(refusing.LoadFrame(kFixtureFrame));
    EXPECT_EQ(refusing.GetSafeHwnd(), nullptr);
}

}  // namespace
