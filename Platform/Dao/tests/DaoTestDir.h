// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

// Base for fixtures that need files. A derived SetUp has to call this one before it uses Path,
// since dir_ is empty until then.
class DaoTestDir : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char pattern[] = "/tmp/dao_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // `size` bytes of noise, the same for the same seed.
    static std::string RandomBytes(unsigned seed, size_t size) {
        // The standard fixes the output of mt19937, so the bytes do not depend on the library.
        std::mt19937 random(seed);
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        return bytes;
    }
    static void WriteAll(const std::string& path, const std::string& bytes) {
        // Replaces earlier content. The temporary stream closes at the end of the statement, so
        // the file can be read at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string dir_;
};
