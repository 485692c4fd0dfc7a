// The File Content Window on the staged resource library: the tree of the
// default files, clicks on its icons, and the bar in a main window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileContentBar.h"
#include "FrameWnd.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "ShowPackage.h"
#include "WindowStyles.h"

namespace {

namespace fs = std::filesystem;

// Ends in a slash, so a test appends the bare file name, as in kDefault + "Male.pvx".
const std::string kDefault = std::string(PV_STAGE_DIR) + "/Default/";

// Puts a bar into a shown main window for each test. The members go in reverse order of
// declaration, so the bar is destroyed while the window that parents its dock still exists. frame_
// is a plain CWnd, not a CFrameWnd, so Create registers the bar with no frame here; the idle
// update has its own test at the end.
class FileContent : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(PvrtResources());
        window_ = std::make_unique<QMainWindow>();
        // Must come before bar_.Create, which takes its parent widget from frame_ and returns
        // FALSE when there is none. The window stays the property of window_.
        frame_.Attach(window_.get(), false);
        window_->resize(800, 600);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use the bar
        // and its tree without checking them again.
        ASSERT_TRUE(bar_.Create("File Content Window", &frame_, QSize(380, 200), TRUE, 0xE801,
                                WS_CHILD | WS_VISIBLE));
        // The size that SetScale works from: the scale test expects 0.8 of it, 304 by 160.
        bar_.SetDefaultSize(380, 200);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Lets go of the window before window_ deletes it, so frame_ is not left with a pointer to a
    // dead widget.
    void TearDown() override { frame_.Detach(); }

    QTreeWidget* Tree() { return bar_.GetDialog().m_fileInfoView.GetControl(); }
    // The column 0 texts of the direct children in tree order; rows further down need a call on
    // their own parent.
    static QStringList Texts(const QTreeWidgetItem* item) {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
        return texts;
    }
    // The image's number is read from the item's data, so a test compares numbers and not pixels.
    // An item without that data reads as 0.
    static int Image(const QTreeWidgetItem* item) { return item->data(0, kFileInfoImageRole).toInt(); }
    void ClickIcon(QTreeWidgetItem* item) {
        // Scrolling moves the item within the viewport, so it has to come before the rectangle is
        // taken.
        Tree()->scrollToItem(item);
        const QRect cell = Tree()->visualItemRect(item);
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget around it. 8 pixels from the cell's left edge lies on the icon; the text
        // is further right.
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    }

    std::unique_ptr<QMainWindow> window_;  // made once the application exists
    CWnd frame_;
    CFileContentBar bar_;
    ShowPackage package_;
};

TEST_F(FileContent, UntitledDefaultProjectShowsItsTypeAndEveryRow) {
    ASSERT_EQ(package_.ReadProject((kDefault + "Male.pvx").c_str(), READ_PROJECT_ALL), 1);
    // The fourth argument is TRUE here, and the root is expected to read Untitled.pvp although the
    // file read is Male.pvx.
    bar_.ShowFileInfo(&package_, FILETYPE_PVP, FALSE, TRUE);
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Project - Untitled.pvp");
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(Image(root), kImageGroupClosed);  // expanded at creation, it keeps the collapsed image
    const QStringList rows = Texts(root);
    // Rows 0 to 7 are information rows, 8 and 9 the two groups. The count is asserted fatally
    // because the lines below index up to 9.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_TRUE(rows[0].startsWith("Category - ["));
    EXPECT_TRUE(rows[6].startsWith("Head definition pack - ["));
    EXPECT_EQ(rows[8], "Head Definition");
    EXPECT_EQ(rows[9], "Head Animation");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Image(root->child(i)), kImageInfo) << i;
    EXPECT_EQ(Texts(root->child(8)).size(), 2);
    EXPECT_EQ(Texts(root->child(9)).size(), 8);

    // A null package empties the tree; other tests use this to clear it between two fills.
    bar_.ShowFileInfo(nullptr, FILETYPE_PVP, FALSE, FALSE);
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

TEST_F(FileContent, HeadAnimationPackHasSixRowsAndItsGroupOnly) {
    ASSERT_EQ(package_.ReadPack((kDefault + "Male.hax").c_str(), 0), 1);
    FileInfoBlock block{};
    package_.GetHeadAnimationFileInfo(&block);
    // An empty author is expected to show as "Untitled" in row 1.
    block.author[0] = '\0';
    // Byte 0xEE is the î of Windows-1252 and not valid UTF-8 by itself, so row 2 comes out right
    // only if the text is converted from that code page. The escape ends before the t, which is no
    // hex digit.
    std::strcpy(block.company, "Ma\xEEtre");  // Windows-1252, as other writers store it
    // The edits were made in the local block, so they must be set back before the tree is filled
    // from the package.
    package_.SetHeadAnimationFileInfo(&block);
    bar_.ShowFileInfo(&package_, FILETYPE_HAP, FALSE, FALSE);

    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Head Animation - Male.hax");
    const QStringList rows = Texts(root);
    // Six information rows, 0 to 5, and the one group at index 6.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[1], "Author - [Untitled]");
    EXPECT_EQ(rows[2], QString::fromUtf8("Company - [Maître]"));
    EXPECT_EQ(rows[3], QString("Title - [%1]").arg(block.title));
    EXPECT_EQ(rows[6], "Head Animation");
    QTreeWidgetItem* group = root->child(6);
    EXPECT_EQ(Image(group), kImageGroupClosed);
    const QStringList elements = Texts(group);
    ASSERT_EQ(elements.size(), 8);
    EXPECT_TRUE(elements[0].startsWith("Speech - ["));
    EXPECT_EQ(elements[7], "Captions");
    // The flags in the order of the group's rows after the first. "Speech" at row 0 has no flag in
    // this list, so flag 0 belongs to row 1 and flag 6 to "Captions" at row 7.
    const int32_t flags[] = {package_.GetAnimationFlag0(), package_.GetAnimationFlag1(),
                             package_.GetAnimationFlag2(), package_.GetAnimationFlag3(),
                             package_.GetAnimationFlag4(), package_.GetAnimationFlag5(),
                             package_.GetAnimationFlag6()};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Image(group->child(i + 1)), flags[i] ? kImageElement : kImageFlagOff) << i;

    // A type outside 0..2 adds nothing.
    bar_.ShowFileInfo(nullptr, FILETYPE_HAP, FALSE, FALSE);
    // The tree was emptied just before, so a count of 0 afterwards shows that the refused fill
    // left no root behind.
    EXPECT_FALSE(bar_.GetDialog().m_fileInfoView.Fill(&package_, static_cast<GalleryFileType>(3), FALSE, FALSE));
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

TEST_F(FileContent, AClickOnAGroupsIconTogglesItAndItsImage) {
    ASSERT_EQ(package_.ReadPack((kDefault + "Male.hdx").c_str(), 1), 1);
    bar_.ShowFileInfo(&package_, FILETYPE_HDP, FALSE, FALSE);
    // Child 6 follows the six information rows. Its text is asserted next, since clicks on another
    // row would say nothing about groups.
    QTreeWidgetItem* group = Tree()->topLevelItem(0)->child(6);
    ASSERT_EQ(group->text(0), "Head Definition");
    EXPECT_FALSE(group->isExpanded());

    ClickIcon(group);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(Image(group), kImageGroupOpen);
    EXPECT_TRUE(group->isSelected());
    // The folder and the picture in it are removed when the test ends; no expectation rests on the
    // picture.
    const QTemporaryDir shots;
    bar_.GetWidget()->grab().save(shots.filePath("file_content_window.png"));
    ClickIcon(group);
    EXPECT_FALSE(group->isExpanded());
    EXPECT_EQ(Image(group), kImageGroupClosed);

    // A click on the text only selects.
    const QRect cell = Tree()->visualItemRect(group);
    // 60 pixels from the cell's left edge is past the icon, which ClickIcon hits at 8.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 60, cell.center().y()));
    EXPECT_FALSE(group->isExpanded());
    // An information row has no children: a click on its icon changes nothing.
    QTreeWidgetItem* info = Tree()->topLevelItem(0)->child(0);
    ClickIcon(info);
    EXPECT_EQ(Image(info), kImageInfo);
}

// "*" expands the whole tree under the current item: the groups take the
// open image, every row without children keeps its own.
TEST_F(FileContent, ExpandingEverythingChangesOnlyTheGroupsImages) {
    ASSERT_EQ(package_.ReadProject((kDefault + "Male.pvx").c_str(), READ_PROJECT_ALL), 1);
    bar_.ShowFileInfo(&package_, FILETYPE_PVP, FALSE, FALSE);
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    // The rows of a project are one or two levels under the root.
    std::vector<std::pair<QTreeWidgetItem*, int>> leaves;
    int groups = 0;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        // Notes each childless row with the image it has before the key press. With the counts of
        // the first test that makes 8 information rows here, and 2 + 8 group rows from the inner
        // loop, 18 in all.
        if (child->childCount() == 0) leaves.emplace_back(child, Image(child));
        else ++groups;
        for (int j = 0; j < child->childCount(); ++j) leaves.emplace_back(child->child(j), Image(child->child(j)));
    }
    // Without this check a tree with no groups would pass, as the loop after the key press skips
    // every row that has no children.
    ASSERT_EQ(groups, 2);

    Tree()->setFocus();
    // The key expands what lies under the current item, so the root has to be current for both
    // groups to open.
    Tree()->setCurrentItem(root);
    QTest::keyClick(Tree(), Qt::Key_Asterisk);
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->childCount() == 0) continue;
        EXPECT_TRUE(root->child(i)->isExpanded()) << root->child(i)->text(0).toStdString();
        EXPECT_EQ(Image(root->child(i)), kImageGroupOpen) << root->child(i)->text(0).toStdString();
    }
    // Compares with the images noted before the key press, so a handler that gave childless rows
    // the open image as well would fail here.
    for (const auto& [row, image] : leaves) EXPECT_EQ(Image(row), image) << row->text(0).toStdString();
}

TEST_F(FileContent, TheRootShowsTheFileNameUnlessFullPathsAreAsked) {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char dir[] = "/tmp/file_content_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const fs::path deep = fs::path(dir) / "a/b/c/d";
    fs::create_directories(deep);
    // The copy gets a name of its own, which shows that the root's text follows the path read and
    // not the file's content.
    fs::copy_file(kDefault + "Male.pvx", deep / "Deep.pvp");
    ASSERT_EQ(package_.ReadProject((deep / "Deep.pvp").c_str(), READ_PROJECT_ALL), 1);

    bar_.ShowFileInfo(&package_, FILETYPE_PVP, FALSE, FALSE);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), "Project - Deep.pvp");
    // Empties the tree, so the item checked next comes from the second fill.
    bar_.ShowFileInfo(nullptr, FILETYPE_PVP, FALSE, FALSE);
    bar_.ShowFileInfo(&package_, FILETYPE_PVP, TRUE, FALSE);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0).toStdString(), "Project - " + (deep / "Deep.pvp").string());
    fs::remove_all(dir);
}

TEST_F(FileContent, TheBarFollowsItsScaleAndIgnoresTheMouseOnItsFrame) {
    QDockWidget* dock = bar_.GetDockWidget();
    ASSERT_TRUE(dock);
    EXPECT_EQ(window_->dockWidgetArea(dock), Qt::LeftDockWidgetArea);

    // The bar is as wide as its scale says and fills the height of its dock
    // row, 160 pixels at the least; the dialog and its tree cover it.
    bar_.SetScale(0.8);
    QWidget* client = bar_.GetClientWidget();
    const QWidget* inside = dock->widget();  // the dock's area under its title
    // The tree and the dock's area have different parents, so their edges are compared in screen
    // coordinates.
    auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // Layout settles through the event loop, so the sizes are polled for up to 30 seconds and not
    // read once. The width is exact, 380 * 0.8 = 304, because SetDockedSize fixes it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return client->width() == 304 && bar_.GetDialog().GetWidget()->geometry() == client->rect() &&
                   onScreen(Tree()).bottom() == onScreen(inside).bottom();
        },
        30000))
        << "awaited the scaled bar 304 wide, covered by its dialog, the tree down to the dock's bottom; seen "
        << client->width() << " x " << client->height() << " in a dock of " << dock->width() << " x "
        << dock->height() << ", the tree's bottom at " << onScreen(Tree()).bottom() << " and the dock's at "
        << onScreen(inside).bottom();
    // The height is only a minimum, 200 * 0.8 = 160, because the bar takes what its dock row
    // leaves.
    EXPECT_GE(client->height(), 160);
    // SetUp gives the window no central widget, so the second value applies: in a window 600 high
    // the dock must reach down to 592 at least.
    EXPECT_GE(dock->geometry().bottom(), window_->centralWidget() ? window_->centralWidget()->geometry().bottom()
                                                                   : window_->height() - 8);
    EXPECT_EQ(Tree()->geometry(), client->rect());
    // As drawn: the tree's field, not the window under it, just above the
    // dock's bottom.
    const QImage shot = window_->grab().toImage();
    // A point in the middle of the tree's width and 4 pixels above the dock's bottom, turned from
    // screen to window coordinates because the picture is of the window.
    const QPoint low = window_->mapFromGlobal(QPoint(onScreen(Tree()).center().x(), onScreen(inside).bottom() - 4));
    // The picture is in device pixels: with a ratio of 2, the window point (150, 590) is read at
    // (300, 1180).
    EXPECT_EQ(shot.pixelColor(low * shot.devicePixelRatio()), Tree()->viewport()->palette().color(QPalette::Base));
    // If both colours were equal, the check above would pass even with the bare window showing
    // there.
    EXPECT_NE(Tree()->viewport()->palette().color(QPalette::Base), window_->palette().color(QPalette::Window));

    // Dragging the gripper and double-clicking it neither moves nor floats it.
    const QRect before = dock->geometry();
    // 6 pixels below the dock's top edge lies in its title, above the client area.
    const QPoint title(dock->width() / 2, 6);
    QTest::mousePress(dock, Qt::LeftButton, {}, title);
    // Far beyond the distance at which Qt starts a drag, so a movable dock would follow it.
    QTest::mouseMove(dock, title + QPoint(200, 150));
    QTest::mouseRelease(dock, Qt::LeftButton, {}, title + QPoint(200, 150));
    // By default Qt floats a dock when its title is double-clicked, which this bar must not do.
    QTest::mouseDClick(dock, Qt::LeftButton, {}, title);
    QCoreApplication::processEvents();  // what the mouse may have set going
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(dock->geometry(), before);
    EXPECT_EQ(client->width(), 304);
}

// Counts the bar's command-UI updates.
class CountingContentBar : public CFileContentBar {
public:
    int updates = 0;
    // Counts the call and passes it on, so the bar under test still gets its normal update.
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override {
        ++updates;
        CFileContentBar::OnUpdateCmdUI(target, disableIfNoHandler);
    }
};

TEST(FileContentInAFrame, TheFramesIdleStepUpdatesTheBar) {
    TestApp();
    ASSERT_TRUE(PvrtResources());
    constexpr UINT kMainFrameResource = 101;
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(kMainFrameResource));
    {
        CountingContentBar bar;
        // The parent is a real CFrameWnd, so Create adds the bar to the frame's control bars. The
        // inner block destroys the bar before the frame.
        ASSERT_TRUE(bar.Create("File Content Window", &frame, QSize(380, 200), TRUE, 0xE801, WS_CHILD | WS_VISIBLE));
        frame.OnIdleUpdateCmdUI();
        EXPECT_EQ(bar.updates, 1);
    }
    // The call itself is the check: a frame that still held the bar would call into a destroyed
    // object.
    frame.OnIdleUpdateCmdUI();  // a bar that is gone has left the frame
}

}  // namespace
