// A tab control selects the tab under a left press and tells its parent,
// keeps its pages as children, keeps its tab row in sight when narrow and
// hears its size changes.
#include <gtest/gtest.h>

#include <QTest>

#include "QtTestApp.h"
#include "TabCtrl.h"
#include "WindowStyles.h"

namespace {

// Puts a three-item tab control inside a host window and watches it through two recording
// subclasses. A press on a tab travels from the inner widget through the control to the host's
// message map, which appends the notification code to a log; a resize ends in the control's OnSize
// override, which keeps the last size. The fixture attaches the host's widget before creating the
// control as its child, and shows the host before a test measures or clicks.
class TabHost : public CWnd {
public:
    void OnSelChange(NMHDR* header, LRESULT*) { changes.push_back(header->code); }
    std::vector<UINT> changes;
    DECLARE_MESSAGE_MAP()
};
// The id 1000 has to match the one SetUp gives to Create, or the entry never matches and the log
// stays empty.
BEGIN_MESSAGE_MAP(TabHost, CWnd)
    ON_NOTIFY(TCN_SELCHANGE, 1000, OnSelChange)
END_MESSAGE_MAP()

class SizedTabs : public CTabCtrl {
public:
    void OnSize(UINT, int cx, int cy) override { sized = QSize(cx, cy); }
    QSize sized;
};

class Tabs : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        host.Attach(new QWidget, true);
        host.GetWidget()->resize(400, 300);
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, QRect(0, 0, 400, 300), &host, 1000));
        for (const char* text : {"One", "Two", "Three"}) tabs.InsertItem(tabs.GetItemCount(), text);
        host.GetWidget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
    }
    // Takes the centre of the item's rectangle, so the item must exist. A failed assertion here
    // leaves only this helper, not the calling test.
    void Click(int item) {
        QRect rect;
        ASSERT_TRUE(tabs.GetItemRect(item, &rect));
        QTest::mouseClick(tabs.GetControl(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Declared before the tabs so that it is destroyed after them.
    TabHost host;
    SizedTabs tabs;
};

TEST_F(Tabs, APressSelectsTheTabUnderItAndTellsTheParentOnlyOfAChange) {
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    Click(2);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(tabs.GetCurFocus(), 2);
    EXPECT_EQ(host.changes, std::vector<UINT>{TCN_SELCHANGE});
    Click(2);
    EXPECT_EQ(host.changes.size(), 1u);

    // The return value is the previous selection, 2 from the clicks. Index 7 is past the three
    // items, so it gives -1 and the selection stays at 1.
    EXPECT_EQ(tabs.SetCurSel(1), 2);
    EXPECT_EQ(tabs.SetCurSel(7), -1);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(host.changes.size(), 1u) << "a selection by code tells nobody";
}

TEST_F(Tabs, ItemsSitAtTheTopAndPagesBecomeChildren) {
    QRect first, second;
    ASSERT_TRUE(tabs.GetItemRect(0, &first));
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    EXPECT_EQ(first.top(), 0);
    EXPECT_LT(first.right(), second.left());
    EXPECT_FALSE(tabs.GetItemRect(3, &first));
    EXPECT_EQ(tabs.HitTest(second.center()), 1);
    // A height of 250 is inside the 300 pixel control but below the tab row, so no item is hit.
    EXPECT_EQ(tabs.HitTest(QPoint(first.left(), 250)), -1);

    CWnd page;
    page.Attach(new QWidget, true);
    ASSERT_TRUE(tabs.AdoptPage(&page));
    EXPECT_EQ(page.GetWidget()->parentWidget(), tabs.GetWidget());
    EXPECT_FALSE(page.GetWidget()->isWindow());
    EXPECT_EQ(page.GetParent(), &tabs);

    // Removing index 2 leaves items 0 and 1, so the same index is out of range the second time.
    EXPECT_TRUE(tabs.DeleteItem(2));
    EXPECT_FALSE(tabs.DeleteItem(2));
    EXPECT_EQ(tabs.GetItemCount(), 2);
}

TEST_F(Tabs, ANarrowControlKeepsItsTabRowInSight) {
    tabs.MoveWindow(0, 0, 120, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs.sized == QSize(120, 300); }, 30000)) << "awaited the new size";
    QRect first, last;
    ASSERT_TRUE(tabs.GetItemRect(0, &first));
    ASSERT_TRUE(tabs.GetItemRect(2, &last));
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    EXPECT_LT(first.right(), 120);
    // Only the last tab's left edge has to be inside the 120 pixels; its right edge is not
    // checked.
    EXPECT_LT(last.left(), 120);
    EXPECT_EQ(tabs.HitTest(first.center()), 0);
}

TEST_F(Tabs, SizeChangesReachOnSize) {
    tabs.MoveWindow(0, 0, 300, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.sized == QSize(300, 200); }, 30000))
        << "awaited OnSize with 300 x 200; seen " << tabs.sized.width() << " x "
        << tabs.sized.height();
    EXPECT_EQ(tabs.GetClientRect(), QRect(0, 0, 300, 200));
}

}  // namespace
