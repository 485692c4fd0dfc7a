// The staged help file, read by an independent SQLite client, and the help
// window on each of its pages.
#include <gtest/gtest.h>

#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <filesystem>

#include "GreenroomKitApp.h"
#include "HelpViewer.h"
#include "QtTestApp.h"

namespace {

// The PV_STAGE_DIR macro fixes this path at compile time. The shell commands below put it in
// single quotes, so the folder name may hold spaces but no single quote.
const std::string kHelpFile = std::string(PV_STAGE_DIR) + "/PuppetVoice.chm";

// Runs the command through the shell and gathers its standard output. A pipe that cannot be opened
// gives an empty string, and the exit status is dropped, so a failed command shows up as a text
// mismatch in the calling test.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    // fgets takes at most 255 characters a pass. A longer line arrives in pieces that join up
    // again in out.
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

TEST(HelpFile, HoldsTheBooksPagesAndTheirContents) {
    // ORDER BY makes the listing independent of the order in which the rows were stored, so it can
    // be compared as one text.
    const std::string files =
        Output("sqlite3 '" + kHelpFile + "' \"SELECT Name FROM FileNameTable WHERE Name LIKE '%.html' ORDER BY Name\"");
    EXPECT_EQ(files,
              "pages/gallery.html\npages/index.html\npages/options.html\npages/playback.html\n"
              "pages/query.html\npages/studio.html\n");
    EXPECT_EQ(Output("sqlite3 '" + kHelpFile + "' 'SELECT Name FROM NamespaceTable'"),
              "com.morvantis.puppetvoice.greenroomkit\n");
}

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    // The viewer is one window shared between calls, so one left open would carry its page into
    // the next test.
    void TearDown() override { CHelpViewer::CloseAll(); }
};

TEST_F(HelpViewerTest, OpensOnTheAskedPageAndIsOneWindow) {
    CHelpViewer* viewer = CHelpViewer::Display(QString::fromStdString(kHelpFile), HelpPage::Contents);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->CurrentPage(), HelpPage::Contents);
    EXPECT_TRUE(viewer->Browser()->source().path().endsWith("/index.html"));
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("keeps the gallery of your PuppetVoice files"));
    // The contents tree is filled from the book's table of contents.
    QHelpContentModel* contents = viewer->Engine()->contentModel();
    // Qt builds the contents model in the background, so the row count is polled while events run,
    // for up to 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return contents->rowCount() == 1; }, 30000))
        << "awaited the one book in the contents; seen " << contents->rowCount() << " rows";

    // A second call while the window is open must hand back the same pointer with the page
    // switched.
    EXPECT_EQ(CHelpViewer::Display(QString::fromStdString(kHelpFile), HelpPage::Index), viewer);
    EXPECT_EQ(viewer->CurrentPage(), HelpPage::Index);
}

TEST_F(HelpViewerTest, SearchPageHasTheTextFilledInAndNotRun) {
    CHelpViewer* viewer = CHelpViewer::Display(QString::fromStdString(kHelpFile), HelpPage::Search, "culture");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->CurrentPage(), HelpPage::Search);
    EXPECT_EQ(viewer->SearchText(), "culture");
    // Gives a search begun by mistake time to show itself. Without the pause the two checks below
    // could pass too early.
    QTest::qWait(200);
    EXPECT_FALSE(viewer->SearchStarted());
    QHelpSearchEngine* search = viewer->Engine()->searchEngine();
    EXPECT_EQ(search->searchResultCount(), 0);
    // The reader's own search finds the page that names the category.
    QPushButton* button = search->queryWidget()->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return search->searchResultCount() > 0; }, 60000))
        << "awaited the search's hits; none came";
    EXPECT_TRUE(viewer->SearchStarted());
    const auto hits = search->searchResults(0, 10);
    // Stops the test here on any other count, so that hits[0] is not read from an empty list.
    ASSERT_EQ(hits.size(), 1);
    EXPECT_TRUE(hits[0].url().path().endsWith("/gallery.html"));
}

// The window opens over its caller's window and inside the caller's screen,
// wherever on the screen the caller stands.
TEST_F(HelpViewerTest, OpensOverTheCallerInsideItsScreen) {
    QWidget caller;
    const QRect area = caller.screen()->availableGeometry();
    // One place near each of two opposite corners. On an area of 1920 by 1080 at 0,0 the second is
    // 1619,879, so the 280 by 180 caller ends at 1898,1058, about 20 pixels from the edges. A
    // larger window centred there would cross them.
    const struct {
        QPoint place;
    } callers[] = {{area.topLeft() + QPoint(30, 40)}, {area.bottomRight() - QPoint(300, 200)}};
    for (const auto& c : callers) {
        caller.setGeometry(QRect(c.place, QSize(280, 180)));
        caller.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&caller));
        CHelpViewer* viewer = CHelpViewer::Display(QString::fromStdString(kHelpFile), HelpPage::Contents, {}, &caller);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
        // The frame geometry counts the title bar and borders, which must stay on the screen too.
        // It is read after the window is exposed, when the frame is in place.
        const QRect shown = viewer->frameGeometry();
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                          << shown.height();
        EXPECT_TRUE(shown.intersects(caller.frameGeometry()));
        // QRect::center rounds to whole pixels, so the centres of an even and an odd width can
        // differ by one. That is why the check below allows 1.
        const QPoint offCentre = shown.center() - caller.frameGeometry().center();
        // Centred on the caller unless the screen's edge held it back.
        if (shown.left() > area.left() && shown.right() < area.right()) EXPECT_LE(std::abs(offCentre.x()), 1);
        // Makes the next round open a new window instead of getting this one back at its old
        // place.
        CHelpViewer::CloseAll();
    }
}

TEST_F(HelpViewerTest, AContextOpensItsPageAndCanBeReadBesideAModalCaller) {
    CPVGreenroomKitApp app;
    QDialog caller;
    caller.setWindowTitle("Query");
    CWnd callerWindow;
    callerWindow.Attach(&caller, false);
    CHelpViewer* viewer = nullptr;
    // The zero timer fires once exec() runs its event loop, so the help is asked for while the
    // dialog is already modal.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(app.HtmlHelp(&callerWindow, QString::fromStdString(kHelpFile), HH_HELP_CONTEXT, 100));
        viewer = CHelpViewer::Current();
        if (viewer) {
            // A click on the Index tab reaches the window while the caller is modal.
            QTabBar* tabs = viewer->findChild<QTabWidget*>()->tabBar();
            const QPoint at = tabs->mapTo(viewer, tabs->tabRect(1).center());
            // The click goes in at window level, where Qt drops input to windows that a modal
            // dialog blocks. The Index page checked after exec() proves that it got through.
            QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        }
        // Stands outside the if, because exec() would not return without it when no viewer opened.
        caller.reject();
    });
    caller.exec();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->Browser()->source().path().endsWith("/query.html")) << viewer->Browser()->source().path().toStdString();
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("The Query dialog"));
    EXPECT_EQ(viewer->CurrentPage(), HelpPage::Index);
    callerWindow.Detach();

    // Another command, or a context the file does not name, changes no page.
    EXPECT_FALSE(app.HtmlHelp(nullptr, QString::fromStdString(kHelpFile), 1, 100));
    EXPECT_EQ(CHelpViewer::DisplayContext(QString::fromStdString(kHelpFile), 999), viewer);
    EXPECT_TRUE(viewer->Browser()->source().path().endsWith("/query.html"));
}

TEST_F(HelpViewerTest, AMissingHelpFileOpensNothing) {
    const std::string missing = std::filesystem::temp_directory_path() / "no-such-help.chm";
    EXPECT_EQ(CHelpViewer::Display(QString::fromStdString(missing), HelpPage::Contents), nullptr);
    EXPECT_EQ(CHelpViewer::Current(), nullptr);
}

}  // namespace
