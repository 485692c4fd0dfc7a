// Hover combos light under the mouse and share one hover flag; a lockable
// combo hides behind its overlay text while locked.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include "Dialog.h"
#include "FixtureResources.h"
#include "HoverComboBox.h"
#include "QtTestApp.h"
#include "WindowStyles.h"

namespace {

class HoverCombos : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        host.Attach(new QWidget, true);
        host.GetWidget()->resize(400, 100);
        ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, QRect(10, 10, 150, 24), &host, 1000));
        ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, QRect(170, 10, 150, 24), &host, 1001));
        a.GetComboBox()->addItem("(All)");
        host.GetWidget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
    }

    // What the outer frame's left edge shows: the shadow colour when the
    // combo is drawn raised, the button face when it is flat.
    static QRgb LeftEdge(CHoverComboBox& combo) {
        QComboBox* box = combo.GetComboBox();
        return box->grab().toImage().pixel(0, box->height() / 2) | 0xFF000000;
    }
    static QRgb Shadow(CHoverComboBox& combo) { return combo.GetComboBox()->palette().color(QPalette::Dark).rgb(); }
    static QRgb Face(CHoverComboBox& combo) { return combo.GetComboBox()->palette().color(QPalette::Button).rgb(); }

    // Moves the cursor onto the combo and lets the combo see the move, with
    // no event loop in between (no timer can run).
    static void MoveOnto(CHoverComboBox& combo) {
        QComboBox* box = combo.GetComboBox();
        const QPoint centre = box->rect().center();
        QCursor::setPos(box->mapToGlobal(centre));
        QMouseEvent move(QEvent::MouseMove, centre, box->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(box, &move);
    }

    CWnd host;
    CHoverComboBox a, b;
};

TEST_F(HoverCombos, TheSecondComboLightsOnlyOnceTheFirstHasSeenTheCursorLeave) {
    EXPECT_EQ(LeftEdge(a), Face(a));
    QTest::mouseMove(a.GetComboBox(), a.GetComboBox()->rect().center());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return a.GetBorderKind() == int(CHoverComboBox::Raised); }, 30000))
        << "awaited the raised border under the cursor; seen kind " << a.GetBorderKind();
    EXPECT_TRUE(CHoverComboBox::IsHoverLit());
    EXPECT_EQ(LeftEdge(a), Shadow(a));

    MoveOnto(b);
    b.OnTimer(kHoverTimerId);
    EXPECT_EQ(b.GetBorderKind(), int(CHoverComboBox::Flat));  // a still holds the flag
    EXPECT_EQ(LeftEdge(b), Face(b));
    a.OnTimer(kHoverTimerId);  // a sees the cursor outside
    EXPECT_EQ(a.GetBorderKind(), int(CHoverComboBox::Flat));
    EXPECT_FALSE(CHoverComboBox::IsHoverLit());
    EXPECT_EQ(LeftEdge(a), Face(a));
    b.OnTimer(kHoverTimerId);
    EXPECT_EQ(b.GetBorderKind(), int(CHoverComboBox::Raised));
    EXPECT_EQ(LeftEdge(b), Shadow(b));

    // Pressed, the lit combo is drawn pushed and lets the flag go; the
    // release draws it flat again.
    b.OnLButtonDown();
    b.OnTimer(kHoverTimerId);
    EXPECT_EQ(b.GetBorderKind(), int(CHoverComboBox::Pushed));
    EXPECT_FALSE(CHoverComboBox::IsHoverLit());
    b.OnLButtonUp();
    EXPECT_EQ(b.GetBorderKind(), int(CHoverComboBox::Flat));
    EXPECT_EQ(LeftEdge(b), Face(b));
}

TEST_F(HoverCombos, TheRaisedButtonFramesTheArrowTheStyleDraws) {
    QComboBox* box = a.GetComboBox();
    QTest::mouseMove(box, box->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.GetBorderKind() == int(CHoverComboBox::Raised); }, 30000))
        << "awaited the raised border under the mouse; seen kind " << a.GetBorderKind();
    const QImage lit = box->grab().toImage();

    QStyleOptionComboBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    ASSERT_GT(arrow.width(), 0);
    // Inside the outer frames the first highlight pixel of the middle row is
    // the raised button's left edge: two frames inside where the arrow starts.
    const QRgb highlight = box->palette().color(QPalette::Light).rgb();
    int edge = -1;
    for (int x = 2; x < lit.width() - 2 && edge < 0; ++x)
        if ((lit.pixel(x, lit.height() / 2) | 0xFF000000) == highlight) edge = x;
    EXPECT_EQ(edge, arrow.left() + 2);
}

TEST(LockableCombo, ALockedComboShowsItsTextOverADisabledBox) {
    TestApp();
    CWnd host;
    host.Attach(new QWidget, true);
    host.GetWidget()->resize(300, 60);
    CLockableComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, QRect(5, 5, 200, 24), &host, 1177));
    combo.GetComboBox()->addItem("Heads");
    host.GetWidget()->show();
    ASSERT_EQ(combo.CreateOverlay("Heads"), 1);
    QLabel* overlay = combo.GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), combo.GetComboBox()->rect());

    combo.SetLocked(TRUE);
    EXPECT_FALSE(combo.GetComboBox()->isEnabled());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->text(), "Heads");
    // The overlay covers the box (its drop-down arrow is not to be seen) and
    // its text is drawn in the usual text colour, not greyed with the box.
    const QImage locked = combo.GetComboBox()->grab().toImage();
    const QPalette& palette = overlay->palette();
    EXPECT_EQ(locked.pixel(locked.width() - 8, locked.height() / 2) | 0xFF000000,
              palette.color(QPalette::Active, QPalette::Window).rgb());
    int darkest = 255;
    for (int x = 0; x < locked.width() / 2; ++x)
        darkest = std::min(darkest, qGray(locked.pixel(x, locked.height() / 2)));
    EXPECT_LT(darkest, 0x60);

    combo.SetLocked(FALSE);
    EXPECT_TRUE(combo.GetComboBox()->isEnabled());
    EXPECT_FALSE(overlay->isVisible());

    CLockableComboBox unmade;
    EXPECT_EQ(unmade.CreateOverlay("x"), 0);
}

TEST(LockableCombo, BindsToADialogsComboAndNothingElse) {
    TestApp();
    FixtureResources();
    CDialog dialog(kFixtureDialog);
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    CLockableComboBox notACombo;
    EXPECT_FALSE(notACombo.SubclassDlgItem(1001, &dialog));  // an edit
    EXPECT_FALSE(notACombo.SubclassDlgItem(4242, &dialog));  // no such control
    CLockableComboBox combo;
    ASSERT_TRUE(combo.SubclassDlgItem(1005, &dialog));
    EXPECT_EQ(combo.GetComboBox(), dialog.GetDlgItemWidget(1005));
    ASSERT_EQ(combo.CreateOverlay("Heads"), 1);
    combo.SetLocked(TRUE);
    EXPECT_FALSE(dialog.GetDlgItemWidget(1005)->isEnabled());
    EXPECT_EQ(combo.GetOverlay()->text(), "Heads");
}

}  // namespace
