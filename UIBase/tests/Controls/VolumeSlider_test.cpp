// The volume slider: one WM_VOLUME_SLIDER per scroll notification with the
// position, never the focus, and its channel drawn as a rising wedge.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "QtTestApp.h"
#include "VolumeSlider.h"
#include "WindowStyles.h"

namespace {

// Builds a slider in a toolbar whose owner logs the volume messages that reach it. Keys and mouse
// moves change the slider, a message is posted for each change, and the owner's handler appends
// the parameters once the event loop runs. Tests therefore call processEvents before they read the
// log. The last test leaves messages aside and compares pixels of the painted slider with its
// palette.
class Owner : public CWnd {
public:
    Owner() { Attach(new QWidget, true); }
    std::vector<std::pair<WPARAM, LPARAM>> volumes;
    LRESULT OnVolume(WPARAM w, LPARAM l) {
        volumes.push_back({w, l});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Owner, CWnd)
    ON_MESSAGE(WM_VOLUME_SLIDER, OnVolume)
END_MESSAGE_MAP()

class VolumeSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.GetWidget()->resize(300, 60);
        ASSERT_TRUE(toolbar.Create(&owner));
        ASSERT_TRUE(toolbar.m_wndSlider.Create(WS_CHILD | WS_VISIBLE | TBS_NOTICKS | TBS_BOTH, QRect(0, 0, 200, 28),
                                               &toolbar, 100, toolbar.GetWidget()));
        slider = toolbar.m_wndSlider.GetSliderCtrl();
        owner.GetWidget()->show();
    }
    // Members are initialised in this order, so the application exists before the owner's
    // constructor makes a QWidget.
    QApplication& app = TestApp();
    Owner owner;
    CSliderToolBar toolbar;
    // Points into the toolbar's slider and is null until SetUp has created it.
    QSlider* slider = nullptr;
};

TEST_F(VolumeSliderTest, KeysPostOneMessageEachWithTheNewPosition) {
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    // One step to the right from 49 makes the 50 expected below.
    toolbar.m_wndSlider.SetPos(49);
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.volumes.empty());  // setting the position is no notification

    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_TRUE(owner.volumes.empty());  // posted, not sent
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.volumes.size(), 1u);
    EXPECT_EQ(owner.volumes[0], (std::pair<WPARAM, LPARAM>{50, 0}));

    QTest::keyClick(slider, Qt::Key_End);
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.volumes.size(), 2u);
    EXPECT_EQ(owner.volumes[1].first, 100u);
}

TEST_F(VolumeSliderTest, ADragPostsOnePerNotificationAndNeverTakesTheFocus) {
    // Counts the slider's own notifications as the yardstick: the log must hold exactly as many
    // messages, however many the drag causes.
    QSignalSpy notifications(slider, &QAbstractSlider::actionTriggered);
    // Filled in by hand because a QSlider's own option is not open to outside callers. The slider
    // position stays at its default 0, so the handle is looked for at the left end.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    const QPoint handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    for (int dx : {20, 40, 60, 80}) QTest::mouseMove(slider, handle + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + QPoint(80, 0));
    QCoreApplication::processEvents();

    ASSERT_GE(notifications.count(), 4);
    EXPECT_EQ(owner.volumes.size(), static_cast<size_t>(notifications.count()));
    EXPECT_EQ(owner.volumes.back().first, static_cast<WPARAM>(slider->value()));
    // The drag covers 80 of 200 pixels, roughly 40 of 100 positions; asking for more than 20
    // leaves room for the style's handle size and margins.
    EXPECT_GT(slider->value(), 20);
    // The pointer moves only to the right, so the logged positions may repeat but must not fall.
    for (size_t i = 1; i < owner.volumes.size(); ++i) EXPECT_GE(owner.volumes[i].first, owner.volumes[i - 1].first);
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus);
}

TEST_F(VolumeSliderTest, TheChannelIsAWedgeRisingToTheRight) {
    // Position 0 keeps the handle at the left end, away from the columns sampled below.
    toolbar.m_wndSlider.SetPos(0);
    const QRect channel = toolbar.m_wndSlider.GetChannelRect();
    ASSERT_GT(channel.height(), 2);
    const QImage image = slider->grab().toImage();
    const QRgb shadow = slider->palette().color(QPalette::Dark).rgb();
    const QRgb highlight = slider->palette().color(QPalette::Light).rgb();
    // The shadow line's row in a column: lower near the left, higher to the right.
    auto shadowRow = [&](int x) {
        // Scans downwards and returns the first match, so a smaller row is higher on screen; -1
        // means the column has no shadow pixel.
        for (int y = channel.top(); y <= channel.bottom(); ++y)
            if (image.pixel(x, y) == shadow) return y;
        return -1;
    };
    // For a channel starting at 10 and 160 wide, the sampled columns are 90 and 150.
    const int middle = channel.left() + channel.width() / 2;
    const int right = channel.left() + channel.width() * 7 / 8;
    // Both rows must be found first: a -1 on the right would pass the comparison below without any
    // line being there.
    ASSERT_GE(shadowRow(middle), 0);
    ASSERT_GE(shadowRow(right), 0);
    EXPECT_LT(shadowRow(right), shadowRow(middle));
    EXPECT_EQ(image.pixel(right, channel.bottom()), highlight);
    EXPECT_EQ(image.pixel(channel.right(), channel.top() + channel.height() / 2), highlight);
}

}  // namespace
