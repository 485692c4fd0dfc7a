// The main frame's splitter with a row that hides, and its top toolbar.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include "FrameWnd.h"
#include "HideRowSplitter.h"
#include "MainToolBar.h"
#include "ScreenPlacement.h"
#include "QtTestApp.h"
#include "View.h"
#include "WindowStyles.h"

// The two view classes add nothing to CView. Being distinct types is enough: the casts in SetUp
// then prove that each pane was made from the runtime class asked for at its place.
class UpperView : public CView {
    DECLARE_DYNCREATE(UpperView)
};
IMPLEMENT_DYNCREATE(UpperView, CView)

class LowerView : public CView {
    DECLARE_DYNCREATE(LowerView)
};
IMPLEMENT_DYNCREATE(LowerView, CView)

namespace {

class SplitterTest : public ::testing::Test {
protected:
    // Builds a visible 2 x 1 splitter under a loaded frame. The fatal ASSERT forms stop the set-up
    // at the first failure, since the later steps use the panes made by the earlier ones.
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(frame_.LoadFrame(0));
        ASSERT_TRUE(splitter_.CreateStatic(&frame_, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST));
        ASSERT_TRUE(splitter_.CreateView(0, 0, RUNTIME_CLASS(UpperView), QSize(500, 300)));
        ASSERT_TRUE(splitter_.CreateView(1, 0, RUNTIME_CLASS(LowerView), QSize(100, 100)));
        upper_ = splitter_.GetPane(0, 0);
        lower_ = splitter_.GetPane(1, 0);
        ASSERT_TRUE(dynamic_cast<UpperView*>(upper_));
        ASSERT_TRUE(dynamic_cast<LowerView*>(lower_));
        // The tests compare real widget heights, which are settled only once the window has been
        // shown and laid out. Hence the fixed size and the wait for exposure.
        frame_.GetMainWindow()->resize(800, 600);
        frame_.GetMainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.GetMainWindow()));
    }
    int Height(CWnd* pane) { return pane->GetWidget()->height(); }

    // The frame is declared before the splitter, so the splitter, which is its child, is destroyed
    // first.
    CFrameWnd frame_;
    CHideRowSplitter splitter_;
    CWnd* upper_ = nullptr;
    CWnd* lower_ = nullptr;
};

TEST_F(SplitterTest, AHiddenRowLeavesItsPlaceAndComesBackAtItsHeight) {
    // Row 0 asks for 380 of a window 600 high, and the last row gets the rest. The check that it
    // exceeds 50 makes sure that the height compared at the end belongs to a properly laid out row
    // and not to one squeezed to nothing.
    splitter_.SetRowInfo(0, 380, 0);
    splitter_.RecalcLayout();
    const int lowerHeight = Height(lower_);
    ASSERT_GT(lowerHeight, 50);
    // The active pane is put in the row about to be hidden, so the test can see the activity pass
    // to the pane that stays.
    splitter_.SetActivePane(1, 0);

    splitter_.HideRow(1);
    EXPECT_EQ(splitter_.GetRowCount(), 1);
    EXPECT_EQ(splitter_.GetHiddenRow(), 1);
    EXPECT_FALSE(lower_->GetWidget()->isVisible());
    EXPECT_EQ(splitter_.GetPane(1, 0), nullptr);
    // The hidden pane is parked at row 2, one past the grid: its id goes from 0xE910 to 0xE920.
    // That is why a lookup of (1, 0) finds no pane while the view itself lives on.
    EXPECT_EQ(splitter_.GetPaneId(lower_), AFX_IDW_PANE_FIRST + 2 * 16);
    EXPECT_EQ(splitter_.GetActivePane(), upper_);
    EXPECT_EQ(Height(upper_), splitter_.GetSplitter()->height());

    splitter_.ShowRow();
    EXPECT_EQ(splitter_.GetRowCount(), 2);
    EXPECT_EQ(splitter_.GetHiddenRow(), -1);
    EXPECT_EQ(splitter_.GetPane(1, 0), lower_);
    EXPECT_EQ(splitter_.GetPaneId(lower_), AFX_IDW_PANE_FIRST + 16);
    EXPECT_TRUE(lower_->GetWidget()->isVisible());
    EXPECT_EQ(Height(lower_), lowerHeight);
}

TEST_F(SplitterTest, HidingTheFirstRowMovesTheOthersUp) {
    // Hiding row 0 renumbers both panes: the upper one goes from 0xE900 to 0xE920 and the lower
    // one from 0xE910 to 0xE900.
    splitter_.HideRow(0);
    EXPECT_EQ(splitter_.GetPane(0, 0), lower_);
    EXPECT_EQ(splitter_.GetPaneId(upper_), AFX_IDW_PANE_FIRST + 2 * 16);
    EXPECT_EQ(splitter_.GetActivePane(), lower_);
    splitter_.HideRow(0);  // one row stays
    EXPECT_EQ(splitter_.GetRowCount(), 1);

    // The row must return to the top and not to the end, which pushes the lower pane back to row
    // 1.
    splitter_.ShowRow();
    EXPECT_EQ(splitter_.GetPane(0, 0), upper_);
    EXPECT_EQ(splitter_.GetPane(1, 0), lower_);
    splitter_.ShowRow();  // nothing hidden
    EXPECT_EQ(splitter_.GetRowCount(), 2);
}

TEST_F(SplitterTest, PanesAreMadeOnceAndOnlyInsideTheGrid) {
    // The first place is taken since SetUp. The next two lie outside two rows and one column, and
    // must be refused although an id could be computed for them.
    EXPECT_FALSE(splitter_.CreateView(0, 0, RUNTIME_CLASS(UpperView), QSize(10, 10)));
    EXPECT_FALSE(splitter_.CreateView(2, 0, RUNTIME_CLASS(UpperView), QSize(10, 10)));
    EXPECT_FALSE(splitter_.CreateView(0, 1, RUNTIME_CLASS(UpperView), QSize(10, 10)));
    EXPECT_EQ(splitter_.GetPane(-1, 0), nullptr);
}

TEST(MainToolBarTest, FloatingLosesTheSystemMenuOnceAndDockingResetsIt) {
    TestApp();
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(0));
    CMainToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_FLOAT_MULTI));
    QToolBar* toolBar = bar.GetToolBar();
    EXPECT_TRUE(toolBar->isMovable());
    frame.GetMainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.GetMainWindow()));

    // Makes the bar float without a mouse drag: as a Qt::Tool it becomes a window of its own.
    // Changing the flags hides a widget, so it has to be shown again.
    toolBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    toolBar->show();
    ASSERT_TRUE(bar.IsFloating());
    bar.OnWindowPosChanged();
    EXPECT_TRUE(bar.IsSysMenuRemoved());
    EXPECT_FALSE(toolBar->windowFlags() & Qt::WindowSystemMenuHint);

    // Docking clears the removed mark, so that a later float, which may bring the system menu
    // back, is handled afresh.
    frame.GetMainWindow()->addToolBar(Qt::TopToolBarArea, toolBar);
    bar.OnWindowPosChanged();
    EXPECT_FALSE(bar.IsSysMenuRemoved());

    // Without the gripper and float styles the bar must stay where it is put.
    CMainToolBar fixed;
    ASSERT_TRUE(fixed.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE));
    EXPECT_FALSE(fixed.GetToolBar()->isMovable());
    EXPECT_FALSE(fixed.GetToolBar()->isFloatable());
}

}  // namespace

namespace {

// A saved place is kept while the whole frame, its decorations included,
// lies on the screens' available areas; else the frame comes inside the
// screen it meets most, or the nearest, as large as fits there.
TEST(ScreenPlacement, TheWholeFrameComesOnTheScreen) {
    const ScreenArea left{QRect(0, 0, 1400, 1000), QRect(0, 30, 1400, 970)};  // a panel at the top
    const ScreenArea right{QRect(1400, 0, 1024, 768), QRect(1400, 0, 1024, 768)};
    // The margins are left, top, right and bottom. A client of 800 x 600 thus needs 808 x 628 on
    // the screen, and its last place on the left screen is x = 1400 - 808 = 592 and y = 1000 - 628
    // = 372.
    const QMargins frame(4, 24, 4, 4), none;
    // Sizes too big for the screen shrink to the available area less the decorations: 1400 - 8 =
    // 1392 by 970 - 28 = 942. With two screens, a frame at 1300 covers 100 pixels of the left
    // screen's width and 708 of the right one's, so it goes to the right, at y = 768 - 628 = 140.
    // With no screens the saved place is returned as it is.
    const struct {
        QRect saved;
        QMargins decorations;
        std::vector<ScreenArea> screens;
        QRect placed;
    } cases[] = {
        {QRect(100, 100, 800, 600), frame, {left}, QRect(100, 100, 800, 600)},
        {QRect(592, 372, 800, 600), frame, {left}, QRect(592, 372, 800, 600)},  // to the last pixel
        {QRect(1300, 900, 800, 600), frame, {left}, QRect(592, 372, 800, 600)},
        {QRect(2600, 1900, 800, 600), frame, {left}, QRect(592, 372, 800, 600)},
        {QRect(2600, 1900, 800, 600), none, {left}, QRect(600, 400, 800, 600)},
        {QRect(-900, 200, 800, 600), frame, {left}, QRect(0, 200, 800, 600)},
        {QRect(300, -700, 800, 600), frame, {left}, QRect(300, 30, 800, 600)},
        {QRect(300, 10, 800, 600), frame, {left}, QRect(300, 30, 800, 600)},  // under the panel
        {QRect(100, 100, 4000, 3000), frame, {left}, QRect(0, 30, 1392, 942)},
        {QRect(32767, 32767, 100000, 100000), frame, {left}, QRect(0, 30, 1392, 942)},
        // Across two screens, on both: where it was; off them, onto the one
        // it meets most.
        {QRect(1000, 100, 800, 600), frame, {left, right}, QRect(1000, 100, 800, 600)},
        {QRect(1300, 500, 800, 600), frame, {left, right}, QRect(1400, 140, 800, 600)},
        {QRect(2600, 100, 800, 600), frame, {left, right}, QRect(1616, 100, 800, 600)},
        {QRect(2600, 1900, 800, 600), frame, {}, QRect(2600, 1900, 800, 600)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceOnScreens(c.saved, c.decorations, c.screens), c.placed)
            << c.saved.x() << "," << c.saved.y() << " " << c.saved.width() << "x" << c.saved.height();
    }
}

}  // namespace
