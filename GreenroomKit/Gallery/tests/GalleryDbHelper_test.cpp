/*
 * Checks how gallery databases are made and opened: the tables come into being together or not at
 * all, a file with another structure or no database in it is refused, and an existing file is not
 * overwritten. Refused files are compared byte for byte where their contents matter. The fixture's
 * own database is closed before its file is opened a second time or read as bytes.
 */
#include "GalleryDbHelper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>


#include "DaoException.h"
#include "DaoStatement.h"
#include "GalleryTestSupport.h"

namespace {

// Reads the whole schema, so an index or trigger would show up in the list too. The sorting makes
// the result comparable with a fixed list.
std::vector<std::string> Tables(CDaoDatabase& db) {
    DaoStatement stmt(db.Connection(), "SELECT name FROM sqlite_schema ORDER BY name");
    std::vector<std::string> names;
    while (stmt.Step()) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    }
    return names;
}

TEST_F(GalleryTest, TablesAreMadeAllOrNone) {
    const std::string path = Path("half.mdb");
    CDaoDatabase db;
    db.Create(path);
    // A table in the way makes the third creation fail.
    ExecuteSql(db.Connection(), "CREATE TABLE HAP (x INTEGER)");
    EXPECT_THROW(GalleryDbHelper::CreateTables(db), CDaoException);
    // Only the table that was in the way is left; those made before the failure have been undone
    // with it.
    EXPECT_EQ(Tables(db), std::vector<std::string>{"HAP"});
    db.Close();
    CDaoDatabase again;
    EXPECT_THROW(GalleryDbHelper::OpenDatabase(again, path), CDaoException);
}

TEST_F(GalleryTest, OpenRefusesFilesThatAreNoGalleryDatabase) {
    db_.Close();
    GalleryDbHelper::OpenDatabase(db_, dbPath_);
    EXPECT_EQ(Tables(db_), (std::vector<std::string>{"HAP", "HDP", "PVP"}));
    // Without one column of one table it is no gallery database.
    ExecuteSql(db_.Connection(), "ALTER TABLE PVP DROP COLUMN hapcategoryid");
    db_.Close();
    const std::string noise = RandomBytes(6101, 4096);
    WriteAll(Path("noise.mdb"), noise);
    // SQLite itself opens a file of zero bytes as an empty database, so the refusal has to come
    // from the check for the tables.
    WriteAll(Path("empty.mdb"), "");
    for (const std::string& path : {dbPath_, Path("noise.mdb"), Path("empty.mdb")}) {
        CDaoDatabase db;
        EXPECT_THROW(GalleryDbHelper::OpenDatabase(db, path), CDaoException) << path;
        // A refused file must not leave the object open, or the caller could go on working with
        // it.
        EXPECT_FALSE(db.IsOpen());
    }
    // The attempt to open a foreign file must not have written to it.
    EXPECT_EQ(ReadAll(Path("noise.mdb")), noise);
}

TEST_F(GalleryTest, CreateOverAnExistingFileFailsAndLeavesItUnchanged) {
    AddHdp("/f", "kept.hdp");
    db_.Close();
    const std::string before = ReadAll(dbPath_);
    CDaoDatabase db;
    EXPECT_THROW(GalleryDbHelper::CreateDatabase(db, dbPath_), CDaoException);
    EXPECT_EQ(ReadAll(dbPath_), before);
    GalleryDbHelper::OpenDatabase(db_, dbPath_);
    EXPECT_EQ(Names(GalleryQuery::WholeTable(FILETYPE_HDP)), std::vector<std::string>{"kept.hdp"});
}

}  // namespace
