/*
 * Tests CDaoRecordset through a small derived record over table T: adding, editing, deleting,
 * moving and selecting. Changes go through the record set, while Rows reads the table with plain
 * SQL, so a mistake in the record set cannot hide itself. Some tests also change rows with direct
 * SQL while a record set is open, to fix what it does with data that moved under it.
 */
#include "DaoRecordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "DaoException.h"
#include "DaoStatement.h"
#include "DaoTableDef.h"
#include "DaoTestDir.h"

namespace {

// The members are the buffer for the current row. The set tells fields apart by the member's
// address, as in IsFieldNull(&rec.name).
class ItemRecord : public CDaoRecordset {
public:
    using CDaoRecordset::CDaoRecordset;
    void DoFieldExchange(CDaoFieldExchange& fx) override {
        // The 5 is the longest text allowed, the same as for the column made in SetUp.
        fx.Text("name", name, 5);
        fx.Double("size", size);
        fx.DateTime("date", date);
        fx.Short("id", id);
    }
    std::string name;
    double size = 0;
    COleDateTime date;
    short id = 0;
};

class DaoRecordsetTest : public DaoTestDir {
protected:
    void SetUp() override {
        DaoTestDir::SetUp();
        db_.Create(Path("r.mdb"));
        CDaoTableDef def(&db_);
        def.Create("T");
        def.CreateField("name", dbText, 5);
        def.CreateField("size", dbDouble, 8);
        def.CreateField("date", dbDate, 8);
        def.CreateField("id", dbInteger, 2);
        def.Append();
    }

    // Leaves size and date untouched, so such a row reads "name|0.0|NULL|id" in Rows.
    void Add(const std::string& name, short id) {
        ItemRecord rec(&db_);
        rec.Open({"T", "", {}, ""});
        rec.AddNew();
        rec.name = name;
        rec.id = id;
        rec.Update();
    }

    // One row per line, "name|size|date|id" with NULL spelled out, as typed
    // by hand rather than through the record set.
    std::vector<std::string> Rows() {
        // coalesce is needed because joining with NULL makes the whole line NULL. The order by
        // rowid is the order of adding here.
        DaoStatement stmt(db_.Connection(),
                          "SELECT coalesce(name,'NULL') || '|' || coalesce(size,'NULL') || '|' ||"
                          " coalesce(date,'NULL') || '|' || coalesce(id,'NULL') FROM T"
                          " ORDER BY rowid");
        std::vector<std::string> rows;
        while (stmt.Step()) {
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
        }
        return rows;
    }

    // The names in the order the set visits them. A select holds the table, a condition with ?
    // marks, the values for these and the column to order by.
    std::vector<std::string> Walk(const DaoSelect& select) {
        ItemRecord rec(&db_);
        rec.Open(select);
        std::vector<std::string> names;
        for (; !rec.IsEOF(); rec.MoveNext()) {
            names.push_back(rec.name);
        }
        return names;
    }

    CDaoDatabase db_;
};

TEST_F(DaoRecordsetTest, AddNewStoresWhatWasSetAndNullForTheRest) {
    ItemRecord rec(&db_);
    rec.Open({"T", "", {}, ""});
    // An empty set is at both ends at once.
    EXPECT_TRUE(rec.IsEOF());
    EXPECT_TRUE(rec.IsBOF());
    rec.AddNew();
    rec.name = "ab";
    rec.date = COleDateTime(2024, 2, 29, 13, 5, 9);
    rec.id = 7;
    rec.Update();
    rec.AddNew();  // the same fields set again, other values
    rec.name = "cd";
    rec.date = COleDateTime(2001, 1, 2, 3, 4, 5);
    rec.id = 8;
    rec.Update();
    // The date and id of the row before must not carry over: this row ends with a NULL date and id
    // 0.
    rec.AddNew();
    rec.name = "";  // the empty value of a new row is NULL
    rec.size = 2.5;
    rec.Update();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ab|0.0|2024-02-29 13:05:09|7", "cd|0.0|2001-01-02 03:04:05|8",
                                                "NULL|2.5|NULL|0"}));
    // The added rows join the set; the position stayed at the end.
    EXPECT_TRUE(rec.IsEOF());
    // Loads the last row, which shows that the set knows about rows added after it was opened.
    rec.MoveLast();
    EXPECT_EQ(rec.size, 2.5);
    EXPECT_TRUE(rec.IsFieldNull(&rec.name));
    EXPECT_EQ(rec.date.GetStatus(), COleDateTime::null);
}

TEST_F(DaoRecordsetTest, EditWritesChangesAndNullsOnly) {
    Add("ab", 1);
    // Someone else changes the size between our read and our update.
    ItemRecord rec(&db_);
    rec.Open({"T", "", {}, ""});
    rec.Edit();
    // Comes after Edit has begun. The 42 survives the Update, which proves that fields not changed
    // in the record are not written back.
    ExecuteSql(db_.Connection(), "UPDATE T SET size = 42");
    rec.id = 2;
    rec.SetFieldNull(&rec.name);
    rec.Update();
    EXPECT_EQ(Rows(), std::vector<std::string>{"NULL|42.0|NULL|2"});
    EXPECT_TRUE(rec.IsFieldNull(&rec.name));
    EXPECT_EQ(rec.size, 42.0);  // the row was read again
    rec.Edit();
    // The member is an empty string in both cases, so only this flag separates an empty text from
    // NULL.
    rec.SetFieldNull(&rec.name, false);  // an empty text, not NULL
    rec.Update();
    EXPECT_EQ(Rows(), std::vector<std::string>{"|42.0|NULL|2"});
}

TEST_F(DaoRecordsetTest, TooLongTextFailsTheUpdateAndWritesNothing) {
    Add("abcde", 1);
    ItemRecord rec(&db_);
    rec.Open({"T", "", {}, ""});
    rec.Edit();
    rec.name = "abcdef";
    // A good change beside the bad one: the id must stay 1, as the update is written whole or not
    // at all.
    rec.id = 9;
    EXPECT_THROW(rec.Update(), CDaoException);
    // The failed edit is still pending and is dropped before a new row is begun.
    rec.CancelUpdate();
    rec.AddNew();
    rec.name = "ééééé";  // five characters, ten bytes
    EXPECT_NO_THROW(rec.Update());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"abcde|0.0|NULL|1", "ééééé|0.0|NULL|0"}));
}

TEST_F(DaoRecordsetTest, WalkSkipsRowsDeletedMeanwhileAndDeleteAddressesItsRow) {
    for (const char* name : {"a", "b", "c", "d"}) {
        Add(name, 0);
    }
    ItemRecord rec(&db_);
    rec.Open({"T", "", {}, ""});
    std::vector<std::string> seen;
    for (; !rec.IsEOF(); rec.MoveNext()) {
        seen.push_back(rec.name);
        if (rec.name == "a") {
            // b goes while the set stands on a, so the next move has to step over it to c.
            ExecuteSql(db_.Connection(), "DELETE FROM T WHERE name = 'b'");
            rec.Delete();
            // After Delete there is no current row to edit, yet MoveNext still goes on from the
            // same place.
            EXPECT_THROW(rec.Edit(), CDaoException);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"c|0.0|NULL|0", "d|0.0|NULL|0"}));
    // From the end, one step back lands on the last row.
    rec.MovePrev();
    EXPECT_EQ(rec.name, "d");
    rec.MoveFirst();
    EXPECT_EQ(rec.name, "c");
    rec.MovePrev();  // c is the first row left: now before it
    EXPECT_TRUE(rec.IsBOF());
    EXPECT_THROW(rec.MovePrev(), CDaoException);
}

TEST_F(DaoRecordsetTest, SelectBindsItsValuesAndOrdersByFoldedText) {
    for (const char* name : {"b", "A", "c'--", "a\"x"}) {
        Add(name, 1);
    }
    EXPECT_EQ(Walk({"T", "", {}, "name"}), (std::vector<std::string>{"A", "a\"x", "b", "c'--"}));
    // Put straight into the SQL, the quote would end the string and the dashes start a comment; as
    // a bound value they are plain text.
    EXPECT_EQ(Walk({"T", "name = ?", {std::string("c'--")}, ""}),
              std::vector<std::string>{"c'--"});
    // Equality in a condition keeps case: "a" does not find the row "A".
    EXPECT_EQ(Walk({"T", "name = ?", {std::string("a")}, ""}), std::vector<std::string>{});
    ItemRecord rec(&db_);
    EXPECT_THROW(rec.Open({"T", "", {}, "nosuch"}), CDaoException);
    EXPECT_THROW(rec.Open({"Missing", "", {}, ""}), CDaoException);
    // Neither AddNew nor Edit came before, so there is nothing to update.
    EXPECT_THROW(rec.Update(), CDaoException);
}

}  // namespace
