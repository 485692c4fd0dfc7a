/*
 * Covers error reporting, logarithmic addition by table and the parsing of number lists. The
 * report tests capture stderr and compare it exactly, then check the process-wide flag that only a
 * fatal report raises. The other two work on values alone, with inputs chosen at the edges of the
 * table and of the list formats.
 */
#include "Report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ListParse.h"
#include "LogAdd.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(ReportTest, WritesOneLineAndReturnsTheCode) {
    CaptureStderr();
    EXPECT_EQ(ReportError("Resource::Resource", -7, "open file [%s]", "a.cfg"), -7);
    EXPECT_EQ(ReportFatalError("MemAlloc", -1, "%d bytes", 12), -1);
    // A message with its own line end gives an empty line after the report.
    ReportError("Resource::DecomposeLine", -1, "Syntax error at line [%d]\n", 3);
    EXPECT_EQ(GetCapturedStderr(),
              "Error [Resource::Resource -7] : open file [a.cfg]\n"
              "FatalError [MemAlloc -1] : 12 bytes\n"
              "Error [Resource::DecomposeLine -1] : Syntax error at line [3]\n\n");
}

TEST(ReportTest, OverlongMessageIsCutButStaysOneLine) {
    const std::string longText(5000, 'x');
    CaptureStderr();
    // The cut applies to the message only; the prefix and the line end are added in full.
    ReportError("T", 1, "%s", longText.c_str());
    const std::string out = GetCapturedStderr();
    const std::string prefix = "Error [T 1] : ";
    EXPECT_EQ(out, prefix + std::string(kReportMessageMax, 'x') + "\n");
}

TEST(ReportTest, FatalReportRaisesTheFlagUntilCleared) {
    ClearFatalReport();
    CaptureStderr();
    ReportError("T", -1, "plain");
    EXPECT_FALSE(FatalReported());
    ReportFatalError("T", -1, "fatal");
    // Ends the capture and drops its text. Google Test allows one stderr capture at a time, so
    // each must be closed.
    GetCapturedStderr();
    EXPECT_TRUE(FatalReported());
    ClearFatalReport();
    EXPECT_FALSE(FatalReported());
}

TEST(LogAddTest, TableCases) {
    const float* table = LogAddTable();
    // Entry 0 stands for equal arguments, where log(e^a + e^a) is a + log 2.
    EXPECT_EQ(table[0], static_cast<float>(std::log(2.0)));
    EXPECT_EQ(LogAdd(-3.5, -3.5), -3.5 + table[0]);
    // From a difference of 16 on, the larger argument is returned unchanged.
    EXPECT_EQ(LogAdd(0.0, -16.0), 0.0);
    EXPECT_EQ(LogAdd(-16.0, 0.0), 0.0);
    // The table has 512 steps per unit: 15.999 x 512 is 8191.488, cut to 8191, the last entry
    // used.
    EXPECT_EQ(LogAdd(0.0, -15.999), static_cast<double>(table[8191]));
    EXPECT_EQ(LogAdd(-100.0, 5.0), 5.0);
    // No interpolation: the entry at the truncated step, in either argument order.
    EXPECT_EQ(LogAdd(1.0, 1.0 - 1.999 / 512), 1.0 + table[1]);
    EXPECT_EQ(LogAdd(1.0 - 1.999 / 512, 1.0), 1.0 + table[1]);
    // The difference ln 1.5 is about 0.405, which picks entry 207. Cutting to a step costs at most
    // half a step, well inside the tolerance.
    EXPECT_NEAR(LogAdd(std::log(0.3), std::log(0.2)), std::log(0.5), 2.0 / 512);
}

TEST(ListParseTest, Lists) {
    int ints[4] = {9, 9, 9, 9};
    // The limit of 2 stops the parse before -2, so the third element keeps its 9.
    EXPECT_EQ(ParseIntList("13 4\n-2", 2, ints), 2);
    EXPECT_EQ(ints[0], 13);
    EXPECT_EQ(ints[1], 4);
    EXPECT_EQ(ints[2], 9);
    EXPECT_EQ(ParseIntList("", 4, ints), 0);
    EXPECT_EQ(ParseIntList("  \n ", 4, ints), 0);
    // Blank lines add no value, but a word without digits counts as 0: the result is 7, 0, -3.
    EXPECT_EQ(ParseIntList("7x abc\n\n-3", 4, ints), 3);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 0);
    EXPECT_EQ(ints[2], -3);

    float floats[3] = {};
    EXPECT_EQ(ParseFloatList("1.5 -2e-3\n.25", 3, floats), 3);
    EXPECT_FLOAT_EQ(floats[0], 1.5f);
    EXPECT_FLOAT_EQ(floats[1], -0.002f);
    EXPECT_FLOAT_EQ(floats[2], 0.25f);
}

}  // namespace
