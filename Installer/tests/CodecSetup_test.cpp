#include "CodecSetup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "SetupFixture.h"

// From the hive write fault linked into this test.
extern "C" void FailHiveWrite(int n);

namespace {

BOOL Windows9x(OSVERSIONINFO* info) {
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    return 1;
}
BOOL Win32s(OSVERSIONINFO* info) {
    info->dwPlatformId = VER_PLATFORM_WIN32s;
    return 1;
}
BOOL FailingQuery(OSVERSIONINFO*) {
    return 0;
}

const std::string kInf = "fourcc\nPV10\ndriver\npvicm32.so\ndescription\nThe PV10 decoder\n";

// Runs the installer in the work folder; its result and standard error.
class CodecSetupTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        ASSERT_NE(getcwd(startDir_, sizeof startDir_), nullptr);
        ASSERT_EQ(chdir(workDir_.c_str()), 0);
        WriteWorkFile("pvicm32.so", "new driver\n");
    }
    void TearDown() override {
        ASSERT_EQ(chdir(startDir_), 0);
        SetupFixture::TearDown();
    }

    int Run(VersionQuery version = GetVersionEx) {
        testing::internal::CaptureStderr();
        int result = RunCodecSetup(version);
        errors_ = testing::internal::GetCapturedStderr();
        return result;
    }

    char startDir_[PATH_MAX];
    std::string errors_;
};

// The NT family: the description under drivers.desc, none under
// MediaResources; the driver copied and found by the codec manager's entry.
TEST_F(CodecSetupTest, NtFamilyWritesDriverDescriptions) {
    WriteInf(kInf + "extension\npvf\n");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_EQ(errors_, "");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), "pvicm32.so");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDriversDesc, "pvicm32.so"), "The PV10 decoder");
    EXPECT_FALSE(
        KeyExists(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\control\\MediaResources"));
    EXPECT_EQ(ReadFile(systemDir_ + "/pvicm32.so"), "new driver\n");
    // Without "ext-mplayer2": the streaming type, no file type of its own.
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".pvf"), "ASFFile");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "pvffile"));
}

// The 9x family: the MediaResources key is made afresh with its three values,
// and nothing goes under drivers.desc. CR LF line ends read as LF.
TEST_F(CodecSetupTest, Family9xRemakesTheMediaResourcesKey) {
    SetText(HKEY_LOCAL_MACHINE, std::string(kMediaResources) + "\\Stale", "old", "x");
    SetText(HKEY_LOCAL_MACHINE, kMediaResources, "Old", "x");
    WriteInf(
        "fourcc\r\nPV10\r\ndriver\r\npvicm32.so\r\ndescription\r\nThe PV10 decoder\r\n"
        "extension\r\npvf\r\n");
    ASSERT_EQ(Run(Windows9x), 0) << errors_;
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kMediaResources, "Driver"), "pvicm32.so");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kMediaResources, "Description"), "The PV10 decoder");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kMediaResources, "FriendlyName"), "The PV10 decoder");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kMediaResources, "Old"), std::nullopt);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kMediaResources) + "\\Stale"));
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDriversDesc, "pvicm32.so"), std::nullopt);
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), "pvicm32.so");
}

// Only the fourcc's first four characters name the codec, in its
// registration and in the MediaResources key alike.
TEST_F(CodecSetupTest, Family9xKeyTakesTheFirstFourCharacters) {
    WriteInf(
        "fourcc\nPV10 codec\ndriver\npvicm32.so\ndescription\nThe PV10 decoder\n"
        "extension\npvf\n");
    ASSERT_EQ(Run(Windows9x), 0) << errors_;
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), "pvicm32.so");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kMediaResources, "Driver"), "pvicm32.so");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kMediaResources) + " codec"));
}

// Each failing step of the 9x family's MediaResources key ends the run with
// "Registry Update Fail": what came before stays, nothing after is written.
// With a fresh machine hive the writes are: 1 the codec's registration, then
// the key's removal when it is there, its making, and its three values.
TEST_F(CodecSetupTest, Family9xKeyFailuresKeepWhatCameBefore) {
    struct Case {
        const char* name;
        bool oldKey;                      // a key from an earlier install is there
        int failedWrite;                  // the write that fails
        bool keyAfter;                    // the key is there after the run
        std::vector<std::string> values;  // with these values
    };
    const Case cases[] = {
        {"old key not removed", true, 2, true, {"Old"}},
        {"key not made", false, 2, false, {}},
        {"Driver not written", false, 3, true, {}},
        {"Description not written", false, 4, true, {"Driver"}},
        {"FriendlyName not written", false, 5, true, {"Driver", "Description"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteInf(kInf + "extension\npvf\n");
        if (c.oldKey) {
            SetText(HKEY_LOCAL_MACHINE, kMediaResources, "Old", "x");
        }
        FailHiveWrite(c.failedWrite);
        EXPECT_EQ(Run(Windows9x), -1);
        FailHiveWrite(0);
        EXPECT_EQ(errors_, "Error: Registry Update Fail\n");
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), "pvicm32.so");
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kMediaResources), c.keyAfter);
        for (const char* name : {"Old", "Driver", "Description", "FriendlyName"}) {
            bool kept = std::find(c.values.begin(), c.values.end(), name) != c.values.end();
            EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kMediaResources, name).has_value(), kept) << name;
        }
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".pvf"));
    }
}

TEST_F(CodecSetupTest, OtherFamiliesAreUnsupported) {
    WriteInf(kInf + "extension\npvf\n");
    for (VersionQuery version : {Win32s, FailingQuery}) {
        EXPECT_EQ(Run(version), -1);
        EXPECT_EQ(errors_, "Error: OS Version Unsupported\n");
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kDrivers32, "vidc.PV10"), std::nullopt);
        EXPECT_FALSE(access((systemDir_ + "/pvicm32.so").c_str(), F_OK) == 0);
    }
}

// "ext-mplayer2" after "extension" wins and asks for the media player's file
// type, whose open command names the player quoted.
TEST_F(CodecSetupTest, MediaPlayerFileType) {
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Multimedia\\MPlayer2", "Player.Path",
            "/opt/Media Player/mplayer2");
    WriteInf(kInf + "extension\nasf2\next-mplayer2\npvf\next-description\nPuppetVoice Show\n");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".asf2"));
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".pvf"), "pvffile");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile"), "PuppetVoice Show");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile\\DefaultIcon"), systemDir_ + "/QUARTZ.DLL,0");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile\\Shell\\Open\\Command"),
              "\"/opt/Media Player/mplayer2\" \"%1\" %*");
}

// Without the player's path there is no command to write.
TEST_F(CodecSetupTest, NoPlayerPathWritesNoOpenCommand) {
    WriteInf(kInf + "ext-mplayer2\npvf\next-description\nPuppetVoice Show\n");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile"), "PuppetVoice Show");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "pvffile\\Shell\\Open\\Command"));
}

// The extension's key is made afresh, so a reinstall leaves it with its
// default value alone, whatever was left under it. The file type key
// without sub keys is made afresh too; one with sub keys is reused.
TEST_F(CodecSetupTest, AReinstallRemakesTheExtensionKey) {
    SetText(HKEY_CLASSES_ROOT, ".pvf\\ShellNew", "NullFile", "");
    SetText(HKEY_CLASSES_ROOT, ".pvf\\ShellNew\\Deeper", "Left", "x");
    SetText(HKEY_CLASSES_ROOT, ".pvf", "Content Type", "video/x-pvf");
    SetText(HKEY_CLASSES_ROOT, "pvffile", "Stale", "x");
    WriteInf(kInf + "ext-mplayer2\npvf\next-description\nPuppetVoice Show\n");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "over stale entries" : "again");
        ASSERT_EQ(Run(), 0) << errors_;
        EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, ".pvf"), std::vector<std::string>{""});
        EXPECT_EQ(SubKeyNames(HKEY_CLASSES_ROOT, ".pvf"), std::vector<std::string>{});
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".pvf"), "pvffile");
    }
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile", "Stale"), std::nullopt);

    SetText(HKEY_CLASSES_ROOT, "pvffile", "Kept", "x");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile", "Kept"), "x");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "pvffile"), "PuppetVoice Show");

    // Without "ext-mplayer2" the key is remade as well, for "ASFFile".
    SetText(HKEY_CLASSES_ROOT, ".pvf\\ShellNew", "NullFile", "");
    WriteInf(kInf + "extension\npvf\n");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, ".pvf"), std::vector<std::string>{""});
    EXPECT_EQ(SubKeyNames(HKEY_CLASSES_ROOT, ".pvf"), std::vector<std::string>{});
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".pvf"), "ASFFile");
}

// ".PVF" joins the streaming extensions with the data of ".ASF": an empty
// string when ".ASF" is missing, nothing at all without the key.
TEST_F(CodecSetupTest, StreamingExtensionCopiesAsf) {
    const char* extensions = "http\\Extensions";
    WriteInf(kInf + "extension\npvf\n");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, extensions));

    SetText(HKEY_CLASSES_ROOT, extensions, ".WMV", "x");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, extensions, ".PVF"), "");

    SetText(HKEY_CLASSES_ROOT, extensions, ".ASF", "{C7B5C3D9-0000-11D0-A0C2-00AA00B3A1B4}");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, extensions, ".PVF"),
              "{C7B5C3D9-0000-11D0-A0C2-00AA00B3A1B4}");
}

// The driver in the system folder is replaced by a rename: a host that has
// the old one open keeps reading the old file whole. The further library is
// copied too.
TEST_F(CodecSetupTest, CopiesReplaceTheOldFileWhole) {
    const std::string installed = systemDir_ + "/pvicm32.so";
    WriteFile(installed, "old driver, longer than the new one\n");
    std::ifstream loaded(installed, std::ios::binary);
    WriteWorkFile("helper.so", "helper library\n");
    WriteInf(kInf + "extension\npvf\ncopydll\nhelper.so\n");
    ASSERT_EQ(Run(), 0) << errors_;
    EXPECT_EQ(ReadFile(installed), "new driver\n");
    EXPECT_EQ(ReadFile(systemDir_ + "/helper.so"), "helper library\n");
    std::string old{std::istreambuf_iterator<char>(loaded), {}};
    EXPECT_EQ(old, "old driver, longer than the new one\n");
}

}  // namespace
