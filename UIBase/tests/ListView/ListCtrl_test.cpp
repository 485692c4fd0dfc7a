// The list-view control on its own: geometry and hit tests with sub-items,
// scrolling an item into view, its notifications and custom-draw stages as
// the parent gets them, its own label editing, and image lists.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "DC.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "ListTestHost.h"
#include "ListViewWidget.h"
#include "QtTestApp.h"

namespace {

// Records the codes of everything the list tells it, and the draw stages.
class RecordingHost : public ListTestHost {
public:
    // Filled by OnCode, so it holds the focus, double-click and begin-edit codes in the order they
    // came. The end of an edit goes to `notes` and the draw stages go to `stages`.
    std::vector<UINT> codes;
    std::vector<DWORD> stages;
    // The answer to the first stage of a paint. These two flags ask for a stage per item and for a
    // last one after all items; a test clears them to see the stages stop.
    LRESULT customAnswer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    // Handed back when a label edit ends: TRUE lets the list keep the new text, FALSE makes it
    // drop the text.
    LRESULT endEditAnswer = TRUE;

    void OnCode(NMHDR* h, LRESULT* r) {
        codes.push_back(h->code);
        *r = 0;
    }
    void OnDraw(NMHDR* h, LRESULT* r) {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
        // The item stages are answered with CDRF_NOTIFYPOSTPAINT, which is what brings a
        // CDDS_ITEMPOSTPAINT after each CDDS_ITEMPREPAINT.
        stages.push_back(cd->nmcd.dwDrawStage);
        *r = cd->nmcd.dwDrawStage == CDDS_PREPAINT ? customAnswer : CDRF_NOTIFYPOSTPAINT;
    }
    void OnEnd(NMHDR* h, LRESULT* r) {
        OnEndLabelEdit(h, r);
        *r = endEditAnswer;
    }
    DECLARE_MESSAGE_MAP()
};

// Entries here are found before those of ListTestHost, so OnEnd stands in for the base's handler;
// codes not listed, such as LVN_ITEMCHANGED, still reach the base map.
BEGIN_MESSAGE_MAP(RecordingHost, ListTestHost)
    ON_NOTIFY(NM_DBLCLK, kListId, OnCode)
    ON_NOTIFY(NM_SETFOCUS, kListId, OnCode)
    ON_NOTIFY(NM_KILLFOCUS, kListId, OnCode)
    ON_NOTIFY(LVN_BEGINLABELEDIT, kListId, OnCode)
    ON_NOTIFY(LVN_ENDLABELEDIT, kListId, OnEnd)
    ON_NOTIFY(NM_CUSTOMDRAW, kListId, OnDraw)
END_MESSAGE_MAP()

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(list.Create(LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 200), &host, kListId));
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Folder", LVCFMT_LEFT, 120);
        list.InsertColumn(2, "Size", LVCFMT_RIGHT, 60);
        // Forty rows are more than the 200 pixels of height can show, which the scrolling tests
        // depend on.
        for (int i = 0; i < 40; ++i) {
            list.InsertItem(i, QString("item %1").arg(i));
            list.SetItemText(i, 1, "folder");
        }
        host.GetWidget()->show();
        host.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.GetWidget()));
    }

    QApplication& qt = TestApp();
    RecordingHost host;
    CListCtrl list;
};

TEST_F(ListCtrlTest, RowsLieUnderTheHeaderAndHitTestsNameTheirCells) {
    CRect row0, row1;
    ASSERT_TRUE(list.GetItemRect(0, &row0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &row1, LVIR_BOUNDS));
    EXPECT_EQ(row0.top, list.GetHeaderCtrl()->height());
    EXPECT_EQ(row1.top, row0.bottom);
    // A row is as wide as its columns, 100 + 120 + 60, and ends short of the list's own 300.
    EXPECT_EQ(row0.Width(), 280);
    // The columns cover x from 0 to 99, 100 to 219 and 220 to 279, so each x lies well inside one
    // of them.
    struct Case {
        int x;
        int column;
    } cases[] = {{10, 0}, {150, 1}, {250, 2}};
    for (const Case& c : cases) {
        LVHITTESTINFO hit;
        hit.pt = QPoint(c.x, row1.top + 2);
        EXPECT_EQ(list.SubItemHitTest(&hit), 1);
        EXPECT_EQ(hit.iSubItem, c.column) << c.x;
    }
    LVHITTESTINFO below;
    below.pt = QPoint(10, 5);  // on the header
    EXPECT_EQ(list.SubItemHitTest(&below), -1);
}

TEST_F(ListCtrlTest, EnsureVisibleScrollsOnlyWhenNeeded) {
    CRect last;
    list.GetItemRect(39, &last, LVIR_BOUNDS);
    const QRect client = list.GetClientRect();
    // Makes sure that the last row starts out of sight; otherwise the call below would have
    // nothing to scroll.
    ASSERT_GT(last.top, client.bottom());
    ASSERT_TRUE(list.EnsureVisible(39, FALSE));
    list.GetItemRect(39, &last, LVIR_BOUNDS);
    EXPECT_LE(last.bottom, client.bottom() + 1);
    EXPECT_GT(last.top, list.GetHeaderCtrl()->height());
    // An item cut by the header is enough when partly visible is.
    QScrollBar* bar = list.GetListWidget()->verticalScrollBar();
    CRect row;
    list.GetItemRect(20, &row, LVIR_BOUNDS);
    // Moves row 20 until its upper half is under the header. If its top is at 60, the header is 20
    // high and rows are 16, the bar moves by 60 - 20 + 8 = 48 and the top lands at 12, 8 above the
    // header's lower edge.
    bar->setValue(bar->value() + row.top - list.GetHeaderCtrl()->height() + row.Height() / 2);
    const int at = bar->value();
    EXPECT_TRUE(list.EnsureVisible(20, TRUE));
    // With TRUE a half-hidden row counts as visible and the bar stays put. With FALSE the list
    // scrolls back to bring the hidden half out, so the value drops.
    EXPECT_EQ(bar->value(), at);
    EXPECT_TRUE(list.EnsureVisible(20, FALSE));
    EXPECT_LT(bar->value(), at);
    // The last valid index is 39.
    EXPECT_FALSE(list.EnsureVisible(40, TRUE));
}

// Items inserted while redrawing is off are laid out once it is on again,
// where they would have been without the pause.
TEST_F(ListCtrlTest, ItemsAddedWhileRedrawIsOffAreLaidOutAfter) {
    // In icon view the items wrap into a grid, so each position depends on the items before it and
    // on the width of the view.
    ASSERT_TRUE(list.ModifyStyle(LVS_TYPEMASK, LVS_ICON));
    QScrollBar* bar = list.GetListWidget()->verticalScrollBar();
    const auto placed = [&] {
        std::vector<QRect> rects;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            CRect r;
            list.GetItemRect(i, &r, LVIR_BOUNDS);
            rects.push_back(r.ToQRect());
        }
        // The scroll bar's maximum goes along with the rectangles, so a wrong total height is
        // noticed even if each item sits where it should.
        return std::make_pair(rects, bar->maximum());
    };
    // Taken from the list as SetUp filled it with redraw on. The same forty texts are inserted
    // again below, so the two results must be equal.
    const auto unheld = placed();
    ASSERT_GT(unheld.second, 0);
    list.DeleteAllItems();
    list.SetRedraw(FALSE);
    for (int i = 0; i < 40; ++i) list.InsertItem(i, QString("item %1").arg(i));
    EXPECT_FALSE(list.GetListWidget()->updatesEnabled());
    list.SetRedraw(TRUE);
    EXPECT_TRUE(list.GetListWidget()->updatesEnabled());
    EXPECT_EQ(placed(), unheld);
}

TEST_F(ListCtrlTest, TheParentGetsNotificationsAndDrawStages) {
    // Showing the window may have painted the list already; those stages are dropped.
    host.stages.clear();
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.GetListWidget()->grab();  // a paint runs the draw stages
    // Four is the least for a paint with one item: before all, before the item, after the item,
    // after all.
    ASSERT_GE(host.stages.size(), 4u);
    EXPECT_EQ(host.stages.front(), CDDS_PREPAINT);
    EXPECT_EQ(host.stages[1], CDDS_ITEMPREPAINT);
    EXPECT_EQ(host.stages[2], CDDS_ITEMPOSTPAINT);
    EXPECT_EQ(host.stages.back(), CDDS_POSTPAINT);
    // Without the item stage asked for, no item notifications.
    host.customAnswer = CDRF_DODEFAULT;
    host.stages.clear();
    list.GetListWidget()->viewport()->grab();
    // The default answer asks for nothing further, so the closing CDDS_POSTPAINT is missing as
    // well as the item stages.
    EXPECT_EQ(host.stages, (std::vector<DWORD>{CDDS_PREPAINT}));

    // Focus comes and goes; a double click comes after the click that selected.
    auto* other = new QLineEdit(host.GetWidget());
    other->move(0, 300);
    other->show();
    // The focus is moved away first, so that the click on the list makes it gain the focus and
    // report that.
    other->setFocus();
    host.codes.clear();
    CRect r;
    list.GetItemRect(2, &r, LVIR_LABEL);
    const QPoint at(r.left + 4, r.top + 3);
    QTest::mouseClick(list.GetListWidget()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.GetListWidget()->viewport(), Qt::LeftButton, {}, at);
    other->setFocus();
    // Compared as a whole list: the double click is reported once, and nothing is sent for the
    // single click before it, as this host does not map that code.
    EXPECT_EQ(host.codes, (std::vector<UINT>{NM_SETFOCUS, NM_DBLCLK, NM_KILLFOCUS}));
    // Both flags must be on the same item. Item 1 was selected by code earlier, but it is the
    // clicked item 2 that has the focus.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 2);
}

TEST_F(ListCtrlTest, ItsOwnLabelEditKeepsTheTextWhenTheParentAgrees) {
    QWidget* editor = list.EditLabel(3);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list.GetItemText(3, 0), "renamed");
    host.endEditAnswer = FALSE;
    editor = list.EditLabel(4);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "refused");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list.GetItemText(4, 0), "item 4");
    // Both edits asked for permission first, including the one whose text was refused afterwards.
    EXPECT_EQ(std::count(host.codes.begin(), host.codes.end(), LVN_BEGINLABELEDIT), 2);
}

TEST(ImageList, KeepsItsColourDepthMaskAndOrder) {
    TestApp();
    CImageList deep, shallow;
    ASSERT_TRUE(deep.Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1));
    ASSERT_TRUE(shallow.Create(4, 4, ILC_COLOR16, 1, 0));
    EXPECT_FALSE(CImageList().Create(0, 4, ILC_COLOR32, 1, 0));
    QImage picture = Solid(8, 8, QColor(13, 13, 13));  // scaled to 4 x 4
    picture.setPixelColor(0, 0, QColor(255, 0, 255));
    // The initial size given to Create does not count as a picture: the first one added gets index
    // 0.
    EXPECT_EQ(deep.Add(picture, RGB(255, 0, 255)), 0);
    EXPECT_EQ(shallow.Add(Solid(4, 4, QColor(13, 13, 13))), 0);
    EXPECT_EQ(shallow.Add(Solid(4, 4, QColor(200, 0, 0))), 1);
    EXPECT_EQ(shallow.GetImageCount(), 2);
    EXPECT_EQ(deep.GetImage(0).pixelColor(3, 3), QColor(13, 13, 13));
    // 16-bit colour keeps 5, 6 and 5 bits. 13 becomes 1 in five bits, which widens to 8, and 3 in
    // six bits, which widens to 12.
    EXPECT_EQ(shallow.GetImage(0).pixelColor(1, 1), QColor(8, 12, 8));  // 5-6-5
    EXPECT_TRUE(shallow.Remove(0));
    // Removing picture 0 moves the red one down to its index. Its 200 becomes 25 in five bits and
    // widens to 25 * 8 + 6 = 206.
    EXPECT_EQ(shallow.GetImage(0).pixelColor(0, 0).red(), 206);
    EXPECT_FALSE(shallow.Remove(5));

    // Drawn: the masked pixel shows what lies under it.
    QImage canvas = Solid(6, 6, Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the canvas before
        // pixels are read from it.
        QPainter painter(&canvas);
        CDC dc(&painter);
        EXPECT_TRUE(deep.Draw(&dc, 0, QPoint(1, 1), ILD_NORMAL));
        EXPECT_FALSE(deep.Draw(&dc, 3, QPoint(1, 1), ILD_NORMAL));
    }
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::white));
    // Drawn at (1, 1), the 4 x 4 picture ends at (4, 4), so this is its last pixel.
    EXPECT_EQ(canvas.pixelColor(4, 4), QColor(13, 13, 13));
}

}  // namespace
