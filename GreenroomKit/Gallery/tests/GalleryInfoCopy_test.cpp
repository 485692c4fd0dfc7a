/*
 * Checks that the descriptions inside pack and project files reach the gallery's records. Each
 * test writes a file, starts a row with AddNew, puts the file's path into the record and calls the
 * copy method, which finds the file through that path. After Update the columns are read with
 * plain SQL, so that NULL can be told from an empty text.
 */
#include "DaoStatement.h"
#include "GalleryDataFolder.h"
#include "GalleryShowFixtures.h"
#include "GalleryTestSupport.h"

#include <sqlite3.h>

namespace {

// The text of one column of the only row of `table`; "NULL" for NULL.
std::string Column(CDaoDatabase& db, const std::string& table, const std::string& column) {
    DaoStatement stmt(db.Connection(), "SELECT " + column + " FROM " + table);
    EXPECT_TRUE(stmt.Step());
    // SQLite converts numbers to text here, so a category id can be compared as a string as well.
    // The pointer dies with the statement; the returned string is built before that.
    const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
    return text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
}

TEST_F(GalleryTest, PackInfoFillsTheRowAndEmptyTextsBecomeNull) {
    WriteInfoPack(Path("p.hdp"), 1, MakeInfo("Portrait", "People", 70001, ""));
    HDPRecord rec(&db_);
    rec.Open(GalleryQuery::WholeTable(FILETYPE_HDP));
    rec.AddNew();
    SplitGalleryPath(Path("p.hdp"), rec.filefolder, rec.filename);
    // Differs from the file's value, so the check below shows that the copy replaces it.
    rec.categoryid = 3;
    // Neither of the values the copy reports, so a call that leaves it untouched is noticed.
    int32_t changed = -1;
    ASSERT_EQ(GalleryDbHelper::CopyHDPInfo(rec, &changed), 1);
    EXPECT_EQ(changed, 1);
    rec.Update();
    EXPECT_EQ(Column(db_, "HDP", "title"), "Portrait");
    EXPECT_EQ(Column(db_, "HDP", "category"), "People");
    EXPECT_EQ(Column(db_, "HDP", "author"), "NULL");
    // The column holds a short: 70001 - 65536 = 4465 is what remains of the file's number.
    EXPECT_EQ(Column(db_, "HDP", "categoryid"), std::to_string(static_cast<short>(70001)));

    // A head animation pack is no head definition pack; a missing file is none.
    WriteInfoPack(Path("a.hap"), 0, MakeInfo("Voice"));
    rec.AddNew();
    SplitGalleryPath(Path("a.hap"), rec.filefolder, rec.filename);
    EXPECT_EQ(GalleryDbHelper::CopyHDPInfo(rec, &changed), 0);
    EXPECT_EQ(changed, 0);
    // The same file that was refused as a head pack is accepted here, so the refusal was due to
    // its kind. This second row is never stored, as no Update follows.
    EXPECT_EQ(GalleryDbHelper::CopyHAPInfo(rec), 1);
    EXPECT_EQ(rec.title, "Voice");
    rec.filename = "missing.hap";
    EXPECT_EQ(GalleryDbHelper::CopyHAPInfo(rec), 0);
}

TEST_F(GalleryTest, ProjectInfoFillsAllThreeGroups) {
    // The three descriptions differ in which texts are empty and in their category ids, so values
    // that land in the wrong group show up.
    WriteInfoProject(Path("show.pvp"), MakeInfo("Show", "Business", 5), MakeInfo("", "People", 1),
                     MakeInfo("", "", 2, "Ann"));
    PVPRecord rec(&db_);
    rec.Open(GalleryQuery::WholeTable(FILETYPE_PVP));
    rec.AddNew();
    SplitGalleryPath(Path("show.pvp"), rec.filefolder, rec.filename);
    ASSERT_EQ(GalleryDbHelper::CopyPVPInfo(rec), 1);
    rec.Update();
    EXPECT_EQ(Column(db_, "PVP", "title"), "Show");
    EXPECT_EQ(Column(db_, "PVP", "categoryid"), "5");
    // An empty title in the head's group becomes NULL and does not fall back on the project's
    // title "Show".
    EXPECT_EQ(Column(db_, "PVP", "hdptitle"), "NULL");
    EXPECT_EQ(Column(db_, "PVP", "hdpcategory"), "People");
    EXPECT_EQ(Column(db_, "PVP", "haptitle"), "NULL");
    EXPECT_EQ(Column(db_, "PVP", "hapcategory"), "NULL");
    EXPECT_EQ(Column(db_, "PVP", "hapauthor"), "Ann");
    EXPECT_EQ(Column(db_, "PVP", "hapcategoryid"), "2");
}

}  // namespace
