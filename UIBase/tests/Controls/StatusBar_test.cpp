// A status bar inside a dialog, moved by its owner as the dialog's size
// changes: however narrow, its panes stay side by side in their order.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "Dialog.h"
#include "FixtureResources.h"
#include "HostedBars.h"
#include "QtTestApp.h"

namespace {

TEST(HostedStatusBar, PanesNeverOverlapWhenTheWindowIsNarrow) {
    TestApp();
    FixtureResources();
    CDialog dialog(kFixtureDialog);
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    CHostedStatusBar status;
    ASSERT_TRUE(status.Create(&dialog));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(status.SetIndicators(panes, 4));
    // As the gallery pages fill theirs: counts and sizes in panes of fixed
    // width, a date, and a path that may be cut down to 50 pixels.
    status.GetPane(0)->setFixedWidth(120);
    status.SetPaneText(0, "12 items, 3456 KB");
    status.GetPane(1)->setFixedWidth(90);
    status.SetPaneText(1, "1234 KB");
    status.SetPaneText(2, "01/02/2024 PM 03:04");
    status.GetPane(3)->setMinimumWidth(50);
    status.SetPaneText(3, "/a/rather/long/folder/of/the/gallery/Speaker.hap");
    QWidget* window = dialog.GetWidget();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QStatusBar* bar = status.GetStatusBarCtrl();
    for (int width : {900, 400, 150}) {
        SCOPED_TRACE(width);
        window->setFixedWidth(width);
        bar->setGeometry(0, window->height() - bar->sizeHint().height(), width, bar->sizeHint().height());
        // Laid out: the first pane starts at the bar's left edge.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return status.GetPane(0)->geometry().left() <= 4 && status.GetPane(3)->isVisible(); }, 30000))
            << "awaited the panes laid out from the left edge, the last shown; seen the first at "
            << status.GetPane(0)->geometry().left();
        for (int i = 0; i + 1 < status.GetCount(); ++i) {
            const QRect left = status.GetPane(i)->geometry(), right = status.GetPane(i + 1)->geometry();
            EXPECT_LT(left.right(), right.left()) << "pane " << i << " " << left.x() << "+" << left.width()
                                                  << ", pane " << i + 1 << " at " << right.x();
        }
        EXPECT_EQ(status.GetPane(0)->width(), 120);
        EXPECT_EQ(status.GetPane(1)->width(), 90);
    }
}

}  // namespace
