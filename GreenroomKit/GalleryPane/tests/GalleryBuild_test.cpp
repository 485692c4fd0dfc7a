// A whole build: folders scanned under the scan's window, rows inserted under
// the build's, counted afterwards by the sqlite3 tool.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>

#include "AfxResources.h"
#include "DaoDatabase.h"
#include "DaoStatement.h"
#include "DaoTestDir.h"
#include "DialogTestSupport.h"
#include "GalleryDataFolder.h"
#include "GalleryDialog.h"
#include "GalleryShowFixtures.h"
#include "ProgramResources.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "ResourceLibrary.h"
#include "SqliteTool.h"

namespace fs = std::filesystem;

namespace {

// Adds the program's resources and a fixed time zone to the database test directory. The resource
// library belongs to the fixture; the instance handle only points at it.
class GalleryBuild : public DaoTestDir {
protected:
    void SetUp() override {
        DaoTestDir::SetUp();
        // File times are stored as local time text, so the zone is fixed to keep the machine's own
        // out of the results; tzset makes the C library take it up.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        TestApp();
        ASSERT_TRUE(PvrtResources());
        program_ = ResourceLibrary::FromTable(ProgramResourceTable());
        AfxSetInstanceHandle(program_.get());
    }
    void TearDown() override {
        // The handle is a plain pointer to program_, so it is cleared while the library still
        // exists.
        AfxSetInstanceHandle(nullptr);
        unsetenv("TZ");
        tzset();
        DaoTestDir::TearDown();
    }
    std::unique_ptr<ResourceLibrary> program_;
};

// The tree holds 1001 head definition packs, one more than the table takes, together with one
// readable head animation pack, 25 unreadable ones and one project. That reaches the limit for one
// type only and fills the box of files left out beyond its 20 names.
TEST_F(GalleryBuild, TheFirstThousandOfAKindGetRowsAndTheLimitIsToldOnce) {
    fs::create_directories(Path("tree/a/b"));
    WriteInfoPack(Path("tree/one.hdp"), 1, MakeInfo("Head", "People", 1));
    // Hard links give 1000 more packs without writing their contents again. Odd numbers go to
    // tree/a and even ones to tree/a/b, so the scan has to descend two levels, and the upper-case
    // extension has to match as well.
    for (int i = 1; i <= 1000; ++i) {
        const std::string name = Path(i % 2 ? "tree/a/" : "tree/a/b/") + "h" + std::to_string(i) + ".HDP";
        ASSERT_EQ(::link(Path("tree/one.hdp").c_str(), name.c_str()), 0);
    }
    WriteInfoPack(Path("tree/voice.hap"), 0, MakeInfo("Voice"));
    // More files that cannot be read than one box names.
    for (int i = 0; i < 25; ++i) WriteAll(Path("tree/broken" + std::to_string(i) + ".hap"), "not a pack");
    WriteInfoProject(Path("tree/a/show.pvp"), MakeInfo("Show"), MakeInfo("", "People"), MakeInfo(""));

    MessageBoxWatcher watcher;
    GalleryDialog gallery;
    gallery.SetFolderList({Path("tree")});
    const std::string db = Path("FaceVault.mdb");
    ASSERT_EQ(gallery.BuildDatabase(db, 1), 1);
    ASSERT_TRUE(gallery.GetDatabase() && gallery.GetDatabase()->IsOpen());
    // The sqlite3 tool reads the file from here on, so the dialog's own connection is closed
    // first.
    gallery.GetDatabase()->Close();

    EXPECT_EQ(Sql(db, "SELECT count(*) FROM HDP"), "1000");
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM HDP WHERE tpfilepath IS NULL AND tpdate IS NULL AND title = 'Head'"),
              "1000");
    EXPECT_EQ(Sql(db, "SELECT filefolder || '|' || filename || '|' || CAST(size AS INTEGER) FROM HAP"),
              Path("tree") + "|voice.hap|" + std::to_string(fs::file_size(Path("tree/voice.hap"))));
    // The project gives its head definition a category but no title, and its head animation no
    // title either. Empty titles become NULL while the category is kept.
    EXPECT_EQ(Sql(db, "SELECT coalesce(hdptitle, 'NULL') || '|' || hdpcategory || '|' || "
                      "coalesce(haptitle, 'NULL') || '|' || coalesce(tpfilepath, 'NULL') FROM PVP"),
              "NULL|People|NULL|NULL");
    struct stat st {};
    stat(Path("tree/voice.hap").c_str(), &st);
    // The row holds the file's modification time, passed through the same local time conversion as
    // the expected text.
    EXPECT_EQ(Sql(db, "SELECT date FROM HAP"), COleDateTime(st.st_mtime).ToDbText());
    EXPECT_TRUE(gallery.LimitReached(FILETYPE_HDP));
    EXPECT_FALSE(gallery.LimitReached(FILETYPE_HAP));
    EXPECT_EQ(gallery.BuildProgress().GetSafeHwnd(), nullptr);

    // The limit box, then one box that names the files left out.
    ASSERT_EQ(watcher.boxes.size(), 2u);
    EXPECT_EQ(watcher.boxes[0].text, AfxLoadString(32675));
    EXPECT_EQ(watcher.boxes[0].title, AfxLoadString(10001) + AfxLoadString(10002));
    const QStringList lines = watcher.boxes[1].text.split('\n');
    // Two lines come before the names, then 20 names and the closing count: 23 lines for 25 files,
    // which leaves 5 unnamed.
    ASSERT_EQ(lines.size(), 2 + 20 + 1) << watcher.boxes[1].text.toStdString();
    EXPECT_EQ(lines[0], "25 of the files found were left out of the gallery:");
    for (int i = 2; i < 22; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QString::fromStdString(Path("tree/broken"))) &&
                    lines[i].endsWith(".hap: not a PuppetVoice file that can be read"))
            << lines[i].toStdString();
    }
    EXPECT_EQ(lines.back(), "... and 5 more.");
    // Only the box is shortened; the list behind it keeps all 25 files.
    EXPECT_EQ(gallery.LeftOut().size(), 25u);

    // The file is there now: a second build into it fails and leaves it.
    EXPECT_EQ(gallery.BuildDatabase(db, 1), 0);
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM HDP"), "1000");
}

// The query at the end works because a project's row carries the file names of both its packs, so
// the projects that use a pack are found without opening a project file.
TEST_F(GalleryBuild, TheSamplesGiveProjectsThatNameTheirPacks) {
    MessageBoxWatcher watcher;
    GalleryDialog gallery;
    gallery.SetFolderList({std::string(PV_STAGE_DIR) + "/Samples"});
    const std::string db = Path("FaceVault.mdb");
    ASSERT_EQ(gallery.BuildDatabase(db, 1), 1);
    gallery.GetDatabase()->Close();
    EXPECT_TRUE(watcher.boxes.empty());
    EXPECT_EQ(Sql(db, "SELECT (SELECT count(*) FROM HDP) || '|' || (SELECT count(*) FROM HAP) || '|' || "
                      "(SELECT count(*) FROM PVP)"),
              "2|2|2");
    // The projects that use the pack Anna, as a query of the packs asks for them.
    EXPECT_EQ(Sql(db, "SELECT group_concat(filename || ':' || hdpname || '+' || hapname, ' ') FROM PVP "
                      "WHERE hdpname LIKE 'Anna%'"),
              "AnnaGreeting.pvp:Anna.hdp+Greeting.hap");
}

TEST_F(GalleryBuild, ARowThatCannotBeStoredLosesOnlyItselfAlsoOnAFullDisk) {
    fs::create_directories(Path("tree"));
    WriteInfoPack(Path("tree/0.hdp"), 1, MakeInfo("Head"));
    // With 0.hdp itself these links make 200 packs that can be stored.
    for (int i = 1; i < 200; ++i) {
        ASSERT_EQ(::link(Path("tree/0.hdp").c_str(), Path("tree/" + std::to_string(i) + ".hdp").c_str()), 0);
    }
    // A folder name longer than the field holds, in a path longer than the readers take.
    const std::string deep = Path("tree/" + std::string(200, 'd') + "/" + std::string(100, 'e'));
    fs::create_directories(deep);
    // The scan accepts this file and only the insert refuses it, so items holds 201 entries for
    // 200 possible rows.
    ASSERT_EQ(::link(Path("tree/0.hdp").c_str(), (deep + "/deep.hdp").c_str()), 0);
    std::vector<ScanItem> items;
    GalleryDbHelper().ScanFolder(Path("tree"), items, 1);
    ASSERT_EQ(items.size(), 201u);

    const std::string db = Path("FaceVault.mdb");
    {
        CDaoDatabase database;
        GalleryDbHelper::CreateDatabase(database, db);
        // The gallery works on a database it does not own. Declared second, it is destroyed before
        // the database.
        GalleryDialog gallery;
        gallery.SetDatabaseForTest(&database);
        gallery.InsertHDPRows(items);
        ASSERT_EQ(gallery.LeftOut().size(), 1u);
        EXPECT_EQ(gallery.LeftOut()[0].path, deep + "/deep.hdp");
        EXPECT_EQ(gallery.LeftOut()[0].reason, "its path is longer than the 259 bytes a show file's path may have");
    }
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM HDP"), "200");
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM HDP WHERE filename = 'deep.hdp'"), "0");

    // The disk fills after a few rows: the rows stored before stay.
    fs::remove(db);
    CDaoDatabase database;
    GalleryDbHelper::CreateDatabase(database, db);
    // Caps the file at two pages more than the empty tables take, so SQLite reports a full disk
    // after some rows. The cap belongs to a connection and not to the file, so it has to be set
    // through the one that inserts.
    DaoStatement limit(database.Connection(),
                       "PRAGMA max_page_count = " + std::to_string(std::stoi(Sql(db, "PRAGMA page_count")) + 2));
    limit.Step();
    GalleryDialog gallery;
    gallery.SetDatabaseForTest(&database);
    gallery.InsertHDPRows(items);
    database.Close();
    const int stored = std::stoi(Sql(db, "SELECT count(*) FROM HDP"));
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 200);
    // items has 201 entries, deep.hdp among them: if 50 rows were stored, 151 files have to be
    // listed.
    EXPECT_EQ(gallery.LeftOut().size(), items.size() - stored) << "every file without a row is named";
    ASSERT_FALSE(gallery.LeftOut().empty());
    EXPECT_TRUE(gallery.LeftOut().back().reason.starts_with("the gallery could not store it (database or disk is full"))
        << gallery.LeftOut().back().reason;
    std::string first;
    int taken = 0;
    // Collects the names of the first items in scan order, as many as were stored and without
    // deep.hdp. Comparing them with the rows in rowid order shows that the rows kept are the ones
    // from before the disk filled, with no gap between them.
    for (const ScanItem& item : items) {
        if (item.name == "deep.hdp" || taken == stored) continue;
        first += (taken++ ? "," : "") + item.name;
    }
    EXPECT_EQ(Sql(db, "SELECT group_concat(filename) FROM (SELECT filename FROM HDP ORDER BY rowid)"), first);
}

}  // namespace

namespace {

// Thumbnails of the staged default show, each into the bitmap path its name
// gives, by the maker of its type.
TEST_F(GalleryBuild, ThumbnailsAreRenderedByTypeIntoTheirFiles) {
    GalleryDataFolder::SetExecutableFolderForTest(dir_, true);
    const std::string stage = std::string(PV_STAGE_DIR) + "/Default/";
    const std::vector<std::pair<GalleryFileType, std::string>> files{
        {FILETYPE_HDP, "Male.hdx"}, {FILETYPE_HAP, "Male.hax"}, {FILETYPE_PVP, "Male.pvx"}};
    for (const auto& [type, name] : files) {
        std::string bitmap;
        // This fills in the bitmap's path, which the next call needs as its target.
        ASSERT_EQ(GalleryDbHelper::MakeThumbnailPath(type, stage, name, bitmap), 1);
        EXPECT_EQ(GalleryDbHelper::MakeThumbnail(type, stage + name, bitmap, 64, 64), 1) << name;
        // 64 x 64 pixels of 4 bytes are 16384 bytes, so a larger file has room for the whole
        // picture and its header.
        EXPECT_GT(fs::file_size(bitmap), 64u * 64u * 4u) << bitmap;
    }
    // A pack read as another type has no head to show.
    EXPECT_EQ(GalleryDbHelper::MakeThumbnail(FILETYPE_HDP, stage + "Male.hax", Path("x.bmp"), 64, 64), 0);
    // 7 is not one of the gallery's file types, so no maker is found and the answer is 0.
    EXPECT_EQ(GalleryDbHelper::MakeThumbnail(static_cast<GalleryFileType>(7), stage + "Male.hdx", Path("y.bmp"), 64, 64), 0);
    // The data folder is a static setting that outlives the test, so it is put back.
    GalleryDataFolder::Reset();
}

}  // namespace
