#include "MemoryUnzip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Archives written by data/make_zip_fixtures.py at build time.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PV_ZIP_FIXTURE_DIR "/") + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Output(const MemoryUnzip& unzip) {
    return std::vector<uint8_t>(unzip.GetOutput(), unzip.GetOutput() + unzip.GetOutputLength());
}

// Python's zipfile wrote the archive and read its members back into NAME.out.
class GoodArchiveTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GoodArchiveTest, GivesExactlyTheBytesZipfileReads) {
    std::vector<uint8_t> archive = ReadFixture(std::string(GetParam()) + ".zip");
    std::vector<uint8_t> expected = ReadFixture(std::string(GetParam()) + ".out");
    MemoryUnzip unzip(archive.data(), static_cast<int32_t>(archive.size()));
    ASSERT_EQ(unzip.Extract(), 1);
    EXPECT_EQ(unzip.GetOutputLength(), expected.size());
    EXPECT_TRUE(Output(unzip) == expected);
}

INSTANTIATE_TEST_SUITE_P(Zipfile, GoodArchiveTest,
                         ::testing::Values("stored", "deflated",
                                           "two",         // joined without separators
                                           "directory",   // the "head/" entry adds nothing
                                           "empty",       // no members: 1, length 0
                                           "descriptor",  // sizes only after the data
                                           "big",         // 200 KiB
                                           "max_comment"  // end record 65,557 bytes from the end
                                           ));

// Archives zipfile wrote and struct then damaged, and forms this reader
// refuses.
class RefusedArchiveTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedArchiveTest, ExtractGivesZero) {
    std::vector<uint8_t> archive = ReadFixture(std::string(GetParam()) + ".zip");
    MemoryUnzip unzip(archive.data(), static_cast<int32_t>(archive.size()));
    EXPECT_EQ(unzip.Extract(), 0);
}

INSTANTIATE_TEST_SUITE_P(Damaged, RefusedArchiveTest,
                         ::testing::Values("zip64",       // force_zip64=True
                                           "crc",         // second member's CRC byte flipped
                                           "encrypted",   // flag bit 0
                                           "method12",    // bzip2
                                           "cut",         // last 10 bytes gone: no end record
                                           "data_short",  // inflate runs out of compressed bytes
                                           "data_long",   // inflate ends before the compressed size
                                           "size_small",  // inflates to more than stated
                                           "size_large",  // inflates to less than stated
                                           "huge",        // stated size 100 MiB
                                           "past_search",  // end record one byte beyond the search
                                           "multidisk",    // disk number 1
                                           "locator",  // ZIP64 end locator before the end record
                                           "directory_outside",  // central directory past the end
                                           "local_outside"  // local header cut off by the directory
                                           ));

TEST(MemoryUnzipTest, BytesAppendedBeforeAFailureStay) {
    std::vector<uint8_t> archive = ReadFixture("crc.zip");
    std::vector<uint8_t> kept = ReadFixture("crc.kept");
    MemoryUnzip unzip(archive.data(), static_cast<int32_t>(archive.size()));
    ASSERT_EQ(unzip.Extract(), 0);
    EXPECT_TRUE(Output(unzip) == kept);
}

TEST(MemoryUnzipTest, OutputGrowsInSteps) {
    std::vector<uint8_t> archive = ReadFixture("big.zip");
    MemoryUnzip unzip(archive.data(), static_cast<int32_t>(archive.size()));
    EXPECT_EQ(unzip.GetOutputCapacity(), 64u * 1024);
    ASSERT_EQ(unzip.Extract(), 1);
    EXPECT_EQ(unzip.GetOutputLength(), 200u * 1024);
    EXPECT_EQ(unzip.GetOutputCapacity(), 256u * 1024);  // 64, 128, 256
}

TEST(MemoryUnzipTest, StatedSizesPastTheCapAllocateNothing) {
    std::vector<uint8_t> archive = ReadFixture("huge.zip");
    MemoryUnzip unzip(archive.data(), static_cast<int32_t>(archive.size()));
    ASSERT_EQ(unzip.Extract(), 0);
    EXPECT_EQ(unzip.GetOutputLength(), 0u);
    EXPECT_EQ(unzip.GetOutputCapacity(), 64u * 1024);
}

TEST(MemoryUnzipTest, NoSourceGivesZero) {
    std::vector<uint8_t> archive = ReadFixture("empty.zip");
    EXPECT_EQ(MemoryUnzip(nullptr, 22).Extract(), 0);
    EXPECT_EQ(MemoryUnzip(archive.data(), -1).Extract(), 0);
    EXPECT_EQ(MemoryUnzip(archive.data(), 21).Extract(), 0);
}

TEST(MemoryUnzipTest, TwoThreadsExtractTheirOwnArchives) {
    struct Job {
        std::vector<uint8_t> archive;
        std::vector<uint8_t> expected;
        int matches = 0;
    };
    Job jobs[2] = {{ReadFixture("big.zip"), ReadFixture("big.out")},
                   {ReadFixture("two.zip"), ReadFixture("two.out")}};
    constexpr int kRounds = 40;
    auto run = [](Job* job) {
        for (int i = 0; i < kRounds; ++i) {
            MemoryUnzip unzip(job->archive.data(), static_cast<int32_t>(job->archive.size()));
            if (unzip.Extract() == 1 && Output(unzip) == job->expected) {
                ++job->matches;
            }
        }
    };
    std::thread first(run, &jobs[0]);
    std::thread second(run, &jobs[1]);
    first.join();
    second.join();
    EXPECT_EQ(jobs[0].matches, kRounds);
    EXPECT_EQ(jobs[1].matches, kRounds);
}

}  // namespace
