// codecsetup as a user runs it: the staged program in a folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "SetupFixture.h"

namespace {

const std::string kInf =
    "fourcc\nPV10\ndriver\npvicm32.so\ndescription\nThe PV10 decoder\next-mplayer2\npvf\n";

class CodecSetupProgramTest : public SetupFixture {};

// As a new user would: codecsetup run in a copy of the staged program folder
// installs the decompressor, which the codec manager then finds for the
// golden AVI; a second run succeeds as well.
TEST_F(CodecSetupProgramTest, InstallsTheStagedDecompressor) {
    namespace fs = std::filesystem;
    const std::string program = scratch_ + "/PuppetVoice";
    fs::copy(PV_STAGE_DIR, program, fs::copy_options::recursive);
    const std::string installed = systemDir_ + "/pvicm32.so";
    const std::string frames = scratch_ + "/frames";
    fs::create_directories(frames);
    std::string errors;
    auto decode = [&] {
        return RunProgram({PV_AVIFRAMES, "-ppm", PV_GOLDEN_AVI, frames}, dir_, errors);
    };
    ASSERT_NE(decode(), 0) << "a decompressor was found before the install";

    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(RunSetupProgram(program + "/codecsetup", program, errors), 0) << errors;
        EXPECT_EQ(errors, "");
        EXPECT_EQ(RunProgram({"/usr/bin/cmp", program + "/pvicm32.so", installed}, dir_, errors), 0)
            << errors;
        ASSERT_EQ(decode(), 0) << errors;
        std::vector<std::string> pictures;
        for (int n = 0; n < 6; ++n) {
            char name[32];
            snprintf(name, sizeof name, "/frame%06d.ppm", n);
            pictures.push_back(ReadFile(frames + name));
            EXPECT_EQ(pictures.back().rfind("P6\n", 0), 0u) << n;
        }
        EXPECT_NE(pictures.front(), pictures.back());  // the head moves
        if (run == 0) {
            first = pictures;
        } else {
            EXPECT_EQ(pictures, first);
        }
    }
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), "pvicm32.so");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDriversDesc, "pvicm32.so"),
              "Morvantis PuppetVoice Decompressor [pv10]");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".pvf"), "pvffile");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile"), "PuppetVoice Show");

    // Decoded through the installed copy: without it there is nothing to load.
    fs::remove(installed);
    EXPECT_NE(decode(), 0);
}

// What the run makes, others may not change, whatever the umask: folders
// 0755, the machine hive 0644, the module that programs load 0755; an old
// module that others could write is no longer so.
TEST_F(CodecSetupProgramTest, WhatItMakesOnlyItsOwnerMayChange) {
    WriteInf(kInf);
    WriteWorkFile("pvicm32.so");
    const std::string installed = systemDir_ + "/pvicm32.so";
    WriteFile(installed, "old driver\n");
    ASSERT_EQ(chmod(installed.c_str(), 0666), 0);
    const mode_t old = umask(0);
    std::string errors;
    const int status = RunSetupProgram(PV_CODECSETUP, workDir_, errors);
    umask(old);
    ASSERT_EQ(status, 0) << errors;
    auto mode = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(machineDir_), 0755u);
    EXPECT_EQ(mode(machineDir_ + "/machine.reg"), 0644u);
    EXPECT_EQ(mode(installed), 0755u);
    EXPECT_EQ(ReadFile(installed), "stand-in library\n");
}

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
        // Only a regular file is read: a FIFO would hold the run for ever.
        {"icm.inf a FIFO", "",
         [this, &driver] {
             driver();
             ASSERT_EQ(mkfifo((workDir_ + "/icm.inf").c_str(), 0600), 0);
         },
         "icm.inf not found!", false, false},
        {"icm.inf a folder", "",
         [this, &driver] {
             driver();
             std::filesystem::create_directories(workDir_ + "/icm.inf");
         },
         "icm.inf not found!", false, false},
        {"key in other case", "Fourcc\nPV10\n" + kInf, driver, "Unknown Name: Fourcc", false,
         false},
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
        EXPECT_EQ(RunSetupProgram(PV_CODECSETUP, workDir_, errors), 255);
        EXPECT_EQ(errors, std::string("Error: ") + c.message + "\n");
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10").has_value(), c.registered);
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".pvf"));
        EXPECT_EQ(ReadFile(systemDir_ + "/pvicm32.so"), systemBefore);
        if (!c.registered) {
            EXPECT_EQ(ReadFile(machineDir_ + "/machine.reg"), machineBefore);
        }
    }
}

// Each registry step that fails ends the run with "Registry Update Fail"
// and status 255: what the steps before it wrote stays, the failing step
// writes nothing and no later step runs. With a fresh machine hive the run
// writes it in this order: 1 the codec's registration, 2 its description
// under drivers.desc, 3 the extension's key, 4 the extension's file type;
// the preloaded fault fails the one asked for.
TEST_F(CodecSetupProgramTest, RegistryFailuresKeepWhatCameBefore) {
    enum Written { kRegistered = 1, kDescribed, kExtensionKey };
    struct Case {
        const char* name;
        int failedWrite;  // 0: no write fails
        std::function<void()> prepare;
        int written;  // the writes that stay done
    };
    const Case cases[] = {
        {"drivers.desc missing", 0,
         [] {
             SetText(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.XVID", "xvid.so");
             ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, kDriversDesc), ERROR_SUCCESS);
         },
         kRegistered},
        {"description not written", 2, [] {}, kRegistered},
        {"extension key not made", 3, [] {}, kDescribed},
        {"extension's file type not written", 4, [] {}, kExtensionKey},
    };
    std::string preload = std::string("LD_PRELOAD=") + PV_HIVE_WRITE_FAULT;
    // A sanitizer runtime asks to come first; the fault library only wraps rename.
    const char* asan = getenv("ASAN_OPTIONS");
    std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteInf(kInf);
        WriteWorkFile("pvicm32.so", "the driver\n");
        c.prepare();
        std::string errors;
        EXPECT_EQ(RunSetupProgram(PV_CODECSETUP, workDir_, errors,
                                  {preload, asanOptions,
                                   "PV_FAIL_HIVE_WRITE=" + std::to_string(c.failedWrite)}),
                  255);
        EXPECT_EQ(errors, "Error: Registry Update Fail\n");
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), "pvicm32.so");
        EXPECT_EQ(ReadFile(systemDir_ + "/pvicm32.so"), "the driver\n");
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDriversDesc, "pvicm32.so").has_value(),
                  c.written >= kDescribed);
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, ".pvf"), c.written >= kExtensionKey);
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".pvf"), std::nullopt);
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "pvffile"));
        EXPECT_FALSE(std::filesystem::exists(userDir_));
    }
}

// Without a system folder to copy into nothing is installed: both hives
// stay as they were, byte for byte.
TEST_F(CodecSetupProgramTest, NoSystemFolderChangesNothing) {
    const std::string plainFile = scratch_ + "/plain";
    const std::string part(100, 's');
    const std::string cases[] = {
        plainFile + "/system",                            // cannot be made
        scratch_ + "/" + part + "/" + part + "/" + part,  // longer than a system path
    };
    for (const std::string& folder : cases) {
        SCOPED_TRACE(folder.size());
        TearDown();
        SetUp();
        WriteInf(kInf);
        WriteWorkFile("pvicm32.so");
        WriteFile(plainFile, "not a folder\n");
        SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "v", "x");
        SetText(HKEY_CURRENT_USER, "Software\\Vendor", "v", "x");
        const std::string machineBefore = ReadFile(machineDir_ + "/machine.reg");
        const std::string userBefore = ReadFile(userDir_ + "/user.reg");
        ASSERT_NE(machineBefore, "");
        ASSERT_NE(userBefore, "");
        std::string errors;
        EXPECT_EQ(RunSetupProgram(PV_CODECSETUP, workDir_, errors, {"PV_SYSTEM_DIR=" + folder}),
                  255);
        EXPECT_EQ(errors, "Error: Can not get system directory\n");
        EXPECT_EQ(ReadFile(machineDir_ + "/machine.reg"), machineBefore);
        EXPECT_EQ(ReadFile(userDir_ + "/user.reg"), userBefore);
        EXPECT_FALSE(std::filesystem::exists(folder + "/pvicm32.so"));
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), std::nullopt);
    }
}

}  // namespace
