// Opening with xdg-open and starting programs: the argument vector reaches the
// program untouched, and failures answer with the shell's numbers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "CommandLine.h"
#include "RecordingProgram.h"
#include "ShellOpen.h"

namespace fs = std::filesystem;

namespace {

// In the sixth case the three backslashes before a quote give a\"b, with the quote literal. The
// two after c give one backslash and open a quoted part, so the blank in "d e" does not split the
// argument.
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

// A folder that is the whole PATH, holding the programs started.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/pv-shell-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        programs_ = RecordingPrograms(dir_);
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
        // posix_spawnp looks names up in this PATH, so an installed xdg-open is out of reach and
        // only one made by the test can run.
        setenv("PATH", dir_.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string oldPath_;
    // A placeholder folder, as the class has no default constructor; SetUp assigns the real one.
    RecordingPrograms programs_{"/nonexistent"};
};

// The spawn itself fails here, which ShellOpen reports as SE_ERR_NOASSOC, 31.
TEST_F(ShellTest, WithoutXdgOpenNothingCanOpen) {
    EXPECT_LE(ShellOpen("http://example.com/"), 32);
}

TEST_F(ShellTest, XdgOpenGetsTheTargetAsItsOnlyArgumentAndItsExitCodeCounts) {
    programs_.Make("xdg-open", 0);
    const std::string url = "http://example.com/a b?c=\"d\"; touch x";
    EXPECT_GT(ShellOpen(url), 32);
    EXPECT_EQ(programs_.Arguments(), (std::vector<std::string>{url}));

    // Replaces the first script; its exit code 3 falls into the default case of FromOpenerExit.
    programs_.Make("xdg-open", 3);
    EXPECT_EQ(ShellOpen(url), SE_ERR_NOASSOC);
}

TEST_F(ShellTest, StartProgramPassesEachArgumentWhole) {
    const fs::path browser = programs_.Make("fake browser");
    // The full path of touch matters: with PATH cut down to the test folder, a bare name would not
    // be found and x would be missing even if a shell had run the text.
    const std::string url = "http://example.com/\"; /usr/bin/touch " + (dir_ / "x").string() + "; \"";
    EXPECT_GT(StartProgram({browser.string(), "-new", url}), 32);
    EXPECT_EQ(programs_.Arguments(), (std::vector<std::string>{"-new", url}));
    EXPECT_FALSE(fs::exists(dir_ / "x"));

    EXPECT_EQ(StartProgram({(dir_ / "missing").string(), url}), SE_ERR_FNF);
    EXPECT_EQ(StartProgram({}), ERROR_BAD_FORMAT);
}

}  // namespace
