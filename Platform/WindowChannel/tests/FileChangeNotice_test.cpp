/*
 * Checks the notice record against bytes laid out by hand, then against a table of damaged
 * variants of one good record. The hand-made record pins the offsets and byte order, which a round
 * trip alone would not.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FileChangeNotice.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(FileChangeNotice, ReadsTheFieldsLittleEndian) {
    std::vector<uint8_t> record(268, 0);
    // The path has 22 characters; its terminator is the zero already in the record.
    std::memcpy(record.data(), "/home/u/Heads/Anna.hdp", 22);
    record[260] = 1;
    record[264] = 0x01;
    record[265] = 0x01;  // 257: any non-zero flag
    const auto notice = ReadFileChangeNotice(record);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->path, "/home/u/Heads/Anna.hdp");
    EXPECT_EQ(notice->type, 1);
    EXPECT_EQ(notice->refreshOnly, 257);
    EXPECT_EQ(ReadFileChangeNotice(Bytes(WriteFileChangeNotice(*notice)))->path, notice->path);
}

TEST(FileChangeNotice, RefusesWhatIsNotANotice) {
    const std::string good = WriteFileChangeNotice({"/a/b.hap", 2, 0});
    // Changes one byte of a copy. Offset 263 is the top byte of the type, so a 1 there adds 2^24
    // to it, which a reader looking only at the low byte would miss.
    auto with = [&](size_t offset, char byte) {
        std::string r = good;
        r[offset] = byte;
        return r;
    };
    std::string unterminated = good;
    std::memset(unterminated.data(), 'a', 260);
    // The leading slash is put back so that the missing terminator is the only reason for refusal.
    unterminated[0] = '/';
    std::string longest = unterminated;
    longest[259] = '\0';  // 259 characters and the terminator still fit
    const struct {
        const char* what;
        std::string record;
        bool accepted;
    } cases[] = {
        {"the notice", good, true},
        {"259 characters", longest, true},
        {"100 bytes", good.substr(0, 100), false},
        {"one byte short", good.substr(0, 267), false},
        {"one byte more", good + '\0', false},
        {"unterminated path", unterminated, false},
        {"empty path", with(0, '\0'), false},
        {"relative path", with(0, 'a'), false},
        {"type 3", with(260, 3), false},
        {"type -1", WriteFileChangeNotice({"/a/b.hap", -1, 0}), false},
        {"type 2^24", with(263, 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadFileChangeNotice(Bytes(c.record)).has_value(), c.accepted) << c.what;
    }
}

}  // namespace
