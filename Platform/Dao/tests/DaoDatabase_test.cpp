/*
 * Tests CDaoDatabase on real files: creating, opening against a layout, transactions, deferred
 * syncs and walks. Each test works in the temporary folder of its fixture, and most of those that
 * need a ready table get one from MakeDatabase. Where it matters what reached the file, the
 * sqlite3 tool reads it from a process of its own, which sees committed data only.
 */
#include "DaoDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

#include "DaoException.h"
#include "DaoStatement.h"
#include "DaoTableDef.h"
#include "DaoTestDir.h"
#include "DaoWalk.h"
#include "Sqlite3Cli.h"

namespace {

// Used both to build the table and, through kLayout, as what Open demands of a file.
const DaoFieldInfo kFields[] = {{"name", dbText, 20}, {"size", dbDouble, 8}};
const DaoTableLayout kLayout[] = {{"T", kFields}};

class DaoDatabaseTest : public DaoTestDir {
protected:
    // A database with table T of kFields, closed.
    std::string MakeDatabase(const std::string& name) {
        CDaoDatabase db;
        db.Create(Path(name));
        CDaoTableDef def(&db);
        def.Create("T");
        for (const DaoFieldInfo& f : kFields) {
            def.CreateField(f.name, f.type, f.size);
        }
        def.Append();
        return Path(name);
    }
};

TEST_F(DaoDatabaseTest, CreateRefusesAnExistingFileAndLeavesItAlone) {
    const std::string path = Path("FaceVault.mdb");
    WriteAll(path, "precious bytes");
    CDaoDatabase db;
    EXPECT_THROW(db.Create(path), CDaoException);
    EXPECT_FALSE(db.IsOpen());
    // The refusal has to come before anything is truncated or written.
    EXPECT_EQ(ReadAll(path), "precious bytes");
}

TEST_F(DaoDatabaseTest, OpenRefusesWhatIsNotAGoodDatabase) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    const std::string noise = RandomBytes(19, 8192);
    WriteAll(Path("noise.mdb"), noise);
    WriteAll(Path("empty.mdb"), "");
    {
        // An SQLite file whose table lacks the column "size".
        CDaoDatabase db;
        db.Create(Path("narrow.mdb"));
        CDaoTableDef def(&db);
        def.Create("T");
        def.CreateField("name", dbText, 20);
        def.Append();
    }
    {
        CDaoDatabase db;
        db.Create(Path("notable.mdb"));
    }
    // In turn: no database at all, a file of no bytes, a table short of a column, a database
    // without the table, and no file.
    for (const char* name : {"noise.mdb", "empty.mdb", "narrow.mdb", "notable.mdb", "missing.mdb"}) {
        CDaoDatabase db;
        EXPECT_THROW(db.Open(Path(name), kLayout), CDaoException) << name;
        EXPECT_FALSE(db.IsOpen()) << name;
    }
    // A refused Open must not write either. SQLite itself would by default create a missing file
    // and take an empty one for an empty database.
    EXPECT_EQ(ReadAll(Path("noise.mdb")), noise);
    EXPECT_EQ(std::filesystem::file_size(Path("empty.mdb")), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path("missing.mdb")));
}

TEST_F(DaoDatabaseTest, OpenedConnectionHasNoDoubleQuotedStringsAndOneFileWhenClosed) {
    const std::string path = MakeDatabase("g.mdb");
    CDaoDatabase db;
    db.Open(path, kLayout);
    // "name" is the column; "nosuch" is no string but an unknown column.
    ExecuteSql(db.Connection(), "INSERT INTO T (name) VALUES ('a')");
    // By default SQLite reads an unknown name in double quotes as a string, so a misspelt column
    // would pass unnoticed; here it has to be an error.
    EXPECT_NO_THROW(ExecuteSql(db.Connection(), "SELECT \"name\" FROM T"));
    EXPECT_THROW(ExecuteSql(db.Connection(), "SELECT \"nosuch\" FROM T"), CDaoException);
    DaoStatement mode(db.Connection(), "PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    // In this mode the rollback journal is deleted at the end of a transaction, and no write-ahead
    // log stays beside the database.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0)), "delete");
    db.Close();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        files.push_back(entry.path().filename());
    }
    // A journal or log left behind would show up as a second name.
    EXPECT_EQ(files, std::vector<std::string>{"g.mdb"});
}

TEST_F(DaoDatabaseTest, RolledBackTablesLeaveNothing) {
    CDaoDatabase db;
    db.Create(Path("r.mdb"));
    // A is appended inside the transaction, while B is still being built when it ends. The two
    // refused fields must leave the transaction open, or Rollback would have nothing to undo.
    db.BeginTrans();
    CDaoTableDef def(&db);
    def.Create("A");
    def.CreateField("x", dbInteger, 2);
    def.Append();
    def.Create("B");
    def.CreateField("y", dbText, 10);
    EXPECT_THROW(def.CreateField("Y", dbText, 10), CDaoException);  // names ignore case
    EXPECT_THROW(def.CreateField("z", dbText, 256), CDaoException);
    db.Rollback();
    // sqlite_schema has a row for each table and index, so 0 means that A is gone as well.
    DaoStatement count(db.Connection(), "SELECT count(*) FROM sqlite_schema");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(sqlite3_column_int(count.get(), 0), 0);
}

int Synchronous(CDaoDatabase& db) {
    DaoStatement mode(db.Connection(), "PRAGMA synchronous");
    return mode.Step() ? sqlite3_column_int(mode.get(), 0) : -1;
}

// Deferred syncs hold across the file's creation (which closes first) and
// end at EndDeferredSyncs, with what was written in the file.
TEST_F(DaoDatabaseTest, DeferredSyncsLastUntilTheirEnd) {
    CDaoDatabase db;
    // Called before there is a connection, so the setting must carry over to the one that Create
    // leaves open.
    db.DeferSyncs();
    db.Create(Path("b.mdb"));
    EXPECT_EQ(Synchronous(db), 0);
    ExecuteSql(db.Connection(), "CREATE TABLE T (x)");
    ExecuteSql(db.Connection(), "INSERT INTO T VALUES (7)");
    EXPECT_TRUE(db.EndDeferredSyncs());
    EXPECT_EQ(Synchronous(db), 2);
    db.Close();
    // The second connection must start with full syncs: the deferral does not outlast its end.
    db.Open(Path("b.mdb"), {});
    EXPECT_EQ(Synchronous(db), 2);
    EXPECT_EQ(Sqlite3Cli(Path("b.mdb"), "SELECT x FROM T"), "7\n");
}

// A walk commits what it did, also when it is left by an exception; inside
// a transaction already open it leaves that one to its owner.
TEST_F(DaoDatabaseTest, AWalkKeepsItsChangesAndLeavesAnOpenTransactionOpen) {
    const std::string path = MakeDatabase("w.mdb");
    CDaoDatabase db;
    db.Open(path, kLayout);
    // The walk is destroyed while the exception unwinds, before the handler is entered, so its
    // commit has to happen in that destruction.
    try {
        CDaoWalk walk(&db);
        EXPECT_TRUE(db.InTransaction());
        ExecuteSql(db.Connection(), "INSERT INTO T (name) VALUES ('kept')");
        throw std::runtime_error("left early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Sqlite3Cli(path, "SELECT name FROM T"), "kept\n");

    // The transaction now belongs to the test. Had the inner walk committed, Rollback could not
    // bring back the deleted row that the last check looks for.
    db.BeginTrans();
    {
        CDaoWalk walk(&db);
        ExecuteSql(db.Connection(), "DELETE FROM T");
    }
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_EQ(Sqlite3Cli(path, "SELECT name FROM T"), "kept\n");
}

}  // namespace
