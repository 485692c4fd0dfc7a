// Opening with xdg-open and starting programs: the argument vector reaches the
// program untouched, and failures answer with the shell's numbers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "CommandLine.h"
#include "ShellOpen.h"

namespace fs = std::filesystem;

namespace {

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {R"("C:\Program Files\Web\web.exe" -nohome)", {R"(C:\Program Files\Web\web.exe)", "-nohome"}},
        {R"(part" quoted "rest)", {"part quoted rest"}},
        {R"("" x)", {"", "x"}},
        {R"(a\\\"b c\\"d e" f)", {R"(a\"b)", R"(c\d e)", "f"}},
        {R"(tail\\)", {R"(tail\\)"}},
        {R"("open)", {"open"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

// A folder that is the whole PATH, holding scripts that record their
// arguments one a line and then leave a "done" marker.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/pv-shell-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
        setenv("PATH", dir_.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }

    fs::path FakeProgram(const std::string& name, int exitCode) {
        const fs::path file = dir_ / name;
        std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (dir_ / "args").string()
                            << "'\n: > '" << (dir_ / "done").string() << "'\nexit " << exitCode << "\n";
        chmod(file.c_str(), 0755);
        return file;
    }

    // The recorded arguments, once the program has run.
    std::vector<std::string> Arguments() {
        for (int i = 0; i < 500 && !fs::exists(dir_ / "done"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir_ / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_;
    std::string oldPath_;
};

TEST_F(ShellTest, WithoutXdgOpenNothingCanOpen) {
    EXPECT_LE(ShellOpen("http://example.com/"), 32);
}

TEST_F(ShellTest, XdgOpenGetsTheTargetAsItsOnlyArgumentAndItsExitCodeCounts) {
    FakeProgram("xdg-open", 0);
    const std::string url = "http://example.com/a b?c=\"d\"; touch x";
    EXPECT_GT(ShellOpen(url), 32);
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"1", url}));

    fs::remove(dir_ / "done");
    FakeProgram("xdg-open", 3);
    EXPECT_EQ(ShellOpen(url), SE_ERR_NOASSOC);
}

TEST_F(ShellTest, StartProgramPassesEachArgumentWhole) {
    const fs::path browser = FakeProgram("fake browser", 0);
    const std::string url = "http://example.com/\"; /usr/bin/touch " + (dir_ / "x").string() + "; \"";
    EXPECT_GT(StartProgram({browser.string(), "-new", url}), 32);
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"2", "-new", url}));
    EXPECT_FALSE(fs::exists(dir_ / "x"));

    EXPECT_EQ(StartProgram({(dir_ / "missing").string(), url}), SE_ERR_FNF);
    EXPECT_EQ(StartProgram({}), ERROR_BAD_FORMAT);
}

}  // namespace
