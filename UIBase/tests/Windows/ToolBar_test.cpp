// Toolbars from a toolbar resource and its strip: images cut per button with
// magenta transparent, hot images, tips by command id, separators that hold
// a control, and clicks gated by the frame's update handlers.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include "CmdUI.h"
#include "ControlBar.h"
#include "FixtureResources.h"
#include "FrameWnd.h"
#include "QtTestApp.h"

namespace {

// Loads a toolbar under a frame window and inspects, through the QAction behind each button, what
// the bar built from its resources. The frame counts runs of one command and has a flag that its
// update handler reports, so a test can follow a click from action to handler. The fixture gives
// each of its tests a new frame and bar, so changes to either don't carry over; the strip test
// needs neither.
class ToolFrame : public CFrameWnd {
public:
    bool openEnabled = true;
    int opens = 0;
    void OnOpen() { ++opens; }
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(openEnabled); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ToolFrame, CFrameWnd)
    ON_COMMAND(kCmdOpen, OnOpen)
    ON_UPDATE_COMMAND_UI(kCmdOpen, OnUpdateOpen)
END_MESSAGE_MAP()

class ToolBarTest : public ::testing::Test {
protected:
    // The bar needs the frame as its parent, and the frame needs the application and its resources
    // first. A failed ASSERT here keeps the test body from running on a half-made bar.
    void SetUp() override {
        TestApp();
        FixtureResources();
        ASSERT_TRUE(frame.LoadFrame(kFixtureFrame));
        ASSERT_TRUE(bar.Create(&frame));
        ASSERT_TRUE(bar.LoadToolBar(kFixtureToolBar));
    }
    // Comparing the result with qRgb also checks opacity, since qRgb sets alpha to 255.
    QImage ButtonImage(int index, QIcon::Mode mode) {
        return bar.GetButtonAction(index)->icon().pixmap(QSize(16, 16), mode).toImage().convertToFormat(
            QImage::Format_ARGB32);
    }
    // Declared before the bar, so the bar is destroyed while its parent still exists.
    ToolFrame frame;
    CToolBar bar;
};

TEST_F(ToolBarTest, ButtonsTakeTheirImagesInOrderWithMagentaTransparent) {
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetItemID(1), 0u);
    EXPECT_TRUE(bar.GetButtonAction(1)->isSeparator());
    // The separator takes an index but no image: Save is button 3 yet uses the third image, strip
    // index 2.
    EXPECT_EQ(bar.CommandToIndex(kCmdSave), 3);
    // New, Open and Save take the strip's first, second and third images.
    EXPECT_EQ(ButtonImage(0, QIcon::Normal).pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(ButtonImage(2, QIcon::Normal).pixel(8, 8), qRgb(0, 255, 0));
    EXPECT_EQ(ButtonImage(3, QIcon::Normal).pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(ButtonImage(0, QIcon::Normal).pixel(0, 0)), 0);

    ASSERT_TRUE(bar.SetHotImages(kFixtureHotStrip));
    EXPECT_EQ(ButtonImage(2, QIcon::Active).pixel(8, 8), qRgb(255, 255, 0));
    EXPECT_EQ(qAlpha(ButtonImage(2, QIcon::Active).pixel(1, 1)), 0);
    // Hot images fill only the Active mode, so the normal image stays green.
    EXPECT_EQ(ButtonImage(2, QIcon::Normal).pixel(8, 8), qRgb(0, 255, 0));
    EXPECT_FALSE(bar.SetHotImages(12345));
}

TEST_F(ToolBarTest, TipsComeFromTheCommandStrings) {
    EXPECT_EQ(bar.GetButtonAction(0)->toolTip(), "New");
    EXPECT_EQ(bar.GetButtonAction(0)->statusTip(), "Make a new file");
    EXPECT_EQ(bar.GetButtonAction(3)->toolTip(), "Save the file");  // no line feed: the whole text
}

TEST_F(ToolBarTest, AButtonBecomesASeparatorThatHoldsAControl) {
    // For a separator the last argument is a width. The button is replaced in place: id 100 takes
    // over index 3 and the count stays 4.
    bar.SetButtonInfo(3, 100, TBBS_SEPARATOR, 60);
    EXPECT_EQ(bar.GetItemID(3), 100u);
    QWidget* host = bar.GetButtonHost(3);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->width(), 60);
    EXPECT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(100), 3);
}

TEST_F(ToolBarTest, ClicksRunOnlyEnabledCommands) {
    bar.GetButtonAction(2)->trigger();
    EXPECT_EQ(frame.opens, 1);
    frame.openEnabled = false;
    // The flag changed with no explicit refresh of the bar, yet this click must not raise the
    // count.
    bar.GetButtonAction(2)->trigger();
    EXPECT_EQ(frame.opens, 1);
}

TEST(ToolBarStrip, CutsWholeButtonsOnly) {
    QImage strip(50, 15, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255));
    // Column 17 is 16 + 1, so this pixel lands in the second image at column 1.
    strip.setPixel(17, 3, qRgb(1, 2, 3));
    const std::vector<QImage> images = CToolBar::CutStrip(strip, 16, 15);
    ASSERT_EQ(images.size(), 3u);  // the 2 pixels left over make no button
    EXPECT_EQ(images[1].pixel(1, 3), qRgb(1, 2, 3));
    EXPECT_EQ(qAlpha(images[1].pixel(0, 0)), 0);
    EXPECT_TRUE(CToolBar::CutStrip(QImage(), 16, 15).empty());
}

}  // namespace
