/*
 * Checks the reading and writing of RIFF files against bytes laid out by hand, so that a fault
 * shared by the reader and the writer cannot hide. Files made through chunk calls are compared
 * with that layout, and the same layout, intact or with one size field damaged, is given to the
 * reader. Tiny buffers force refills in the middle of headers and data. The order of calls
 * matters: an inner chunk is ascended from before its parent, and a written file is closed before
 * its bytes are compared.
 */
#include "Riff.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTest = MakeFourCC('T', 'E', 'S', 'T');
constexpr uint32_t kOdd = MakeFourCC('o', 'd', 'd', ' ');
constexpr uint32_t kNext = MakeFourCC('n', 'e', 'x', 't');
constexpr uint32_t kTail = MakeFourCC('t', 'a', 'i', 'l');

class RiffTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/riff_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/file.riff";
    }
    // rmdir removes only an empty folder, so a test that makes a second file there has to delete
    // it itself. unlink takes away a link or a FIFO without touching what a link names.
    void TearDown() override {
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }

    // Reads past RiffFile, straight from the file, so whatever is still in an open RiffFile's
    // buffer is not seen.
    std::vector<uint8_t> Bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteBytes(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    std::string dir_;
    std::string path_;
};

// Lowest byte first, as RIFF stores its numbers: 28 becomes 1C 00 00 00.
void Append32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) {
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
}

// RIFF 'TEST' { "odd " (3 bytes + pad), "next" (4 bytes) } then "tail" outside it.
std::vector<uint8_t> NestedFile() {
    // Offsets the tests rely on: the form type is at 8, "odd " at 12, "next" at 24 with its size
    // at 28 and data at 32, "tail" at 36 with its size at 40 and data at 44. The file ends at 46.
    std::vector<uint8_t> v;
    Append32(v, FOURCC_RIFF);
    // The form type takes 4. "odd " takes 8 of header, 3 of data and 1 of padding; "next" takes 8
    // and 4. That makes 28.
    Append32(v, 4 + 12 + 12);
    Append32(v, kTest);
    Append32(v, kOdd);
    // The size leaves out the padding byte, though the parent's size counts it.
    Append32(v, 3);
    v.insert(v.end(), {'a', 'b', 'c', 0});
    Append32(v, kNext);
    Append32(v, 4);
    v.insert(v.end(), {1, 2, 3, 4});
    Append32(v, kTail);
    Append32(v, 2);
    v.insert(v.end(), {9, 9});
    return v;
}

}  // namespace

TEST_F(RiffTest, CreatedChunksGetSizesAndPadOnAscent) {
    // A 5-byte buffer makes every header and size fix-up cross buffer refills.
    RiffFile file;
    ASSERT_EQ(file.Open(path_.c_str(), RIFF_OPEN_CREATE, 5), RIFF_OK);
    RiffChunk riff;
    riff.formType = kTest;
    ASSERT_EQ(file.CreateChunk(&riff, RIFF_CREATE_RIFF), RIFF_OK);
    RiffChunk odd;
    odd.id = kOdd;
    ASSERT_EQ(file.CreateChunk(&odd, 0), RIFF_OK);
    ASSERT_EQ(file.Write("abc", 3), 3);
    // The size is known only now: ascending fills it in and adds the padding byte after the 3
    // bytes of data.
    ASSERT_EQ(file.Ascend(&odd), RIFF_OK);
    RiffChunk next;
    next.id = kNext;
    ASSERT_EQ(file.CreateChunk(&next, 0), RIFF_OK);
    const uint8_t four[] = {1, 2, 3, 4};
    ASSERT_EQ(file.Write(four, 4), 4);
    ASSERT_EQ(file.Ascend(&next), RIFF_OK);
    ASSERT_EQ(file.Ascend(&riff), RIFF_OK);
    RiffChunk tail;
    tail.id = kTail;
    ASSERT_EQ(file.CreateChunk(&tail, 0), RIFF_OK);
    ASSERT_EQ(file.Write("\x09\x09", 2), 2);
    ASSERT_EQ(file.Ascend(&tail), RIFF_OK);
    ASSERT_EQ(file.Close(), RIFF_OK);
    EXPECT_EQ(Bytes(), NestedFile());
    EXPECT_EQ(odd.size, 3u);
    EXPECT_EQ(riff.size, 28u);
}

TEST_F(RiffTest, DescendFindsWithinParentAndSkipsPadding) {
    WriteBytes(NestedFile());
    RiffFile file;
    ASSERT_EQ(file.Open(path_.c_str(), RIFF_OPEN_READ, 6), RIFF_OK);
    RiffChunk riff;
    riff.formType = kTest;
    ASSERT_EQ(file.Descend(&riff, nullptr, RIFF_FIND_RIFF), RIFF_OK);
    // The data of a RIFF chunk starts at its form type, at 8, while reading goes on after it, at
    // 12.
    EXPECT_EQ(riff.dataOffset, 8u);
    EXPECT_EQ(file.Position(), 12);

    RiffChunk next;
    next.id = kNext;
    // The search passes "odd ": its data starts at 20 and ends at 23, padding moves on to 24, and
    // after 8 bytes of header the data of "next" is at 32.
    ASSERT_EQ(file.Descend(&next, &riff, RIFF_FIND_CHUNK), RIFF_OK);
    EXPECT_EQ(next.dataOffset, 32u);
    uint8_t data[4];
    ASSERT_EQ(file.Read(data, 4), 4);
    EXPECT_EQ(data[3], 4);

    // "tail" lies after the RIFF chunk, so it is not found inside it ...
    ASSERT_EQ(file.Seek(riff.dataOffset + 4, SEEK_SET), 12);
    RiffChunk tail;
    tail.id = kTail;
    // The parent's data ends at 8 + 28 = 36, just where "tail" begins.
    EXPECT_EQ(file.Descend(&tail, &riff, RIFF_FIND_CHUNK), RIFF_ERR_CHUNKNOTFOUND);
    // ... but is found at the top level after ascending out of it.
    ASSERT_EQ(file.Seek(0, SEEK_SET), 0);
    ASSERT_EQ(file.Descend(&riff, nullptr, RIFF_FIND_RIFF), RIFF_OK);
    ASSERT_EQ(file.Ascend(&riff), RIFF_OK);
    EXPECT_EQ(file.Descend(&tail, nullptr, RIFF_FIND_CHUNK), RIFF_OK);
    EXPECT_EQ(tail.size, 2u);
}

TEST_F(RiffTest, ChunkClaimingMoreThanItsBytesIsRefused) {
    struct Case {
        const char* name;
        size_t sizeOffset;  // which size field to enlarge
        uint32_t size;
        uint32_t find;
        bool inParent;
    };
    // "tail" would end at 44 + 3 = 47, past 46, and "next" at 32 + 5 = 37, past 36. The huge size
    // added to 32 wraps round to 16 in 32 bits, which would look as if it lay inside the parent.
    const Case cases[] = {
        {"past the end of the file", 40, 3, kTail, false},
        {"past its parent", 28, 5, kNext, true},
        {"huge", 28, 0xFFFFFFF0u, kNext, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = NestedFile();
        for (int i = 0; i < 4; ++i) {
            bytes[c.sizeOffset + i] = static_cast<uint8_t>(c.size >> (8 * i));
        }
        WriteBytes(bytes);
        RiffFile file;
        ASSERT_EQ(file.Open(path_.c_str(), RIFF_OPEN_READ), RIFF_OK);
        RiffChunk riff;
        riff.formType = kTest;
        ASSERT_EQ(file.Descend(&riff, nullptr, RIFF_FIND_RIFF), RIFF_OK);
        // "tail" lies outside the RIFF chunk, so the search for it has to start after that chunk.
        if (!c.inParent) {
            ASSERT_EQ(file.Ascend(&riff), RIFF_OK);
        }
        RiffChunk chunk;
        chunk.id = c.find;
        EXPECT_EQ(file.Descend(&chunk, c.inParent ? &riff : nullptr, RIFF_FIND_CHUNK),
                  RIFF_ERR_CANNOTREAD);
    }
}

TEST_F(RiffTest, BufferStateReadsAndWritesAcrossRefills) {
    std::vector<uint8_t> pattern(100);
    // The step of 7 is odd, so no value comes twice in 100 bytes and a byte out of place shows.
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    {
        RiffFile file;
        ASSERT_EQ(file.Open(path_.c_str(), RIFF_OPEN_CREATE, 7), RIFF_OK);
        RiffBufferState state;
        ASSERT_EQ(file.GetBufferState(&state), RIFF_OK);
        for (uint8_t byte : pattern) {
            // The buffer is full. The bytes were put there by pointer, so the state has to be
            // marked dirty before Advance moves on.
            if (state.next == state.endWrite) {
                state.dirty = true;
                ASSERT_EQ(file.Advance(&state, true), RIFF_OK);
            }
            *state.next++ = byte;
        }
        // 100 is 14 buffers of 7 and 2 bytes more. Those last 2 are handed back here, and Position
        // counts them.
        state.dirty = true;
        ASSERT_EQ(file.SetBufferState(&state), RIFF_OK);
        EXPECT_EQ(file.Position(), 100);
        ASSERT_EQ(file.Close(), RIFF_OK);
    }
    EXPECT_EQ(Bytes(), pattern);

    RiffFile file;
    ASSERT_EQ(file.Open(path_.c_str(), RIFF_OPEN_READWRITE, 7), RIFF_OK);
    ASSERT_EQ(file.Seek(10, SEEK_SET), 10);
    RiffBufferState state;
    ASSERT_EQ(file.GetBufferState(&state), RIFF_OK);
    std::vector<uint8_t> read;
    for (;;) {
        if (state.next == state.endRead) {
            ASSERT_EQ(file.Advance(&state, false), RIFF_OK);
            // Advance succeeds at the end of the file too; a buffer still without bytes is what
            // ends the loop.
            if (state.next == state.endRead) {
                break;
            }
        }
        read.push_back(*state.next++);
    }
    EXPECT_EQ(read, std::vector<uint8_t>(pattern.begin() + 10, pattern.end()));

    // Overwrite in the middle, then read back around it through plain calls.
    ASSERT_EQ(file.Seek(50, SEEK_SET), 50);
    ASSERT_EQ(file.Write("XYZ", 3), 3);
    // Writing ended at 53, so this goes to 48, and the 7 bytes read are those from 48 to 54, with
    // the new ones at indexes 2 to 4.
    ASSERT_EQ(file.Seek(-5, SEEK_CUR), 48);
    uint8_t around[7];
    ASSERT_EQ(file.Read(around, 7), 7);
    EXPECT_EQ(around[1], pattern[49]);
    EXPECT_EQ(around[2], 'X');
    EXPECT_EQ(around[4], 'Z');
    EXPECT_EQ(around[5], pattern[53]);
    // Still 100: overwriting has not made the file longer. A read at the end gives 0 and not an
    // error.
    EXPECT_EQ(file.Seek(0, SEEK_END), 100);
    EXPECT_EQ(file.Read(around, 7), 0);
}

TEST_F(RiffTest, ReadOnlyFileRefusesWritesAndMissingFileIsReported) {
    WriteBytes(NestedFile());
    RiffFile file;
    ASSERT_EQ(file.Open(path_.c_str(), RIFF_OPEN_READ), RIFF_OK);
    EXPECT_EQ(file.Write("x", 1), -1);
    RiffChunk chunk;
    EXPECT_NE(file.CreateChunk(&chunk, 0), RIFF_OK);
    EXPECT_EQ(file.Close(), RIFF_OK);
    // The refused calls must leave nothing behind that Close would write out.
    EXPECT_EQ(Bytes(), NestedFile());
    RiffFile missing;
    EXPECT_EQ(missing.Open((dir_ + "/none").c_str(), RIFF_OPEN_READ), RIFF_ERR_FILENOTFOUND);
}

// A FIFO in place of a file to read (a sound clip in a pack) is refused at
// once, as a folder is: no writer would ever come to end the open.
TEST_F(RiffTest, AFifoOrAFolderToReadIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    RiffFile fifo;
    EXPECT_EQ(fifo.Open(path_.c_str(), RIFF_OPEN_READ), RIFF_ERR_CANNOTOPEN);
    RiffFile folder;
    EXPECT_EQ(folder.Open(dir_.c_str(), RIFF_OPEN_READ), RIFF_ERR_CANNOTOPEN);
}

// A file made for writing (a temporary wave) never follows a link: a link in
// its place is refused, and what it names is left as it was.
TEST_F(RiffTest, AFileToCreateIsNeverWrittenThroughALink) {
    const std::string other = dir_ + "/other";
    std::ofstream(other) << "someone's";
    ASSERT_EQ(symlink(other.c_str(), path_.c_str()), 0);
    RiffFile file;
    EXPECT_EQ(file.Open(path_.c_str(), RIFF_OPEN_CREATE), RIFF_ERR_CANNOTOPEN);
    std::ifstream in(other);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone's");
    // Done here because TearDown removes only the link, and the folder has to be empty by then.
    unlink(other.c_str());
}
