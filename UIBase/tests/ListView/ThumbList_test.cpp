// The thumbnail list as its owners meet it: what thumbnail mode paints and
// where, the empty list's text, view mode changes, sorting on a header
// click, tips per cell, and the items the idle loader is told are visible.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "DialogBuilder.h"
#include "FixtureResources.h"
#include "ListTestHost.h"
#include "ListViewWidget.h"
#include "QtTestApp.h"
#include "SysColors.h"
#include "ThumbListCtrl.h"

namespace {

// Turns a system colour index into a QColor that can be compared with a pixel of a grabbed image,
// so the expectations follow the colours in force.
QColor Sys(int index) {
    return ColorOf(GetSysColor(index));
}

class ThumbListTest : public ::testing::Test {
protected:
    // The application and the resource handle are in place before the list is created. The
    // background set here is the one for the modes other than thumbnails, which paint on
    // COLOR_BTNFACE instead.
    void SetUp() override {
        TestApp();
        FixtureResources();
        ASSERT_TRUE(list.Create(LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 560, 420), &host, kListId));
        list.SetBackgroundColour(restore);
        list.SetThumbnailSize(128, 128);
        pictures.Create(128, 128, ILC_COLOR32, 1, 0);
        host.GetWidget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
    }

    // The rectangles the list gives are in viewport coordinates, so they can be used directly to
    // find pixels in this image.
    QImage Grab() { return list.GetListWidget()->viewport()->grab().toImage(); }

    void AddItems(int n) {
        // With I_IMAGECALLBACK an item has no picture number of its own; the number is asked for
        // when it is needed.
        for (int i = 0; i < n; ++i) list.InsertItem(i, QString("item %1").arg(i), I_IMAGECALLBACK);
    }

    const COLORREF restore = RGB(200, 220, 240);
    QApplication& app = TestApp();  // before the windows
    ListTestHost host;
    ThumbListCtrl list;
    CImageList pictures;
};

struct Drawn {
    // Sorted and free of duplicates, so its two ends are the lowest and the highest item painted,
    // however often an item was asked for.
    std::set<int> items;
    std::vector<int> pictureOf;  // the picture each item gets
};

int PictureFor(int item, void* data) {
    auto* drawn = static_cast<Drawn*>(data);
    drawn->items.insert(item);
    // Items past the end of `pictureOf` get the picture with their own number, so an empty table
    // pairs item n with picture n. A -1 in the table means no picture.
    return item < static_cast<int>(drawn->pictureOf.size()) ? drawn->pictureOf[static_cast<size_t>(item)] : item;
}

TEST_F(ThumbListTest, ThumbnailModePaintsFramesPictureCaptionAndTheFirstSelection) {
    pictures.Add(Solid(128, 128, QColor(200, 30, 30)));
    pictures.Add(Solid(128, 128, QColor(30, 160, 40)));
    list.InsertItem(0, "first");
    list.InsertItem(1, "no picture");
    list.InsertItem(2, "a caption of 25 character");   // 25 characters
    list.InsertItem(3, "a caption of 25 ch...");       // what it shows
    // Items 2 and 3 share picture 1, and item 1 has none.
    Drawn drawn{{}, {0, -1, 1, 1}};
    list.SetImageIndexCallback(PictureFor, &drawn);
    list.SetViewMode(1, &pictures);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    const QImage shot = Grab();

    CRect icon, label;
    ASSERT_TRUE(list.GetItemRect(0, &icon, LVIR_ICON));
    ASSERT_TRUE(list.GetItemRect(0, &label, LVIR_LABEL));
    // The picture is centred in the icon area. With an area 140 wide starting at 10, (140 - 128) /
    // 2 = 6 gives x = 16.
    const int x = icon.left + (icon.right - 128 - icon.left) / 2;
    const int y = icon.top + (icon.bottom - 128 - icon.top) / 2;
    auto at = [&](int px, int py) { return shot.pixelColor(px, py); };
    // The raised frame: light left and top, dark right and bottom.
    EXPECT_EQ(at(icon.left, icon.top + 20), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(icon.left + 20, icon.top), Sys(COLOR_BTNHIGHLIGHT));
    // CRect's right and bottom are exclusive, so the last pixel is at right - 1; the dark line
    // lies one further in.
    EXPECT_EQ(at(icon.right - 2, icon.top + 20), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(icon.left + 20, icon.bottom - 2), Sys(COLOR_3DDKSHADOW));
    // The sunken frame of the picture, and the picture at (x, y).
    EXPECT_EQ(at(x - 1, y + 20), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(at(x + 20, y - 1), Sys(COLOR_BTNSHADOW));
    // The picture covers x to x + 127, so x + 128 is the first column past it, where the light
    // side of the frame runs.
    EXPECT_EQ(at(x + 128, y + 20), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(x + 20, y + 128), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(x, y), QColor(200, 30, 30));
    EXPECT_EQ(at(x + 127, y + 127), QColor(200, 30, 30));
    // The caption's sunken frame.
    EXPECT_EQ(at(label.left + 20, label.top - 1), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(at(label.left + 20, label.bottom - 1), Sys(COLOR_BTNHIGHLIGHT));
    // The first selected item is filled with the highlight; the second is not.
    EXPECT_EQ(at(icon.left + 3, icon.top + 3), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(at(label.left + 2, label.top + 2), Sys(COLOR_HIGHLIGHT));
    CRect icon2, label2;
    list.GetItemRect(2, &icon2, LVIR_ICON);
    list.GetItemRect(2, &label2, LVIR_LABEL);
    // Item 2 is selected as well, yet keeps the colours of an unselected one: the button face
    // around the picture and the tip colour behind the caption.
    EXPECT_EQ(at(icon2.left + 3, icon2.top + 3), Sys(COLOR_BTNFACE));
    EXPECT_EQ(at(label2.left + 2, label2.top + 2), Sys(COLOR_INFOBK));
    EXPECT_EQ(at(icon2.left + (icon2.Width() - 128) / 2 + 5, icon2.top + (icon2.Height() - 128) / 2 + 5),
              QColor(30, 160, 40));
    // Picture -1: frame and caption, an empty picture frame.
    CRect icon1;
    list.GetItemRect(1, &icon1, LVIR_ICON);
    const int x1 = icon1.left + (icon1.Width() - 128) / 2, y1 = icon1.top + (icon1.Height() - 128) / 2;
    EXPECT_EQ(at(x1 - 1, y1 + 20), Sys(COLOR_BTNSHADOW));
    for (QPoint p : {QPoint(x1, y1), QPoint(x1 + 64, y1 + 64), QPoint(x1 + 127, y1 + 127)})
        EXPECT_EQ(at(p.x(), p.y()), Sys(COLOR_BTNFACE));
    // The 25-character caption shows its first 16 characters and "...":
    // its caption area matches that of the item whose text is just that.
    CRect label3;
    list.GetItemRect(3, &label3, LVIR_LABEL);
    // Item 3 is not selected, so item 2 is deselected before their captions are compared.
    list.SetItemState(2, 0, LVIS_SELECTED);
    const QImage again = Grab();
    // The width comes from the icon area for both captions, because their label rectangles may
    // differ in width with their texts, and images of different sizes are never equal.
    const QRect l2(label2.left, label2.top, icon2.Width(), label2.Height());
    const QRect l3(label3.left, label3.top, icon2.Width(), label3.Height());
    // Equal areas mean that the long caption is drawn just like item 3's text: "a caption of 25
    // ch" and three dots.
    EXPECT_EQ(again.copy(l2), again.copy(l3));
    // Guards the comparison above: if all caption areas came out alike, blank for instance,
    // equality would say nothing.
    EXPECT_NE(again.copy(l2), again.copy(QRect(label.left, label.top, icon.Width(), label.Height())));
}

TEST_F(ThumbListTest, ACaptionWiderThanItsCellLosesItsEndNotItsStart) {
    // The smaller thumbnails make the cells narrow, so that a name of 16 characters is too wide
    // while its length alone would not shorten it.
    list.SetThumbnailSize(64, 64);
    const QString name = QString::fromUtf8("Christoph M\xc3\xbcller");  // within the 19 characters kept
    list.InsertItem(0, name);
    Drawn drawn{{}, {-1, -1}};
    list.SetImageIndexCallback(PictureFor, &drawn);
    list.SetViewMode(1, &pictures);
    CRect icon, label;
    ASSERT_TRUE(list.GetItemRect(0, &icon, LVIR_ICON));
    ASSERT_TRUE(list.GetItemRect(0, &label, LVIR_LABEL));
    const QString shown =
        QFontMetrics(list.GetListWidget()->font()).elidedText(name, Qt::ElideRight, icon.Width());
    // elidedText returns a text that fits unchanged, so this stops the test if the font makes the
    // name narrow enough, in which case nothing would be cut.
    ASSERT_TRUE(shown.startsWith("Chr") && shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Its caption area matches that of an item whose text is just that.
    list.InsertItem(1, shown);
    // Setting mode 1 while it is already on changes nothing, so the list goes through mode 5 and
    // back. The rectangles are read again afterwards.
    list.SetViewMode(5, nullptr);
    list.SetViewMode(1, &pictures);
    CRect icon1, label1;
    list.GetItemRect(0, &icon, LVIR_ICON);
    list.GetItemRect(0, &label, LVIR_LABEL);
    list.GetItemRect(1, &icon1, LVIR_ICON);
    list.GetItemRect(1, &label1, LVIR_LABEL);
    const QImage shot = Grab();
    EXPECT_EQ(shot.copy(QRect(icon.left, label.top, icon.Width(), label.Height())),
              shot.copy(QRect(icon1.left, label1.top, icon1.Width(), label1.Height())));
}

TEST_F(ThumbListTest, AnEmptyListShowsItsTextBelowTheHeaderOrTheTop) {
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    struct Case {
        int mode;
        // Mode 5 has a header and the list's own background; mode 1 has neither, so its text is
        // measured from the top of the view.
        QColor background;
    } cases[] = {{5, ColorOf(restore)}, {1, Sys(COLOR_BTNFACE)}};
    for (const Case& c : cases) {
        list.SetViewMode(c.mode, &pictures);
        const QImage shot = Grab();
        QHeaderView* header = list.GetHeaderCtrl();
        // The text is expected 10 pixels below the header's lower edge, or below the top of the
        // view in mode 1.
        const int top = (c.mode == 5 ? header->geometry().bottom() + 1 : 0) + 10;
        // The text's ink: whatever is not the background.
        int firstRow = -1, minX = shot.width(), maxX = -1;
        // Starts below the header in mode 5, as the header's own pixels would be taken for ink.
        for (int y = c.mode == 5 ? header->height() : 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != c.background) {
                    // Rows are scanned downwards, so the first hit is the top of the text and is
                    // not overwritten.
                    if (firstRow < 0) firstRow = y;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(firstRow, 0) << c.mode;
        const int line = list.GetListWidget()->fontMetrics().height();
        EXPECT_GE(firstRow, top) << c.mode;
        // The ink begins somewhere within the first line's height, since letters do not reach the
        // top of their line.
        EXPECT_LT(firstRow, top + line) << c.mode;
        EXPECT_NEAR((minX + maxX) / 2.0, shot.width() / 2.0, 6.0) << c.mode;
        EXPECT_LT(maxX - minX, shot.width() / 2) << c.mode;  // one short line, nothing else
    }
}

TEST_F(ThumbListTest, ModeOneTakesANewImageListOnlyAfterAnotherMode) {
    CImageList red, blue, icons;
    red.Create(128, 128, ILC_COLOR32, 1, 0);
    red.Add(Solid(128, 128, Qt::red));
    blue.Create(128, 128, ILC_COLOR32, 1, 0);
    blue.Add(Solid(128, 128, Qt::blue));
    list.InsertItem(0, "one", I_IMAGECALLBACK);
    // Reads the middle of item 0's icon area, which lies inside the picture for both the large and
    // the small image size.
    auto centre = [&] {
        CRect icon;
        list.GetItemRect(0, &icon, LVIR_ICON);
        return Grab().pixelColor((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    };
    list.SetViewMode(1, &red);
    EXPECT_EQ(centre(), QColor(Qt::red));
    list.SetViewMode(1, &blue);  // set twice: nothing changes
    EXPECT_EQ(centre(), QColor(Qt::red));
    list.SetViewMode(5, nullptr);
    list.SetViewMode(1, &blue);
    EXPECT_EQ(centre(), QColor(Qt::blue));
    // Mode 2 shows the owner's icon (image 0) whatever the item.
    icons.Create(32, 32, ILC_COLOR32, 1, 0);
    icons.Add(Solid(32, 32, QColor(250, 200, 0)));
    list.SetViewMode(2, &icons);
    EXPECT_EQ(list.GetViewMode(), 2);
    EXPECT_EQ(centre(), QColor(250, 200, 0));
    // Mode 1 paints on another background; leaving it must bring back the colour the owner set in
    // SetUp.
    EXPECT_EQ(list.GetBkColor(), restore);
}

struct SortLog {
    std::vector<std::string> calls;
    // A negative value leaves the clicked column alone; any other replaces it in OnClick.
    int newColumn = -1;
    std::vector<std::pair<ThumbListCtrl*, int>> infos;
};
// Compare is handed two item data and the sort info, none of which leads to the log, so it finds
// the log here. It must be set before a header is clicked.
SortLog* g_log = nullptr;

// The info is passed by pointer and read again for the sort, so a column written here decides what
// the rows are sorted by.
void OnClick(NMHDR*, LRESULT* result, void* data, ThumbSortInfo* info) {
    auto* log = static_cast<SortLog*>(data);
    log->calls.push_back("click " + std::to_string(info->column));
    if (log->newColumn >= 0) info->column = log->newColumn;
    *result = 0;
}

// Item data are indexes into the rows' texts, kept in the log's owner.
const char* const kRows[][3] = {{"b", "3", "z"}, {"c", "1", "x"}, {"a", "2", "y"}};
// The first two arguments are item data, not row positions, and are used directly as indexes into
// kRows. Each row must therefore have its data set to 0, 1 or 2 before sorting.
int Compare(LPARAM a, LPARAM b, LPARAM sort) {
    auto* info = reinterpret_cast<ThumbSortInfo*>(sort);
    g_log->calls.push_back("compare");
    g_log->infos.push_back({info->list, info->column});
    return std::strcmp(kRows[a][info->column], kRows[b][info->column]);
}

TEST_F(ThumbListTest, AHeaderClickRunsTheClickCallbackThenSortsByItsColumn) {
    SortLog log;
    g_log = &log;
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, QString("C%1").arg(c), LVCFMT_LEFT, 100);
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, kRows[i][0]);
        list.SetItemText(i, 1, kRows[i][1]);
        list.SetItemText(i, 2, kRows[i][2]);
        // The data stay with their row when sorting moves it, so Compare finds the right texts in
        // later sorts too.
        list.SetItemData(i, i);
    }
    int marker = 0;
    list.SetColumnClickCallback(OnClick, &log);
    list.SetCompareCallback(Compare, &marker);
    list.SetViewMode(5, nullptr);
    QHeaderView* header = list.GetHeaderCtrl();
    auto clickColumn = [&](int c) {
        // The section's position is asked of the header, and 20 pixels in is well inside a column
        // 100 wide, away from the edges where a press would start resizing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 20, header->height() / 2));
    };
    auto order = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s += list.GetItemText(i, 0).toStdString();
        return s;
    };
    clickColumn(1);
    ASSERT_GE(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], "click 1");
    EXPECT_EQ(log.calls[1], "compare");
    for (auto& [who, column] : log.infos) {
        EXPECT_EQ(who, &list);
        EXPECT_EQ(column, 1);
    }
    EXPECT_EQ(order(), "cab");  // by column 1: 1, 2, 3
    // The callback may change the column.
    log = SortLog{};
    log.newColumn = 2;
    clickColumn(0);
    // The click is logged with the column that was clicked, before the callback replaces it.
    // Sorting by column 0 itself would have given "abc", so "cab" shows that the replacement was
    // used.
    EXPECT_EQ(log.calls[0], "click 0");
    EXPECT_EQ(order(), "cab");  // by column 2: x, y, z
    log.newColumn = 0;
    clickColumn(2);
    // The other way round: column 2 was clicked and would have left "cab", while column 0 gives
    // "abc".
    EXPECT_EQ(order(), "abc");
    // The reflected handler took the clicks: the parent saw none.
    for (const auto& note : host.notes) EXPECT_NE(note.code, LVN_COLUMNCLICK);
    // The log is a local of this test, so the global must not keep pointing to it.
    g_log = nullptr;
}

struct TipLog {
    std::vector<int> items;
};
void TipFor(QString* text, int item, void* data) {
    // One entry per request, so the length of the log tells how often the list asked for a text.
    static_cast<TipLog*>(data)->items.push_back(item);
    *text = QString("Row %1\nsecond line of the tip").arg(item);
}

TEST_F(ThumbListTest, TipsAreAskedAgainWhenTheCellChanges) {
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, QString("C%1").arg(c), LVCFMT_LEFT, 120);
    AddItems(2);
    for (int i = 0; i < 2; ++i) list.SetItemText(i, 1, "x"), list.SetItemText(i, 2, "y");
    TipLog log;
    list.SetTooltipCallback(TipFor, &log);
    list.SetViewMode(5, nullptr);
    QWidget* viewport = list.GetListWidget()->viewport();
    CRect cell1, cell2;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, &cell1));
    ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, &cell2));
    // Sends the tooltip event straight to the viewport, so the test does not have to wait for Qt's
    // hover delay.
    auto hover = [&](const CRect& r) {
        const QPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QHelpEvent help(QEvent::ToolTip, p, viewport->mapToGlobal(p));
        QApplication::sendEvent(viewport, &help);
    };
    auto move = [&](const CRect& r) {
        const QPointF p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // A move with no button held, as when the mouse just passes over the cells.
        QMouseEvent event(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    hover(cell1);
    hover(cell1);  // the same tool: not asked again
    EXPECT_EQ(log.items, (std::vector<int>{1}));
    move(cell2);   // the shown tip follows the mouse into the next cell
    // Item 1 is asked for a second time although the row is the same: a tip belongs to a cell, not
    // to a row.
    EXPECT_EQ(log.items, (std::vector<int>{1, 1}));
    hover(cell2);
    EXPECT_EQ(log.items, (std::vector<int>{1, 1}));
    LVHITTESTINFO hit;
    hit.pt = QPoint(cell2.left + 5, cell2.top + 5);
    TOOLINFO info;
    // Item 1 and column 2 give 1024 + 2 + 1 = 1027. The final 1 keeps the first cell from getting
    // 0, and -1 stands for no cell at all.
    EXPECT_EQ(list.OnToolHitTest(hit.pt, &info), static_cast<INT_PTR>((1 << 10) + 2 + 1));
    QLabel* tip = list.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "Row 1\nsecond line of the tip");
    EXPECT_LE(tip->width(), 300);
    // Two lines of text must fit, so the line break in the text is honoured.
    EXPECT_GE(tip->height(), 2 * tip->fontMetrics().height());
    // Nowhere: no tool, no tip.
    const QPoint empty(5, viewport->height() - 5);
    QHelpEvent none(QEvent::ToolTip, empty, viewport->mapToGlobal(empty));
    TOOLINFO nothing;
    EXPECT_EQ(list.OnToolHitTest(empty, &nothing), -1);
    QApplication::sendEvent(viewport, &none);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(ThumbListTest, TheVisibleRangeCoversTheItemsPaintedAfterScrolling) {
    for (int i = 0; i < 200; ++i) pictures.Add(Solid(128, 128, QColor(i, 100, 100)));
    AddItems(200);
    // `pictureOf` stays empty, so each item shows the picture with its own number.
    Drawn drawn;
    list.SetImageIndexCallback(PictureFor, &drawn);
    list.SetViewMode(1, &pictures);
    for (int scroll : {0, 250, 1000, 5000}) {
        // The scroll bar limits a value beyond its maximum, so the largest value here goes to the
        // end if the list is shorter than that.
        list.GetListWidget()->verticalScrollBar()->setValue(scroll);
        // Cleared after scrolling, so that the set holds just what the grab below paints, not
        // items asked for on the way.
        drawn.items.clear();
        Grab();
        ASSERT_FALSE(drawn.items.empty()) << scroll;
        const int first = list.GetFirstVisibleItem();
        const int count = list.GetVisibleItemCount();
        // One before the item at the top-left corner (none before item 0),
        // over as many items as were painted.
        const int top = *drawn.items.begin();
        // With item 8 the first one painted the range starts at 7; with item 0 it stays at 0
        // instead of going to -1.
        EXPECT_EQ(first, std::max(top - 1, 0)) << scroll;
        EXPECT_EQ(count, static_cast<int>(drawn.items.size())) << scroll;
        // The highest item equals the lowest plus the count less one, which holds only if the set
        // has no gaps.
        EXPECT_EQ(*drawn.items.rbegin(), top + count - 1) << scroll;  // painted in one run
    }
}

TEST_F(ThumbListTest, AListOfADialogTemplateIsTakenOverWithItsStyle) {
    DialogTemplate dialog;
    DialogItemTemplate item;
    item.id = kListId;
    item.kind = DialogControlKind::Custom;
    item.className = "SysListView32";
    item.style = 0x50000000 | LVS_REPORT | LVS_EDITLABELS;
    item.cx = 200;
    item.cy = 100;
    dialog.items.push_back(item);
    ListTestHost page;
    // Each control built is registered with the page under its id, which is how SubclassDlgItem
    // finds it.
    BuildDialogControls(dialog, page.GetWidget(), &page, [&](UINT id, QWidget* w) { page.AddControl(id, w); });
    ThumbListCtrl taken;
    ASSERT_TRUE(taken.SubclassDlgItem(kListId, &page));
    // The style comes from the template item, not from a Create call; other bits are masked out of
    // the comparison.
    EXPECT_EQ(taken.GetStyle() & (LVS_TYPEMASK | LVS_EDITLABELS), LVS_REPORT | LVS_EDITLABELS);
    EXPECT_EQ(taken.GetViewMode(), 5);
    EXPECT_FALSE(ThumbListCtrl().SubclassDlgItem(kListId, &page));  // taken already
    // No control was registered under this id, so there is nothing to take over.
    EXPECT_FALSE(ThumbListCtrl().SubclassDlgItem(9999, &page));
    // A click selects and focuses; each change reaches the parent's map by the list's id.
    taken.InsertColumn(0, "Name", LVCFMT_LEFT, 150);
    taken.InsertItem(0, "only");
    CRect r;
    taken.GetItemRect(0, &r, LVIR_LABEL);
    QTest::mouseClick(taken.GetListWidget()->viewport(), Qt::LeftButton, {}, QPoint(r.left + 4, r.top + 4));
    EXPECT_EQ(taken.GetItemState(0, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    // Keeps the loop below from passing on an empty list.
    ASSERT_FALSE(page.notes.empty());
    for (const auto& note : page.notes) {
        EXPECT_EQ(note.code, LVN_ITEMCHANGED);
        EXPECT_EQ(note.item, 0);
    }
}

}  // namespace
