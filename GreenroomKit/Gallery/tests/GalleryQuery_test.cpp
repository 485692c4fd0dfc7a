/*
 * Checks the row selections offered for the gallery tables: one file, one category, an order, and
 * a typed condition. The selections are mostly judged by the file names they return from a small
 * table, which covers the translated SQL and its parameters together. The condition tests share
 * three rows set up by their fixture. Texts outside the dialect must fail with an exception and
 * leave the table as it was.
 */
#include "GalleryQuery.h"

#include <gtest/gtest.h>

#include "DaoException.h"
#include "DecimalCommaLocale.h"
#include "GalleryTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(GalleryTest, SingleFileSelectsExactlyItsOwnRow) {
    // Names that are not UTF-8 are stored and compared as their bytes.
    const char* names[] = {"a\"b.hdp", "x' OR 1=1 --.hdp", "A.hdp", "a.hdp", "q\"\" OR \"\"=\"",
                           "a\xfe.hdp", "a\xff.hdp"};
    // The names hold quotes, comment signs and SQL conditions, which would select other rows if
    // they were pasted into the query. "A.hdp" and "a.hdp" are separate rows, so the comparison
    // must not fold case.
    for (const char* name : names) {
        AddHdp("/home/u/heads", name);
    }
    // The same name in a folder that differs only in case; it must not turn up in the search for
    // "A.hdp" below.
    AddHdp("/home/u/Heads", "A.hdp");
    for (const char* name : names) {
        EXPECT_EQ(Names(GalleryQuery::SingleFile(FILETYPE_HDP, "/home/u/heads", name)),
                  Strings{name});
    }
    // The folder is compared exactly as given, so a slash at the end already makes it another
    // folder.
    EXPECT_EQ(Names(GalleryQuery::SingleFile(FILETYPE_HDP, "/home/u/heads/", "A.hdp")),
              Strings{});
    EXPECT_EQ(Names(GalleryQuery::SingleFile(FILETYPE_HDP, "/home/u/HEADS", "A.hdp")),
              Strings{});
}

TEST_F(GalleryTest, CategoryAndOrderSelections) {
    AddHdp("/f", "b.hdp", "beta", 2);
    AddHdp("/f", "a.hdp", "Alpha", 0);
    AddHdp("/f", "c.hdp", "", 2);
    EXPECT_EQ(Names(GalleryQuery::Category(FILETYPE_HDP, 2)), (Strings{"b.hdp", "c.hdp"}));
    EXPECT_EQ(Names(GalleryQuery::Category(FILETYPE_HDP, 0)), Strings{"a.hdp"});
    // A category of -1 stands for the whole table, whereas 0 is a category like the others.
    EXPECT_EQ(Names(GalleryQuery::Category(FILETYPE_HDP, -1)).size(), 3u);
    // A NULL title sorts first; "Alpha" before "beta" with case folded.
    EXPECT_EQ(Names(GalleryQuery::OrderedBy(GalleryQuery::WholeTable(FILETYPE_HDP), "title")),
              (Strings{"c.hdp", "a.hdp", "b.hdp"}));
    // The column's name is accepted in another case than the table's.
    EXPECT_EQ(Names(GalleryQuery::OrderedBy(GalleryQuery::Category(FILETYPE_HDP, 2), "FileName")),
              (Strings{"b.hdp", "c.hdp"}));
    // This column belongs to the project table, not to this one, so the name has to be checked
    // against the table at hand.
    EXPECT_THROW(GalleryQuery::OrderedBy(GalleryQuery::WholeTable(FILETYPE_HDP), "hdpname"),
                 CDaoException);
    EXPECT_THROW(GalleryQuery::OrderedBy(GalleryQuery::WholeTable(FILETYPE_HDP), "title; --"),
                 CDaoException);
}

// Three rows that differ in name, title, size, date and category, so that a condition can be
// judged by which of them it returns.
class GalleryWhereTest : public GalleryTest {
protected:
    void SetUp() override {
        GalleryTest::SetUp();
        struct Row {
            const char* name;
            const char* title;
            double size;
            COleDateTime date;
            short categoryid;
        };
        const Row rows[] = {
            {"Anna.hdp", "Été", 5000, COleDateTime(2020, 3, 1, 10, 0, 0), 1},
            {"bob.hdp", "say \"hi\"", 12000, COleDateTime(2021, 7, 15, 0, 0, 0), 2},
            {"cleo.hdp", "", 800, COleDateTime(2019, 12, 31, 23, 59, 59), 3},
        };
        for (const Row& row : rows) {
            HDPRecord rec(&db_);
            rec.Open(GalleryQuery::WholeTable(FILETYPE_HDP));
            rec.AddNew();
            rec.filename = row.name;
            rec.filefolder = "/g";
            rec.title = row.title;
            rec.size = row.size;
            rec.date = row.date;
            rec.categoryid = row.categoryid;
            // Stores a real NULL, for which comparisons are neither true nor false; the NOT case
            // below depends on it.
            if (rec.title.empty()) {
                rec.SetFieldNull(&rec.title);
            }
            rec.Update();
        }
    }
};

// Anna's row is dated 10:00 on 03/01/2020, later than the midnight that #03/01/2020# means, so ">"
// includes it. Bob's is exactly midnight of 07/15/2021, so "<" leaves it out.
TEST_F(GalleryWhereTest, WhereTextsPickTheirRows) {
    struct Case {
        const char* where;
        Strings names;
    };
    // The precedence cases give other rows if grouped wrongly. With OR first, category 1 or 2 and
    // size below 1000 would match nothing, as Anna has 5000 and bob 12000. With NOT over the whole
    // AND, cleo would join bob. In the case with NOT and Like "s*", cleo is missing because NOT of
    // NULL is still NULL.
    const Case cases[] = {
        {"", {"Anna.hdp", "bob.hdp", "cleo.hdp"}},
        {"[filename] Like \"*.*\"", {"Anna.hdp", "bob.hdp", "cleo.hdp"}},
        {"[filename] Like \"a*\"", {"Anna.hdp"}},
        {"[title] Like \"say \"\"hi\"\"*\"", {"bob.hdp"}},
        {"[title] Like \"é*\"", {"Anna.hdp"}},
        {"[filename] Like \"*.*\" AND [size] > 4000 ", {"Anna.hdp", "bob.hdp"}},
        {"[filename] Like \"*.*\" AND [size] = 5000 ", {"Anna.hdp"}},
        {"[size] < -1", {}},
        {"[size] < 800.5", {"cleo.hdp"}},
        {"[date] > #03/01/2020# AND [date] < #07/15/2021# ", {"Anna.hdp"}},
        {"[date] > #1/1/2020# AND [date] < #12/31/2021# ", {"Anna.hdp", "bob.hdp"}},
        {"[title] = \"ÉTÉ\"", {"Anna.hdp"}},
        // AND binds tighter than OR, NOT tighter than AND.
        {"[categoryid] = 1 OR [categoryid] = 2 AND [size] < 1000", {"Anna.hdp"}},
        {"NOT [categoryid] = 1 AND [size] > 1000", {"bob.hdp"}},
        {"[filename] Like \"*\" AND NOT [title] Like \"s*\" ", {"Anna.hdp"}},
        {"[filename] Like \"*\" or [TITLE] like \"x\" ", {"Anna.hdp", "bob.hdp", "cleo.hdp"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(GalleryQuery::Where(FILETYPE_HDP, c.where)), c.names) << c.where;
    }
}

// The program takes its locale from the environment: a number of a query is
// read alike under one that writes a decimal comma.
TEST_F(GalleryWhereTest, NumbersReadAlikeUnderADecimalCommaLocale) {
    const DecimalCommaLocale locale;
    if (locale.Name().empty()) GTEST_SKIP() << "no locale with a decimal comma on this host";
    // A reader that follows the locale would stop at the point and take 800. Cleo's size is
    // exactly 800 and not below that, so the row would be missing.
    EXPECT_EQ(Names(GalleryQuery::Where(FILETYPE_HDP, "[size] < 800.5")), Strings{"cleo.hdp"});
    // Cut at the point, the bounds would be 4999 and 5000, and Anna's 5000 would fail the second
    // one.
    EXPECT_EQ(Names(GalleryQuery::Where(FILETYPE_HDP, "[size] > 4999.5 AND [size] < 5000.5")), Strings{"Anna.hdp"});
}

TEST_F(GalleryWhereTest, LongChainsOfOneOperatorStillRun) {
    std::string ors = "[size] = 1";
    std::string ands = "[categoryid] = 1";
    std::string nots = "[categoryid] = 1";
    // Far beyond the nesting depth at which SQLite's parser gives up, so this passes only while
    // chains stay flat. `nots` gains two NOTs a round, 600 in the end.
    for (int i = 0; i < 300; ++i) {
        ors += " OR [size] = 1";
        ands += " AND [categoryid] = 1";
        nots = "NOT NOT " + nots;
    }
    // No row has size 1, so only the comparison at the very end of the chain can find Anna.
    EXPECT_EQ(Names(GalleryQuery::Where(FILETYPE_HDP, ors + " OR [size] = 5000")),
              Strings{"Anna.hdp"});
    EXPECT_EQ(Names(GalleryQuery::Where(FILETYPE_HDP, ands)), Strings{"Anna.hdp"});
    EXPECT_EQ(Names(GalleryQuery::Where(FILETYPE_HDP, nots)), Strings{"Anna.hdp"});
    // One more makes 601 NOTs, an odd number, so the condition is reversed.
    EXPECT_EQ(Names(GalleryQuery::Where(FILETYPE_HDP, "NOT " + nots)),
              (Strings{"bob.hdp", "cleo.hdp"}));
}

TEST_F(GalleryWhereTest, TextsOutsideTheDialectAreRefused) {
    // Among them are a month 13, a February 29 in a year without one, a number ending in its
    // point, and "1e3", which is read as 1 followed by the unknown word "e".
    const char* refused[] = {
        "; DROP TABLE HDP",
        "[filename] Like \"*\"; DROP TABLE HDP",
        "[filename] Like \"*\" -- comment",
        "[hdpname] Like \"x*\"",
        "[filename] Like 'a*'",
        "[filename]",
        "[filename] <> \"a\"",
        "[filename] >= \"a\"",
        "[filename] Like \"a",
        "[filename] = [size] AND",
        "([size] > 1)",
        "[size] > 1 UNION SELECT 1",
        "[date] > #13/01/2020#",
        "[date] > #02/29/2021#",
        "[date] > ##",
        "[size] = 1.",
        "[filename] Like \"x\" AND [size] = 1e3",
        "[filename",
    };
    for (const char* where : refused) {
        EXPECT_THROW(GalleryQuery::Where(FILETYPE_HDP, where), CDaoException) << where;
    }
    // The project table has the pack columns.
    EXPECT_NO_THROW(GalleryQuery::Where(FILETYPE_PVP, "[hdpname] Like \"x*\""));
    // The texts with DROP TABLE have had no effect: the table still has its three rows.
    EXPECT_EQ(Names(GalleryQuery::WholeTable(FILETYPE_HDP)).size(), 3u);
}

// The unclosed bracket is inside a quoted text, which the translator hands on as a parameter
// without looking at the pattern. The error can therefore come up as late as the moment the
// pattern is applied to a row.
TEST_F(GalleryWhereTest, BadLikePatternFailsTheOpen) {
    HDPRecord rec(&db_);
    EXPECT_THROW(rec.Open(GalleryQuery::Where(FILETYPE_HDP, "[filename] Like \"[a\"")),
                 CDaoException);
}

}  // namespace
