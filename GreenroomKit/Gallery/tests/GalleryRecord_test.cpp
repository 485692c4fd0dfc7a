/*
 * Runs the gallery's record classes against a real database: starting values, a full round trip of
 * the project fields, text length limits, and nulls and duplicates. The GalleryTest fixture gives
 * each test a new database in db_, so row counts start from zero. A row is written by Open,
 * AddNew, setting members, then Update. It is read through the same members, which hold the
 * current row after Open, MoveFirst or MoveNext.
 */
#include "GalleryRecord.h"

#include <gtest/gtest.h>

#include "DaoException.h"
#include "GalleryTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(GalleryTest, ConstructedRecordsHoldTheirStartingValues) {
    PVPRecord project(&db_);
    HDPRecord head(&db_);
    HAPRecord animation(&db_);
    // The project's 30 fields are 23 texts, one size, three dates and three category ids, the same
    // ones the round trip below fills.
    EXPECT_EQ(project.m_nFields, 30);
    EXPECT_EQ(head.m_nFields, 14);
    EXPECT_EQ(animation.m_nFields, 14);
    EXPECT_EQ(project.m_nDefaultType, dbOpenDynaset);
    EXPECT_EQ(project.GetDefaultDBName(), "FaceVault.mdb");
    EXPECT_EQ(project.GetDefaultSQL(), "[PVP]");
    EXPECT_EQ(head.GetDefaultDBName(), "");
    EXPECT_EQ(head.GetDefaultSQL(), "[BMPINFO]");
    EXPECT_EQ(project.size, 0.0);
    EXPECT_EQ(project.date.GetDateValue(), 0.0);
    EXPECT_EQ(project.tpdate.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(project.hapcategoryid, 0);
    EXPECT_TRUE(project.filename.empty() && project.hdpcategory.empty());
}

// Every field through a record class and back: a member bound to the wrong
// column shows up as a value in the wrong place.
TEST_F(GalleryTest, EveryProjectFieldReadsBackFromItsOwnColumn) {
    PVPRecord rec(&db_);
    rec.Open(GalleryQuery::WholeTable(FILETYPE_PVP));
    rec.AddNew();
    // Position decides the value: entry i gets "text" plus i, from "text0" to "text22". readTexts
    // below must list the members in the same order, or the comparison pairs the wrong ones.
    std::string* texts[] = {&rec.filename,   &rec.filefolder, &rec.tpfilepath,  &rec.keyword,
                            &rec.comment,    &rec.author,     &rec.title,       &rec.company,
                            &rec.category,   &rec.hdpname,    &rec.hapname,     &rec.hdpkeyword,
                            &rec.hdpcomment, &rec.hdpauthor,  &rec.hdptitle,    &rec.hdpcompany,
                            &rec.hdpcategory, &rec.hapkeyword, &rec.hapcomment, &rec.hapauthor,
                            &rec.haptitle,   &rec.hapcompany, &rec.hapcategory};
    for (size_t i = 0; i < std::size(texts); ++i) {
        *texts[i] = "text" + std::to_string(i);
    }
    rec.size = 1234.0;
    // The three dates differ in each component, so two swapped date columns cannot pass.
    rec.date = COleDateTime(2020, 1, 2, 3, 4, 5);
    rec.cdate = COleDateTime(2019, 6, 7, 8, 9, 10);
    rec.tpdate = COleDateTime(2021, 11, 12, 13, 14, 15);
    rec.categoryid = 3;
    rec.hdpcategoryid = 4;
    rec.hapcategoryid = 5;
    rec.Update();

    // A second record object is used so that the values come from the database and not from what
    // is still in rec's members.
    PVPRecord back(&db_);
    back.Open(GalleryQuery::WholeTable(FILETYPE_PVP));
    ASSERT_FALSE(back.IsEOF());
    std::string* readTexts[] = {
        &back.filename,    &back.filefolder, &back.tpfilepath, &back.keyword,    &back.comment,
        &back.author,      &back.title,      &back.company,    &back.category,   &back.hdpname,
        &back.hapname,     &back.hdpkeyword, &back.hdpcomment, &back.hdpauthor,  &back.hdptitle,
        &back.hdpcompany,  &back.hdpcategory, &back.hapkeyword, &back.hapcomment, &back.hapauthor,
        &back.haptitle,    &back.hapcompany, &back.hapcategory};
    for (size_t i = 0; i < std::size(readTexts); ++i) {
        EXPECT_EQ(*readTexts[i], "text" + std::to_string(i));
    }
    EXPECT_EQ(back.size, 1234.0);
    EXPECT_EQ(back.date.ToDbText(), "2020-01-02 03:04:05");
    EXPECT_EQ(back.cdate.ToDbText(), "2019-06-07 08:09:10");
    EXPECT_EQ(back.tpdate.ToDbText(), "2021-11-12 13:14:15");
    EXPECT_EQ(back.categoryid, 3);
    EXPECT_EQ(back.hdpcategoryid, 4);
    EXPECT_EQ(back.hapcategoryid, 5);
}

TEST_F(GalleryTest, DeclaredTextSizesHold) {
    struct Case {
        std::string PVPRecord::*member;
        size_t length;
        bool fits;
    };
    const Case cases[] = {
        {&PVPRecord::keyword, 128, true},     {&PVPRecord::keyword, 129, false},
        {&PVPRecord::hdpkeyword, 255, true},  {&PVPRecord::hdpkeyword, 256, false},
        {&PVPRecord::title, 256, false},      {&PVPRecord::filefolder, 255, true},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps an edit left behind by a refused Update from reaching
        // the next one.
        PVPRecord rec(&db_);
        rec.Open(GalleryQuery::WholeTable(FILETYPE_PVP));
        rec.AddNew();
        rec.filename = "p.pvp";
        // The filler is a one-byte letter, so the length is the same whether it is counted in
        // bytes or in characters.
        rec.*c.member = std::string(c.length, 'k');
        if (c.fits) {
            EXPECT_NO_THROW(rec.Update()) << c.length;
        } else {
            EXPECT_THROW(rec.Update(), CDaoException) << c.length;
        }
    }
    PVPRecord rec(&db_);
    rec.Open(GalleryQuery::WholeTable(FILETYPE_PVP));
    int rows = 0;
    for (; !rec.IsEOF(); rec.MoveNext()) {
        ++rows;
    }
    // Three of the six cases fit (128, 255 and 255), so three rows also prove that a refused
    // Update stored nothing.
    EXPECT_EQ(rows, 3);
}

TEST_F(GalleryTest, NewRowsKeepNullsAndTheCutCategoryId) {
    HAPRecord rec(&db_);
    rec.Open(GalleryQuery::WholeTable(FILETYPE_HAP));
    rec.AddNew();
    rec.filename = "s.hap";
    rec.title = "kept";
    rec.SetFieldNull(&rec.tpfilepath);
    // The column is a 16-bit number: 70000 - 65536 leaves 4464, which is what must read back.
    rec.categoryid = static_cast<short>(70000);
    rec.Update();
    rec.MoveFirst();
    EXPECT_EQ(rec.categoryid, 4464);
    EXPECT_TRUE(rec.IsFieldNull(&rec.tpfilepath));
    // cdate was never assigned and tpfilepath was set to null outright; both must end up null,
    // while the assigned title must not.
    EXPECT_TRUE(rec.IsFieldNull(&rec.cdate));
    EXPECT_FALSE(rec.IsFieldNull(&rec.title));
    // No uniqueness rule: the same file twice is two rows.
    AddHdp("/f", "same.hdp");
    AddHdp("/f", "same.hdp");
    EXPECT_EQ(Names(GalleryQuery::SingleFile(FILETYPE_HDP, "/f", "same.hdp")),
              (Strings{"same.hdp", "same.hdp"}));
}

}  // namespace
