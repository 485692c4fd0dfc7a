// Shared by the show package and wave tests: a message sink that records what
// it is given, and a fixture with its own temporary folder ($TMPDIR) and a
// work folder for the user's files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MessageSink.h"

// File errors are recorded under this id beside the string ids.
inline constexpr int32_t kFileErrorId = -1;

// Keeps every report in the order it came and shows nothing, so a test can check what the user
// would have been told.
class RecordingSink : public MessageSink {
public:
    struct Report {
        int32_t id;
        std::vector<std::string> args;  // a file error's path is its one argument
    };

    void ShowMessage(int32_t stringId, const std::vector<std::string>& args) override {
        reports.push_back({stringId, args});
    }
    // The cause is dropped: a test can see that a file failed and which one, but not why.
    void ShowFileError(FileErrorCause, const std::string& path) override {
        reports.push_back({kFileErrorId, {path}});
    }

    // The ids alone, in order of arrival, for comparing a whole run of messages at once.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const Report& r : reports) {
            ids.push_back(r.id);
        }
        return ids;
    }

    std::vector<Report> reports;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::string GoldenPath(const std::string& name) {
    return std::string(PV_TEST_DATA_DIR) + "/data/showfiles/" + name;
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char pattern[] = "/tmp/pv_show_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        tmp_ = root_ + "/tmp";
        work_ = root_ + "/work";
        std::filesystem::create_directory(tmp_);
        std::filesystem::create_directory(work_);
        const char* old = getenv("TMPDIR");
        // Remembered apart from the value, since a variable set to an empty string must be
        // restored as such and not removed.
        hadTmpdir_ = old != nullptr;
        // Copied before setenv, which may make the pointer from getenv invalid.
        oldTmpdir_ = old ? old : "";
        setenv("TMPDIR", tmp_.c_str(), 1);
    }

    void TearDown() override {
        if (hadTmpdir_) {
            setenv("TMPDIR", oldTmpdir_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::error_code ignored;
        // Removes both folders with all they hold; with the error code given, a failure to delete
        // does not throw.
        std::filesystem::remove_all(root_, ignored);
    }

    // Only the folder's direct entries, in no fixed order: sort them before comparing a list.
    static std::vector<std::string> Entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::vector<std::string> TmpEntries() const { return Entries(tmp_); }
    std::string Work(const std::string& name) const { return work_ + "/" + name; }

    std::string root_;
    std::string tmp_;
    std::string work_;
    bool hadTmpdir_ = false;
    std::string oldTmpdir_;
};
