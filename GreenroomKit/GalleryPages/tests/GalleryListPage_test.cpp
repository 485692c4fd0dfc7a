// The gallery's list pages on the staged resource library, a real gallery
// database (checked with the sqlite3 tool) and packs made by the show-package
// writer: loading, keeping rows in line with their files, status texts, tips,
// sorting and thumbnails filled in at idle time.
#include <QHeaderView>
#include <cerrno>

#include "GalleryPageFixture.h"

namespace {

// Of 1005 rows the load keeps P0000 to P0999; those of P1000 to P1004 are deleted from the
// database too, not just left out of the view.
TEST_F(ListPage, LoadListsTheFirstThousandRowsAndDeletesTheRest) {
    // Inserted in reverse so that the table's own order is not the listed one.
    Sql("BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1004) "
        "INSERT INTO HDP(filename, filefolder, size, date, categoryid) SELECT printf('P%04d.hdp', 1004 - i), '" +
        files_ + "', 2000, '" + kFarFuture + "', 0 FROM n; COMMIT;");
    // The rows need files behind them, because a load drops the row of a missing file.
    for (int i = 0; i < 1005; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/P%04d.hdp", i);
        std::ofstream(files_ + name) << "x";
    }
    HDPListPage& page = OpenPage();
    page.Load();
    ASSERT_EQ(page.GetList().GetItemCount(), 1000);
    EXPECT_EQ(page.GetList().GetItemText(0, 0), "P0000.hdp");
    EXPECT_EQ(page.GetList().GetItemText(999, 0), "P0999.hdp");
    EXPECT_EQ(page.GetList().GetItemText(0, 1), QString::fromStdString(files_));
    // The file holds one byte, but the row's own size of 2000 is shown: its far-future date keeps
    // the load from reading the file again.
    EXPECT_EQ(page.GetList().GetItemText(0, 2), "2 KB");
    EXPECT_EQ(page.GetList().GetItemText(0, 3), "01/01/2100");
    EXPECT_EQ(Sql("SELECT count(*), max(filename) FROM HDP;"), "1000|P0999.hdp\n");

    Reload();
    EXPECT_EQ(page.GetList().GetItemCount(), 1000);
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "1000\n");
    // A wrong total written by hand does not last: ReadTotal still answers with the 1000 rows that
    // are there.
    page.WriteTotal(0);
    EXPECT_EQ(page.ReadTotal(), 1000);
}

TEST_F(ListPage, RowsFollowDeletedAndChangedFiles) {
    for (const char* name : {"A.hdp", "B.hdp", "C.hdp"}) {
        WritePack(name, "First");
        AddRow(name);
    }
    HDPListPage& page = OpenPage();
    page.Load();
    ASSERT_EQ(Names(), (std::vector<QString>{"A.hdp", "B.hdp", "C.hdp"}));
    // The bitmaps are made at idle time, so they must exist before the files are taken away below.
    IdleUntilDone();
    const std::string bmpA = root_ + "/Thumbnail/HDP/A.BMP";
    const std::string bmpB = root_ + "/Thumbnail/HDP/B.BMP";
    const std::string bmpC = root_ + "/Thumbnail/HDP/C.BMP";
    // The sqlite3 tool ends its output with a newline, hence the one added to the expected value
    // here and in the other queries.
    EXPECT_EQ(Column("tpfilepath", "B.hdp"), bmpB + "\n");
    ASSERT_TRUE(fs::exists(bmpA) && fs::exists(bmpB) && fs::exists(bmpC));

    // A load drops the row of a missing file and leaves its bitmap.
    fs::remove(files_ + "/B.hdp");
    Reload();
    EXPECT_EQ(Names(), (std::vector<QString>{"A.hdp", "C.hdp"}));
    EXPECT_EQ(Column("count(*)", "B.hdp"), "0\n");
    EXPECT_TRUE(fs::exists(bmpB));

    // A refresh removes both.
    fs::remove(files_ + "/C.hdp");
    page.RefreshAll();
    EXPECT_EQ(Names(), (std::vector<QString>{"A.hdp"}));
    EXPECT_EQ(Column("count(*)", "C.hdp"), "0\n");
    EXPECT_FALSE(fs::exists(bmpC));

    // A file written again after its row was read: the row and bitmap are made anew.
    WritePack("A.hdp", "Second");
    // Dating the row before the file's modification time is what makes the load take the file for
    // changed.
    Sql("UPDATE HDP SET date = '2001-01-01 00:00:00' WHERE filename = 'A.hdp';");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // The bitmap is set back a day so that a newly written one can be told by its later time.
    fs::last_write_time(bmpA, old);
    Reload();
    EXPECT_EQ(Names(), (std::vector<QString>{"A.hdp"}));
    EXPECT_EQ(Column("title", "A.hdp"), "Second\n");
    EXPECT_NE(Column("date", "A.hdp"), "2001-01-01 00:00:00\n");
    EXPECT_GT(fs::last_write_time(bmpA), old);
    const uintmax_t size = fs::file_size(files_ + "/A.hdp");
    EXPECT_EQ(Column("CAST(size AS INTEGER)", "A.hdp"), std::to_string(size) + "\n");
    // The list shows whole units of 1000 bytes, rounded down, as the integer division does.
    EXPECT_EQ(page.GetList().GetItemText(0, 2), QString::number(size / 1000) + " KB");

    // A changed file that can no longer be read loses its row.
    std::ofstream(files_ + "/A.hdp") << "not a pack";
    // The row is dated back again; with its newer date the load would not look into the file and
    // the row would stay.
    Sql("UPDATE HDP SET date = '2001-01-01 00:00:00' WHERE filename = 'A.hdp';");
    Reload();
    EXPECT_EQ(page.GetList().GetItemCount(), 0);
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "0\n");
}

// Both cases start from the same two rows and refresh A.hdp alone, so B.hdp also shows that a
// neighbouring row is left in place.
TEST_F(ListPage, RefreshItemDropsTheItemOfAFileGoneOrNoLongerReadable) {
    const std::string path = files_ + "/A.hdp";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"gone", [&] { fs::remove(path); }},
        {"no longer a pack", [&] {
             std::ofstream(path) << "not a pack";
             Sql("UPDATE HDP SET date = '2001-01-01 00:00:00' WHERE filename = 'A.hdp';");
         }},
    };
    HDPListPage& page = OpenPage();
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        Sql("DELETE FROM HDP;");
        WritePack("A.hdp");
        AddRow("A.hdp");
        // Not a pack either, but its row's far-future date keeps it from being read, so it
        // survives.
        std::ofstream(files_ + "/B.hdp") << "x";
        AddRow("B.hdp");
        Reload();
        change();
        page.RefreshItem(path);
        EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp"}));
        EXPECT_EQ(Sql("SELECT filename FROM HDP;"), "B.hdp\n");
    }
}

TEST_F(ListPage, ThumbnailRemovalFailureIsShownOnceAndKeepsTheRow) {
    std::ofstream(files_ + "/A.hdp") << "x";
    AddRow("A.hdp");
    const std::string bmp = root_ + "/A.BMP";
    std::ofstream(bmp) << "bmp";
    // The row is given a bitmap by hand, so the test needs no real pack and no idle work.
    Sql("UPDATE HDP SET tpfilepath = '" + bmp + "';");
    HDPListPage& page = OpenPage();
    page.Load();
    // With the file gone, the refresh has to remove both the row and its bitmap.
    fs::remove(files_ + "/A.hdp");

    // The hook fails without touching the disk, so the bitmap is really still there afterwards.
    GalleryPageFiles::SetRemoveForTest([](const char*) { return EACCES; });
    const std::vector<QString> boxes = BoxesDuring([&] { page.RefreshAll(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QString::fromStdString(bmp))) << boxes[0].toStdString();
    // The row stays because it holds the bitmap's path; the refresh below uses it to try again.
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "1\n");

    // A bitmap that is already gone counts as removed.
    GalleryPageFiles::SetRemoveForTest(nullptr);
    // The hook left the real file in place, so it is deleted here; the restored std::remove then
    // reports ENOENT, which RemoveThumbnail accepts.
    fs::remove(bmp);
    EXPECT_TRUE(BoxesDuring([&] { page.RefreshAll(); }).empty());
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "0\n");
}

// The cases sit on the limits of FillSizeText, which are strict: 1000 is still bytes, while 1001
// becomes 1.001 and prints as " 1.00" KB. The count pane writes bytes as a whole number, the
// selection pane with two decimals.
TEST_F(ListPage, StatusTextsGiveCountAndSizeInTheirUnit) {
    struct Case {
        double size;
        const char* count;
        const char* selection;
    };
    const Case cases[] = {
        {500, "1 items, 500 B", "500.00 B"},
        {1000, "1 items, 1000 B", "1000.00 B"},
        {1001, "1 items,  1.00 KB", " 1.00 KB"},
        {2500000, "1 items,  2.50 MB", " 2.50 MB"},
    };
    std::ofstream(files_ + "/A.hdp") << "x";
    HDPListPage& page = OpenPage();
    for (const Case& c : cases) {
        Sql("DELETE FROM HDP;");
        AddRow("A.hdp", c.size);
        Reload();
        EXPECT_EQ(page.GetStatusBar().GetPaneText(0), c.count) << c.size;
        // Nothing is selected after a reload, so the selection pane starts empty for each case.
        EXPECT_EQ(page.GetStatusBar().GetPaneText(1), "");
        page.GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        page.UpdateSelectionStatus();
        EXPECT_EQ(page.GetStatusBar().GetPaneText(1), c.selection) << c.size;
        EXPECT_EQ(page.GetStatusBar().GetPaneText(2), "01/01/2100 AM 12:00");
        EXPECT_EQ(page.GetStatusBar().GetPaneText(3), QString::fromStdString(files_ + "/A.hdp"));
    }
}

TEST_F(ListPage, HeaderClicksSortAndTipsShowTheChosenInfo) {
    // Sizes further apart than an int reaches.
    const std::pair<const char*, double> rows[] = {{"b.hdp", 5e9}, {"A.hdp", 1000}, {"c.hdp", 2000}};
    for (const auto& [name, size] : rows) {
        std::ofstream(files_ + "/" + name) << "x";
        AddRow(name, size);
    }
    HDPListPage& page = OpenPage();
    page.Load();
    QHeaderView* header = page.GetList().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // Sends a real mouse click ten pixels into the column's header section and returns the order
    // of names that results.
    auto click = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        return Names();
    };
    using Order = std::vector<QString>;
    EXPECT_EQ(Names(), (Order{"A.hdp", "b.hdp", "c.hdp"}));
    // The list starts ascending by name, so the first click on that column reverses it. A click on
    // another column starts ascending, and repeated clicks there alternate. Coming back to the
    // name column starts ascending again, not with the direction it last had.
    EXPECT_EQ(click(0), (Order{"c.hdp", "b.hdp", "A.hdp"}));
    EXPECT_EQ(click(2), (Order{"A.hdp", "c.hdp", "b.hdp"}));
    EXPECT_EQ(click(2), (Order{"b.hdp", "c.hdp", "A.hdp"}));
    EXPECT_EQ(click(2), (Order{"A.hdp", "c.hdp", "b.hdp"}));
    EXPECT_EQ(click(0), (Order{"A.hdp", "b.hdp", "c.hdp"}));
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "3\n");  // sorting leaves the table alone

    // A title in Windows-1252, as the files' other writers store it: "Chéf".
    Sql("UPDATE HDP SET title = CAST(X'4368E966' AS TEXT) WHERE filename = 'c.hdp';");
    QString tip;
    // Item 2 is c.hdp because the last click left the names ascending.
    GalleryListPage::GetTooltipText(&tip, 2, &page);
    EXPECT_EQ(tip, QString::fromUtf8("c.hdp 2 KB\r\nTitle: Chéf\r\n01/01/2100"));
    // With all fields off, the tip shrinks to the bare name, without a line break.
    TooltipFields none{0, 0, 0, 0, 0, 0};
    page.SetTooltipFields(&none);
    GalleryListPage::GetTooltipText(&tip, 2, &page);
    EXPECT_EQ(tip, "c.hdp");
}

// Accented letters sort among their base letters: "ärger" follows "ana" since r comes after n, and
// "Émile" precedes "Eve" since m comes before v. Comparing UTF-8 bytes would put the accented
// names last, as their first byte is 0xC3.
TEST_F(ListPage, AccentedNamesSortWithTheirBaseLetters) {
    const char* names[] = {"ana.hdp",   "Bob.hdp",   "Eve.hdp", "Ofen.hdp",
                           "Zoe.hdp",   "ärger.hdp", "Émile.hdp", "Öl.hdp"};
    for (const char* name : names) {
        std::ofstream(files_ + "/" + name) << "x";
        AddRow(name);
    }
    HDPListPage& page = OpenPage();
    page.Load();
    const std::vector<QString> sorted = {"ana.hdp", "ärger.hdp", "Bob.hdp", "Émile.hdp",
                                         "Eve.hdp", "Ofen.hdp",  "Öl.hdp",  "Zoe.hdp"};
    EXPECT_EQ(Names(), sorted);
    // The header's sort agrees with the table's order.
    QHeaderView* header = page.GetList().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    const QPoint name(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    // The load already sorted ascending, so one click must give the exact reverse.
    EXPECT_EQ(Names(), std::vector<QString>(sorted.rbegin(), sorted.rend()));
}

TEST_F(ListPage, NamesAndFoldersThatAreNotUtf8KeepTheirRows) {
    // A name in Latin-1, drawn into a data folder of plain letters.
    const std::string latin = "caf\xe9.hdp";
    WritePack(latin);
    AddRow(latin);
    HDPListPage& page = OpenPage();
    page.Load();
    IdleUntilDone();
    ASSERT_EQ(Names(), (std::vector<QString>{QString::fromUtf8("caf\uFFFD.hdp")}));  // shown with its bad byte replaced
    EXPECT_GE(Item(0)->imageIndex, 0);
    // The item keeps the raw bytes, since the displayed text with U+FFFD could no longer find the
    // file or its row.
    EXPECT_EQ(Item(0)->name, latin);
    EXPECT_EQ(Sql("SELECT hex(filename) FROM HDP;"), "636166E92E686470\n");

    // A data folder whose own path is not UTF-8.
    const std::string data = dir_ + "/Gal\xe9rie";
    fs::create_directories(data);
    // From here new bitmaps go below this folder, so its odd byte becomes part of the stored
    // thumbnail path.
    GalleryDataFolder::SetExecutableFolderForTest(data, true);
    WritePack("plain.hdp");
    AddRow("plain.hdp");
    Reload();
    IdleUntilDone();
    ASSERT_EQ(page.GetList().GetItemCount(), 2);
    EXPECT_GE(Item(0)->imageIndex, 0);
    EXPECT_GE(Item(1)->imageIndex, 0);
    // The bitmap takes the pack's name in capitals, and the 0xE9 of the folder comes back from the
    // table unchanged.
    EXPECT_EQ(Column("tpfilepath", "plain.hdp"), data + "/Thumbnail/HDP/PLAIN.BMP\n");
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "2\n");
}

// The load counts both rows because it does not try to draw them; idle time finds A.hdp undrawable
// and drops it, and the status bar must follow from 2 to 1.
TEST_F(ListPage, TheCountFollowsItemsThatLeaveAtIdle) {
    WritePack("A.hdp", "Bare", false);  // no mesh: nothing to render
    AddRow("A.hdp");
    WritePack("B.hdp");
    AddRow("B.hdp");
    HDPListPage& page = OpenPage();
    page.Load();
    auto count = [&] { return page.GetStatusBar().GetPaneText(0).toStdString(); };
    EXPECT_TRUE(count().starts_with("2 items")) << count();
    IdleUntilDone();
    EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp"}));
    EXPECT_TRUE(count().starts_with("1 items")) << count();
}

TEST_F(ListPage, IdleFillsTheVisibleItemsFirst) {
    const std::string pack = WritePack("pack.hdp");
    Sql("BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
        "INSERT INTO HDP(filename, filefolder, size, date, categoryid) SELECT printf('H%03d.hdp', i), '" + files_ +
        "', 2000, '" + kFarFuture + "', 0 FROM n; COMMIT;");
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/H%03d.hdp", i);
        // Links to a single pack give 300 drawable files at the cost of writing one.
        fs::create_symlink(pack, files_ + name);
    }
    HDPListPage& page = OpenPage();
    page.Load();
    EnterThumbnailMode();
    page.GetList().EnsureVisible(150, FALSE);
    // Lets the scrolling take effect before the visible range is asked for.
    QApplication::processEvents();
    const int first = page.GetList().GetFirstVisibleItem();
    const int visible = page.GetList().GetVisibleItemCount();
    // The visible range must lie well away from the top, or filling visible items first would look
    // the same as filling in list order.
    ASSERT_GT(first, 100);
    ASSERT_GT(visible, 0);
    // One call makes one picture, so as many calls as there are visible items fill exactly those.
    for (int i = 0; i < visible; ++i) EXPECT_EQ(page.LoadNextThumbnail(), 1);
    for (int i = first; i < first + visible; ++i) EXPECT_GE(Item(i)->imageIndex, 0) << i;
    page.GetWidget()->grab().save(QString::fromStdString(dir_ + "/gallery_page_thumbnails.png"));
    // Neither the item just below the view nor the first of the list has had its turn yet.
    EXPECT_EQ(Item(first + visible)->imageIndex, -1);
    EXPECT_EQ(Item(0)->imageIndex, -1);
    // Pictures made for visible items do not move the cursor, which still points at the first item
    // of the list.
    EXPECT_EQ(page.GetThumbnailCursor(), 0);
    EXPECT_EQ(page.LoadNextThumbnail(), 1);  // then on in list order
    EXPECT_GE(Item(0)->imageIndex, 0);
    EXPECT_EQ(page.GetThumbnailCursor(), 1);
}

// Three undrawable packs leave at different moments: A.hdp during the load, B.hdp at the first
// idle step and C.hdp in a later one. D.hdp is the sound one that stays. Losing the row must not
// cost the user the pack file itself.
TEST_F(ListPage, AFileWithoutPictureLeavesTheGalleryUntilItCanBeDrawn) {
    // Read again on the load for its new date, but not drawable.
    WritePack("A.hdp", "Bare", false);  // no mesh: nothing to render
    AddRow("A.hdp", 2000, "2001-01-01 00:00:00");
    // Found not drawable at idle time.
    WritePack("B.hdp", "Bare", false);
    AddRow("B.hdp");
    // Its bitmap left empty by a crash.
    WritePack("C.hdp");
    AddRow("C.hdp");
    const std::string empty = root_ + "/Thumbnail/HDP/C.BMP";
    fs::create_directories(root_ + "/Thumbnail/HDP");
    // Creates a file of zero bytes, which ReadThumbnailBitmap turns into a null image.
    std::ofstream(empty).flush();
    Sql("UPDATE HDP SET tpfilepath = '" + empty + "' WHERE filename = 'C.hdp';");
    WritePack("D.hdp");
    AddRow("D.hdp");
    HDPListPage& page = OpenPage();
    page.Load();
    EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp", "C.hdp", "D.hdp"}));
    EXPECT_EQ(Column("count(*)", "A.hdp"), "0\n");
    EnterThumbnailMode();
    // Dropping an item counts as work done, so the result is 1 although no picture was made.
    EXPECT_EQ(page.LoadNextThumbnail(), 1);
    EXPECT_EQ(Names(), (std::vector<QString>{"C.hdp", "D.hdp"}));
    // The cursor stays at 0 because C.hdp has moved up into the place of B.hdp; advancing would
    // skip it.
    EXPECT_EQ(page.GetThumbnailCursor(), 0);
    IdleUntilDone();
    EXPECT_EQ(Names(), (std::vector<QString>{"D.hdp"}));
    EXPECT_EQ(Sql("SELECT filename FROM HDP;"), "D.hdp\n");
    // The useless bitmap goes together with the row that named it.
    EXPECT_FALSE(fs::exists(empty));
    for (const char* name : {"A.hdp", "B.hdp", "C.hdp"}) EXPECT_TRUE(fs::exists(files_ + "/" + name)) << name;
    EXPECT_GE(Item(0)->imageIndex, 0);
    // 0 tells that no item is left to visit.
    EXPECT_EQ(page.LoadNextThumbnail(), 0);

    // Drawable again, it can be added again.
    WritePack("B.hdp", "Whole");
    // The dropped row is really gone from the table, so adding the file is not refused as a
    // duplicate.
    EXPECT_EQ(page.IsInTable(files_ + "/B.hdp"), 0);
    EXPECT_EQ(page.AddFile(files_ + "/B.hdp"), 1);
    EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp", "D.hdp"}));
    EXPECT_EQ(Column("title", "B.hdp"), "Whole\n");

    // A bitmap deleted by hand is made again the next time its item is visited.
    const std::string bmp = root_ + "/Thumbnail/HDP/D.BMP";
    ASSERT_TRUE(fs::exists(bmp));
    fs::remove(bmp);
    // The reload starts the visits over; without it D.hdp would keep the picture already in
    // memory.
    Reload();
    IdleUntilDone();
    EXPECT_EQ(Column("tpfilepath", "D.hdp"), bmp + "\n");
    EXPECT_TRUE(fs::exists(bmp));
    EXPECT_EQ(page.GetThumbnailImages().GetImageCount(), 2);
}

TEST_F(ListPage, ALongNameKeepsItsRowWithAThumbnailPathThatFits) {
    // The data folder, "Thumbnail/HDP/" and this name pass the column's 255
    // characters; the pack's own path stays within the 260 a path may have.
    const std::string thumbnails = root_ + "/Thumbnail/HDP/";
    // However long the folder is, folder and name together make 264 characters: 260 up to the last
    // L and 4 for the extension. That is 9 more than the column takes.
    const std::string longName = std::string(256 + 4 - thumbnails.size(), 'L') + ".hdp";
    // Depends on where the test folder lies; a deeper one would break the limit on the pack's own
    // path and void the test.
    ASSERT_LT(files_.size() + 1 + longName.size(), 260u);
    WritePack(longName);
    AddRow(longName);
    WritePack("B.hdp");
    AddRow("B.hdp");
    auto bitmaps = [&] {
        std::vector<std::string> files;
        if (fs::exists(root_ + "/Thumbnail/HDP"))
            for (const auto& entry : fs::directory_iterator(root_ + "/Thumbnail/HDP")) files.push_back(entry.path());
        return files;
    };
    HDPListPage& page = OpenPage();
    // Repeated loads would reveal a bitmap that is made anew under another name or left behind, as
    // extra files in the folder.
    for (int load = 0; load < 3; ++load) {
        Reload();
        IdleUntilDone();
    }
    EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp", QString::fromStdString(longName)}));
    for (int i = 0; i < 2; ++i) EXPECT_GE(Item(i)->imageIndex, 0) << i;
    const std::string bitmap = Column("tpfilepath", longName);
    // The extra 1 is the newline of the query's output.
    EXPECT_LE(bitmap.size(), 255u + 1) << bitmap;
    // A match at position 0 means the path begins this way: the shortened name still starts with
    // at least ten letters of the original.
    EXPECT_EQ(bitmap.rfind(thumbnails + std::string(10, 'L'), 0), 0u) << bitmap;
    // Every bitmap is named by a row, and each row has its own.
    const std::string named = Sql("SELECT tpfilepath FROM HDP WHERE tpfilepath IS NOT NULL;");
    // The newline is part of the search so that a path which is merely the start of a longer one
    // does not match.
    for (const std::string& file : bitmaps()) EXPECT_NE(named.find(file + "\n"), std::string::npos) << file;
    EXPECT_EQ(bitmaps().size(), 2u);
    EXPECT_EQ(Column("tpfilepath", "B.hdp"), root_ + "/Thumbnail/HDP/B.BMP\n");
    EXPECT_EQ(page.GetThumbnailImages().GetImageCount(), 2);
}

TEST_F(ListPage, APictureThatCannotBeWrittenKeepsItsRowAndIsMadeAtTheNextLoad) {
    WritePack("A.hdp");
    AddRow("A.hdp");
    WritePack("C.hdp", "New");  // changed since its row was read
    AddRow("C.hdp", 2000, "2001-01-01 00:00:00");
    // No bitmap can be written: a file stands where the folder goes (as a
    // full disk refuses them, and as a test run as root is refused too).
    const std::string blocker = root_ + "/Thumbnail/HDP";
    fs::create_directories(root_ + "/Thumbnail");
    std::ofstream(blocker) << "in the way";
    HDPListPage& page = OpenPage();
    std::vector<QString> boxes;
    // The first function does the work while the second answers the message boxes that open
    // meanwhile, recording their texts.
    ModalsDuring(
        [&] {
            page.Load();
            EnterThumbnailMode();
            IdleUntilDone();
            // Adding succeeds even though the new pack's bitmap cannot be written.
            EXPECT_EQ(page.AddFile(WritePack("D.hdp")), 1);
            IdleUntilDone();
            // The box may open later than the idle work that caused it, so it is awaited for up to
            // 30 seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 30000)) << "awaited the box telling why";
            // Gives a second box the chance to open, which the count of one below would catch.
            QApplication::processEvents();
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back(box->text());
                box->button(QMessageBox::Ok)->click();
            }
        });
    EXPECT_EQ(Names(), (std::vector<QString>{"A.hdp", "C.hdp", "D.hdp"}));
    EXPECT_EQ(page.LoadNextThumbnail(), 0);
    // Joining text with NULL gives NULL in SQL, so coalesce spells it out. C.hdp still lacks its
    // title "New": the row is not brought up to date until its picture can be stored.
    EXPECT_EQ(Sql("SELECT filename || '|' || coalesce(tpfilepath, 'NULL') || '|' || coalesce(title, 'NULL') FROM HDP "
                  "ORDER BY filename;"),
              "A.hdp|NULL|NULL\nC.hdp|NULL|NULL\nD.hdp|NULL|NULL\n");
    ASSERT_EQ(boxes.size(), 1u) << "told once";
    // The system's text for ENOTDIR, which comes from using the blocking file as a folder.
    EXPECT_TRUE(boxes[0].contains(QString::fromStdString(root_ + "/Thumbnail")) && boxes[0].contains("Not a directory"))
        << boxes[0].toStdString();

    // With the way free, a plain reload makes up for everything that failed, including the title
    // of C.hdp.
    fs::remove(blocker);
    Reload();
    IdleUntilDone();
    for (int i = 0; i < 3; ++i) EXPECT_GE(Item(i)->imageIndex, 0) << i;
    EXPECT_EQ(Column("title", "C.hdp"), "New\n");
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP WHERE tpfilepath IS NOT NULL;"), "3\n");
}

TEST_F(ListPage, ThumbnailSizeChangeReloadsAtTheNewSize) {
    WritePack("A.hdp");
    AddRow("A.hdp");
    HDPListPage& page = OpenPage();
    page.Load();
    EnterThumbnailMode();
    IdleUntilDone();
    ASSERT_EQ(page.GetThumbnailImages().GetImageCount(), 1);
    page.SetThumbnailSize(64, 64);
    EXPECT_EQ(page.GetList().GetViewMode(), 1);
    EXPECT_EQ(page.GetList().GetThumbWidth(), 64);
    // The change empties the image list at once; pictures of the new size come back at idle time.
    EXPECT_EQ(page.GetThumbnailImages().GetImageCount(), 0);
    IdleUntilDone();
    ASSERT_EQ(page.GetThumbnailImages().GetImageCount(), 1);
    EXPECT_EQ(page.GetThumbnailImages().GetImageSize(), QSize(64, 64));
    // Checks the stored picture as well as the list's nominal size, so an unscaled image would be
    // noticed.
    EXPECT_EQ(page.GetThumbnailImages().GetImage(0).size(), QSize(64, 64));

    page.SetViewModeValue(2);
    // In view mode 2 the list shows 32 x 32 icons, so a new thumbnail size must change neither the
    // mode nor that image list.
    page.SetThumbnailSize(128, 128);
    EXPECT_EQ(page.GetList().GetViewMode(), 2);
    EXPECT_EQ(page.GetList().GetImageList(LVSIL_NORMAL)->GetImageSize(), QSize(32, 32));
    EXPECT_EQ(page.GetList().GetImageList(LVSIL_NORMAL)->GetImageCount(), 1);
}

// No test step calls LoadNextThumbnail here: showing the page and letting it draw is what requests
// the pictures and uncovers the bad project.
TEST_F(ListPage, ProjectPageDropsAnUnrenderableItemOnceDrawn) {
    std::ofstream(files_ + "/bad.pvp") << "not a project";
    const std::string insert = "INSERT INTO PVP(filename, filefolder, size, date, categoryid) VALUES";
    // The second row points into the staged library's own folder, so one real project stands
    // beside the unreadable one.
    Sql(insert + "('bad.pvp', '" + files_ + "', 2000, '" + kFarFuture + "', 0), ('Male.pvx', '" + PV_STAGE_DIR +
        "/Default', 2000, '" + kFarFuture + "', 0);");
    PVPListPage page(&host_);
    ASSERT_TRUE(page.Create(IDD_PVP_LIST_PAGE, &host_));
    page.GetWidget()->setGeometry(0, 0, 640, 480);
    page.ShowWindow(SW_SHOW);
    host_.GetWidget()->show();
    page.SetDatabase(&db_);
    page.Load();
    // The load accepts both rows, because the far-future dates keep it from reading the files.
    ASSERT_EQ(page.GetList().GetItemCount(), 2);
    page.SetViewModeValue(1);
    page.GetList().SetViewMode(1, &page.GetThumbnailImages());  // the mode whose drawing asks for pictures
    // Waits for any change of the count, so that losing both rows fails at the check below and not
    // by running out of time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.GetList().GetItemCount() != 2; }, 30000))
        << "awaited the unreadable project's row gone; both rows stayed";
    ASSERT_EQ(page.GetList().GetItemCount(), 1);
    EXPECT_EQ(page.GetList().GetItemText(0, 0), "Male.pvx");
    // The list stores a pointer to the page's item as item data; an index of 0 or more shows that
    // the good project got its picture.
    EXPECT_GE(reinterpret_cast<PageItem*>(page.GetList().GetItemData(0))->imageIndex, 0);
    EXPECT_EQ(Sql("SELECT filename FROM PVP;"), "Male.pvx\n");
}

}  // namespace
