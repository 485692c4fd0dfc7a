// Starting a program from an argument vector: arguments arrive whole, the
// child gets no descriptor of ours, a wait sees the program end, and no
// child is left a zombie.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "LaunchProcess.h"
#include "RecordingProgram.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a new folder of its own under /tmp and removes it with everything in it
// afterwards.
class LaunchProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X's in place; the name is final only
        // after that call.
        char name[] = "/tmp/pv-launch-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Children of this process that have ended and were not waited for.
    static int Zombies() {
        int count = 0;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            // Some entries of /proc are not processes, and a process can vanish between the
            // listing and the read; both are passed over.
            if (!std::getline(stat, line)) continue;
            // The program name stands in parentheses and may itself hold blanks or a ')', so the
            // fields are read after the last one: "12 (a) b) Z 7" leaves " Z 7", state Z and
            // parent 7.
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            int ppid = 0;
            if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() && state == 'Z')
                ++count;
        }
        return count;
    }

    fs::path dir_;
};

// The arguments hold blanks, quotes, a backslash before a quote and an empty string. A shell on
// the way would run the $(touch ...) and leave a file x.
TEST_F(LaunchProcessTest, EveryArgumentArrivesWholeAndNothingIsInterpreted) {
    RecordingPrograms programs(dir_);
    const fs::path program = programs.Make("PV Studio.exe");
    const std::vector<std::string> args = {
        "/tmp/a \"b\" -hap.pvp", "-pvp", "", "$(touch " + (dir_ / "x").string() + ")", "a\\\" -default"};
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(LaunchProcess(argv), 1);
    // The launch did not wait, so Arguments polls for the program's "done" marker before it reads
    // what was written.
    EXPECT_EQ(programs.Arguments(), args);
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(LaunchProcessTest, ProgramsThatCannotStartReportZero) {
    // A file made by ofstream has no execute permission, so the spawn fails although the file
    // exists.
    const fs::path notExecutable = dir_ / "plain.txt";
    std::ofstream(notExecutable) << "text\n";
    EXPECT_EQ(LaunchProcess({(dir_ / "missing.exe").string(), "-pvp"}), 0);
    EXPECT_EQ(LaunchProcess({notExecutable.string()}), 0);
    EXPECT_EQ(LaunchProcess({}), 0);
    EXPECT_EQ(LaunchProcess({""}), 0);
}

TEST_F(LaunchProcessTest, TheChildInheritsNoDescriptorOfOurs) {
    // Opened without close-on-exec, as a library might leave one.
    const int fd = open((dir_ / "held").c_str(), O_CREAT | O_WRONLY, 0600);
    // A number below 3 would be one of the standard descriptors, which the child keeps, and the
    // check would say nothing about the others.
    ASSERT_GE(fd, 3);
    const fs::path program = dir_ / "check";
    // The descriptor's number is written into the script, which looks for it in its own
    // /proc/self/fd.
    std::ofstream(program) << "#!/bin/sh\nif [ -e /proc/self/fd/" << fd << " ]; then echo open; else echo closed; fi > '"
                           << (dir_ / "fd").string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    // Waits, so that the script has written its answer before it is read below.
    EXPECT_EQ(LaunchProcess({program.string()}, true), 1);
    close(fd);
    std::string answer;
    std::ifstream(dir_ / "fd") >> answer;
    EXPECT_EQ(answer, "closed");
}

TEST_F(LaunchProcessTest, AWaitSeesTheProgramEndAndEndedChildrenAreReaped) {
    const fs::path program = dir_ / "slow";
    // The marker appears only after 0.2 s, well within the default limit of 5000 ms, so finding it
    // right after the launch shows that the call waited.
    std::ofstream(program) << "#!/bin/sh\nsleep 0.2\n: > '" << (dir_ / "ended").string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    EXPECT_EQ(LaunchProcess({program.string()}, true), 1);
    EXPECT_TRUE(fs::exists(dir_ / "ended"));

    for (int i = 0; i < 3; ++i) EXPECT_EQ(LaunchProcess({"/bin/true"}), 1);
    // Reaped on the launcher's own time: looked at until none is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A detached thread reaps each child at some moment after the launch returns, so a single
    // immediate look could still find a zombie.
    while (Zombies() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Zombies(), 0) << "awaited every ended child reaped for 30 s";
}

TEST_F(LaunchProcessTest, AProgramStillRunningWhenTheWaitEndsStarted) {
    const fs::path program = dir_ / "long";
    std::ofstream(program) << "#!/bin/sh\nexec sleep 1\n";
    fs::permissions(program, fs::perms::owner_all);
    // The program sleeps for 1 s against a limit of 50 ms, so the wait runs out and the result
    // must still be 1.
    EXPECT_EQ(LaunchProcess({program.string()}, true, 50), 1);
}

}  // namespace
