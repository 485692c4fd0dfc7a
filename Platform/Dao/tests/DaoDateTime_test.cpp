/*
 * Tests COleDateTime in three ways: known date values against their database text in both
 * directions, input that has to end as invalid, and Format under more than one locale.
 */
#include <gtest/gtest.h>

#include "DecimalCommaLocale.h"
#include "OleDateTime.h"

namespace {

TEST(OleDateTime, DateValuesAndTheirDatabaseText) {
    struct Case {
        double value;
        const char* text;
    };
    // 60 and 61 are neighbouring days because 1900 had no 29 February. The last value is the final
    // second of the range, 86399 / 86400 into its day.
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},      {1.5, "1899-12-31 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},    {2.0, "1900-01-01 00:00:00"},
        {60.0, "1900-02-28 00:00:00"},     {61.0, "1900-03-01 00:00:00"},
        {45351.75, "2024-02-29 18:00:00"}, {2958465.999988426, "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        COleDateTime date(c.value);
        EXPECT_EQ(date.ToDbText(), c.text) << c.value;
        COleDateTime parsed = COleDateTime::ParseDbText(c.text);
        ASSERT_EQ(parsed.GetStatus(), COleDateTime::valid) << c.text;
        // A millionth of a day is under a tenth of a second, so a result one second off fails.
        EXPECT_NEAR(parsed.GetDateValue(), c.value, 1e-6) << c.text;
    }
}

TEST(OleDateTime, OutOfRangeOrMalformedIsInvalid) {
    // The first four have the right shape but a field out of range; the next two break the shape,
    // and the year 99 lies below the lowest one allowed.
    const char* texts[] = {"2024-02-30 00:00:00", "2023-02-29 00:00:00", "2024-13-01 00:00:00",
                           "2024-01-01 24:00:00", "2024-01-01T00:00:00", "2024-1-01 00:00:00",
                           "0099-12-31 00:00:00", ""};
    for (const char* text : texts) {
        EXPECT_EQ(COleDateTime::ParseDbText(text).GetStatus(), COleDateTime::invalid) << text;
    }
    EXPECT_EQ(COleDateTime(3e6).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2024, 4, 31, 0, 0, 0).GetStatus(), COleDateTime::invalid);
}

// The forms are the program's own, written alike in every locale: the
// program takes its locale from the environment, and one without AM and PM
// would leave an hour of the twelve-hour clock ambiguous.
TEST(OleDateTime, FormatsWithStrftimeFormsInEveryLocale) {
    COleDateTime date(2024, 3, 5, 14, 7, 0);
    const auto expectForms = [&] {
        EXPECT_EQ(date.Format("%m/%d/%Y"), "03/05/2024");
        EXPECT_EQ(date.Format("%m/%d/%Y %p %I:%M"), "03/05/2024 PM 02:07");
        // %j counts from 1: 31 + 29 + 5 = 65 in a leap year.
        EXPECT_EQ(date.Format("%A %j"), "Tuesday 065");
        EXPECT_EQ(COleDateTime().Format("%A"), "Saturday");
    };
    expectForms();
    {
        const DecimalCommaLocale locale;
        SCOPED_TRACE(locale.Name());
        // An empty name skips the second round; otherwise the same forms must come out while this
        // object lives.
        if (!locale.Name().empty()) expectForms();
    }
    COleDateTime none;
    // The value is still 0, a good date by itself, so only the status makes the text empty.
    none.SetStatus(COleDateTime::null);
    EXPECT_EQ(none.Format("%m/%d/%Y"), "");
    EXPECT_EQ(date.GetYear() * 10000 + date.GetMonth() * 100 + date.GetDay(), 20240305);
}

}  // namespace
