// codecsetup as a user runs it: the staged program in a folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "SetupFixture.h"

namespace {

const std::string kInf =
    "fourcc\nPV10\ndriver\npvicm32.so\ndescription\nThe PV10 decoder\next-mplayer2\npvf\n";

class CodecSetupProgramTest : public SetupFixture {};

// Each icm.inf fault ends the run with its message and status 255 (-1). No
// fault before the registration changes anything; a failed copy leaves the
// codec registered and the old driver whole.
TEST_F(CodecSetupProgramTest, FaultsEndTheRunWithTheirMessage) {
    struct Case {
        const char* name;
        std::string inf;  // "" for no icm.inf
        std::function<void()> prepare;
        const char* message;
        bool registered;  // the codec is registered after the run
        bool needsNonRoot;
    };
    auto driver = [this] { WriteWorkFile("pvicm32.so"); };
    const Case cases[] = {
        {"no icm.inf", "", driver, "icm.inf not found!", false, false},
        {"key in other case", "Fourcc\nPV10\n" + kInf, driver, "Unknown Name: Fourcc", false, false},
        {"no description", "fourcc\nPV10\ndriver\npvicm32.so\next-mplayer2\npvf\n", driver,
         "Driver not found", false, false},
        {"missing driver file", kInf, [] {}, "Driver not found", false, false},
        {"missing copydll", kInf + "copydll\nhelper.so\n", driver, "DLL not found", false, false},
        {"extension with a path", kInf + "extension\n..\\evil\n", driver,
         "Invalid extension in icm.inf", false, false},
        {"short fourcc", "fourcc\nPV1\n" + kInf.substr(12), driver, "Invalid fourcc in icm.inf",
         false, false},
        {"machine hive read-only", kInf,
         [this, &driver] {
             driver();
             SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "v", "x");
             ASSERT_EQ(chmod(machineDir_.c_str(), 0555), 0);
         },
         "ICM Installation Fail", false, true},
        {"machine hive unreadable", kInf,
         [this, &driver] {
             driver();
             std::filesystem::create_directories(machineDir_);
             WriteFile(machineDir_ + "/machine.reg", "not a hive\n");
         },
         "ICM Installation Fail", false, false},
        {"driver's place taken by a folder", kInf,
         [this, &driver] {
             driver();
             std::filesystem::create_directories(systemDir_ + "/pvicm32.so/inside");
         },
         "Copy ICM dll fail!! Please quit all programs and setup again", true, false},
        {"system folder read-only", kInf,
         [this, &driver] {
             driver();
             WriteFile(systemDir_ + "/pvicm32.so", "old driver\n");
             ASSERT_EQ(chmod(systemDir_.c_str(), 0555), 0);
         },
         "Copy ICM dll fail!! Please quit all programs and setup again", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) {
            continue;  // root may write anywhere
        }
        TearDown();
        SetUp();
        if (!c.inf.empty()) {
            WriteInf(c.inf);
        }
        c.prepare();
        const std::string machineBefore = ReadFile(machineDir_ + "/machine.reg");
        const std::string systemBefore = ReadFile(systemDir_ + "/pvicm32.so");
        std::string errors;
        EXPECT_EQ(RunProgram(PV_CODECSETUP, workDir_, errors), 255);
        EXPECT_EQ(errors, std::string("Error: ") + c.message + "\n");
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10").has_value(), c.registered);
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".pvf"));
        EXPECT_EQ(ReadFile(systemDir_ + "/pvicm32.so"), systemBefore);
        if (!c.registered) {
            EXPECT_EQ(ReadFile(machineDir_ + "/machine.reg"), machineBefore);
        }
    }
}

}  // namespace
