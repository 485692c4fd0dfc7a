/*
 * Checks how expression files are read, both directly into an array and by a scheduler filling its
 * tables. The fixture gives each test its own folder and makes it the program folder, so a bare
 * file name finds what Write put under Expressions. Items builds file text from the numbers
 * SampleValues supplies, and the tests compare what was read with those same numbers. Rows loaded
 * by the last test stay in force for later schedulers, so a test that expects the built-in rows
 * can't follow it in the same process.
 */
#include "ExpressionFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FapScheduler.h"
#include "ProgramFolder.h"

namespace {

namespace fs = std::filesystem;

// Marks array slots the reader did not write. The rows read over it hold -250 to 250 plus the two
// ends of int32, so it can't be mistaken for a file value.
constexpr int32_t kUntouched = 7777;

// Items of an expression file for values[from..to-1].
std::string Items(const std::vector<int32_t>& values, int from, int to,
                  const std::string& separator = "\n", size_t wordLength = 6) {
    // An item is two words and a number, and the label counts from 1: Items(v, 0, 1) gives "FAP1
    // wwwwww -2147483648" for the sample values.
    std::string text;
    for (int i = from; i < to; ++i) {
        text += "FAP" + std::to_string(i + 1) + " " + std::string(wordLength, 'w') + " " +
                std::to_string(values[i]) + separator;
    }
    return text;
}

// Distinct values that include both ends of int32.
std::vector<int32_t> SampleValues(int32_t base = 0) {
    // 37 and 501 share no factor, so the remainders differ for 68 indexes and the values stay
    // within base - 250 to base + 250. Index 2 with base 1000 gives 1000 + 74 - 250 = 824. The two
    // end slots are the same for every base.
    std::vector<int32_t> values(kFapCount);
    for (int i = 0; i < kFapCount; ++i) {
        values[i] = base + (i * 37) % 501 - 250;
    }
    values[0] = INT32_MIN;
    values[kFapCount - 1] = INT32_MAX;
    return values;
}

class ExpressionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs the string's own writable
        // buffer.
        std::string pattern = std::string(PV_BINARY_DIR) + "/expressions-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::create_directory(folder_ / "Expressions");
        ASSERT_EQ(SetProgramFolder(folder_.c_str()), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test reads it. Opening truncates, which lets each case reuse one file name.
        std::ofstream(folder_ / "Expressions" / name, std::ios::binary) << text;
    }

    fs::path folder_;
};

struct ReadCase {
    const char* name;
    std::string text;
    int32_t result;
    int replaced;  // leading values taken from the file; the rest keep kUntouched
};

TEST_F(ExpressionFileTest, ReadsItemsUntilTheFirstBadOne) {
    const std::vector<int32_t> v = SampleValues();
    // A result of 0 does not mean the array is unchanged: values before the bad item stay in it.
    // 2147483648 is one more than int32 holds, so that case keeps four values and fails at the
    // fifth.
    const ReadCase cases[] = {
        {"complete", Items(v, 0, 68), 1, 68},
        {"words of 1000 characters", Items(v, 0, 68, "\n", 1000), 1, 68},
        {"one line, tabs", Items(v, 0, 68, "\t"), 1, 68},
        {"non-number in item 30", Items(v, 0, 29) + "FAP30 bad x1\n" + Items(v, 30, 68), 0, 29},
        {"ten items", Items(v, 0, 10), 0, 10},
        {"beyond int32 in item 5", Items(v, 0, 4) + "a b 2147483648\n" + Items(v, 5, 68), 0, 4},
        {"sign without digits", "a b -\n" + Items(v, 1, 68), 0, 0},
        {"only words in the last item", Items(v, 0, 67) + "FAP68 words", 0, 67},
        {"empty", "", 0, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("Test.ev", c.text);
        std::vector<int32_t> values(kFapCount, kUntouched);
        EXPECT_EQ(ReadExpressionFile("Test.ev", values.data()), c.result);
        for (int i = 0; i < kFapCount; ++i) {
            EXPECT_EQ(values[i], i < c.replaced ? v[i] : kUntouched) << "FAP " << i + 1;
        }
    }
}

TEST_F(ExpressionFileTest, MissingFileOrArrayReadsNothing) {
    std::vector<int32_t> values(kFapCount, kUntouched);
    EXPECT_EQ(ReadExpressionFile("Joy.ev", values.data()), 0);
    EXPECT_EQ(values, std::vector<int32_t>(kFapCount, kUntouched));
    // The file is now complete, so the null array is the only reason left for the next call to
    // return 0.
    Write("Joy.ev", Items(SampleValues(), 0, 68));
    EXPECT_EQ(FapScheduler::ReadExpressionFile("Joy.ev", nullptr), 0);
    EXPECT_EQ(FapScheduler::ReadExpressionFile("Joy.ev", values.data()), 1);
}

TEST_F(ExpressionFileTest, FilesReplaceTheExpressionRowsForTheRestOfTheProcess) {
    const char* const names[] = {"Joy.ev",  "Sadness.ev", "Anger.ev",
                                 "Fear.ev", "Disgust.ev", "Surprise.ev"};
    for (int e = 1; e <= 6; ++e) {
        Write(names[e - 1], Items(SampleValues(e * 1000), 0, 68));
    }
    {
        FapScheduler scheduler;
        for (int e = 1; e <= 6; ++e) {
            std::vector<int32_t> table(scheduler.GetTable(e), scheduler.GetTable(e) + kFapCount);
            EXPECT_EQ(table, SampleValues(e * 1000)) << names[e - 1];
        }
        // Joy's file moves FAP 48 too, but the head-motion step owns FAPs 48-50.
        scheduler.AddExpression(1, 63, 0, 2000);
        // 1000 is the midpoint of an expression lasting from 0 to 2000, where its weight is full,
        // so FAP 3 equals the file's 824 unscaled.
        scheduler.AdvanceClock(1000);
        FapFrame frame;
        scheduler.Evaluate(frame);
        EXPECT_EQ(frame[2], SampleValues(1000)[2]);
        EXPECT_NE(SampleValues(1000)[47], 0);
        EXPECT_EQ(frame[47], 0);
    }

    // Fear's new file fails at item 30; Sadness's file is gone.
    const std::vector<int32_t> fear = SampleValues(9000);
    Write("Fear.ev", Items(fear, 0, 29) + "FAP30 bad word\n" + Items(fear, 30, 68));
    fs::remove(folder_ / "Expressions" / "Sadness.ev");
    FapScheduler scheduler;
    // Index 28 is the last one taken from the new file (8784); from index 29 on the row keeps what
    // the first scheduler loaded (3821 there). A missing file leaves its whole row as it was.
    for (int i = 0; i < kFapCount; ++i) {
        EXPECT_EQ(scheduler.GetTable(4)[i], i < 29 ? fear[i] : SampleValues(4000)[i]) << i;
        EXPECT_EQ(scheduler.GetTable(2)[i], SampleValues(2000)[i]) << i;
    }
}

}  // namespace
