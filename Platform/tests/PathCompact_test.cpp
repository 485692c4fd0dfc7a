// Path compaction: what is kept of a name and of the folders before it.
#include <gtest/gtest.h>

#include "PathCompact.h"

namespace {

// The size counts a terminating null, so 20 leaves 19 characters: "C:\Gall" (7), "..." (3) and
// "\male.hdp" (9) fill them exactly.
TEST(PathCompact, ShortensToTheBufferSize) {
    struct Case {
        const char* path;
        unsigned size;
        const char* expected;
    } cases[] = {
        {"short.hdp", 20, "short.hdp"},
        {"exactly19characters", 20, "exactly19characters"},
        {"a name of twenty-five ch", 20, "a name of twenty..."},          // a lone name: 16 and "..."
        {"C:\\Gallery\\Heads\\male.hdp", 20, "C:\\Gall...\\male.hdp"},    // folders give way
        {"C:\\Gallery\\a-very-long-file-name.hdp", 20, "a-very-long-file..."},
        {"abcdef", 4, "..."},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_TRUE(PathCompactPathEx(&out, c.path, c.size)) << c.path;
        EXPECT_EQ(out, c.expected) << c.path;
        EXPECT_LE(out.size(), c.size - 1);
    }
}

TEST(PathCompact, NeverSplitsACharacterAndRefusesNoRoom) {
    std::string out;
    // Twenty two-byte characters: 16 of them are kept whole.
    std::string name;
    // These make 40 bytes. The 16 characters kept take 32 and the result 35, more than the size of
    // 20, so the size counts characters and not bytes.
    for (int i = 0; i < 20; ++i) name += "\xC3\xA9";
    ASSERT_TRUE(PathCompactPathEx(&out, name, 20));
    EXPECT_EQ(out, name.substr(0, 32) + "...");
    // Size 1 has room for the null alone. The string still holds the last result here, so finding
    // it empty shows that a refusal clears it.
    EXPECT_FALSE(PathCompactPathEx(&out, "abc", 1));
    EXPECT_TRUE(out.empty());
}

TEST(PathCompact, FitsAWidth) {
    // One unit of width for each byte, so width 19 gives the same result as size 20 above.
    auto chars = [](const std::string& s) { return static_cast<int>(s.size()); };
    std::string path = "C:\\Gallery\\Heads\\male.hdp";
    EXPECT_TRUE(PathCompactPath(&path, 19, chars));
    EXPECT_EQ(path, "C:\\Gall...\\male.hdp");
    std::string tiny = "abcdef";
    // Even "..." is 3 wide, so nothing fits in 2.
    EXPECT_FALSE(PathCompactPath(&tiny, 2, chars));
}

}  // namespace
