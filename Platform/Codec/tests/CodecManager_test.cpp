/*
 * Runs the codec manager against a real driver module copied into a temporary system folder. The
 * module writes a line to a log file for the messages it gets, and the tests compare that log with
 * the expected order, so load counts and message arguments can be checked from outside.
 * Installing, opening, locating and closing go through the public calls; the registry is written
 * directly only to plant values that ICInstall refuses. Two host callbacks stand in for a user
 * interface and record what the driver shows.
 */
#include "CodecManager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CodecCalls.h"
#include "HostWindow.h"
#include "Registry.h"
#include "RegistryFixture.h"

namespace {

namespace fs = std::filesystem;

// The test driver behaves according to the handler code: the tests expect GOOD to open and accept
// formats, FAIL to open but refuse the query, and SHUT to refuse the open itself.
constexpr DWORD kGood = mmioFOURCC('G', 'O', 'O', 'D');
constexpr DWORD kFail = mmioFOURCC('F', 'A', 'I', 'L');
constexpr DWORD kShut = mmioFOURCC('S', 'H', 'U', 'T');
constexpr const char* kDrivers = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";

using Log = std::vector<std::string>;

// Gives each test a system folder holding the driver under the bare name "testdrv.so", and a log
// path that the driver finds through the environment.
class CodecManagerTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        systemDir_ = dir_ + "/system";
        logPath_ = dir_ + "/driver.log";
        // The manager reads this variable on each call, so setting it here is enough to redirect
        // it and a test may change it midway.
        setenv("PV_SYSTEM_DIR", systemDir_.c_str(), 1);
        setenv("PV_TEST_DRIVER_LOG", logPath_.c_str(), 1);
        fs::create_directories(systemDir_);
        fs::copy_file(PV_TEST_DRIVER, systemDir_ + "/testdrv.so");
    }
    void TearDown() override {
        unsetenv("PV_SYSTEM_DIR");
        unsetenv("PV_TEST_DRIVER_LOG");
        // Cleared here and not in the test that sets it, so it does not leak into later tests when
        // that test stops at a failed assertion.
        unsetenv("PV_TEST_DRIVER_REFUSE_LOAD");
        RegistryFixture::TearDown();
    }

    // The driver's messages so far, and a fresh log.
    Log TakeLog() {
        std::istringstream in(ReadFile(logPath_));
        Log lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        // Removing the file makes the next call return only newer messages. It is no error if the
        // driver has logged nothing and the file does not exist.
        fs::remove(logPath_);
        return lines;
    }

    // ASSERT_EQ returns from the function it stands in, so a failure here marks the test as failed
    // but does not stop the caller.
    static void Install(DWORD handler, const char* file = "testdrv.so") {
        ASSERT_EQ(ICInstall(ICTYPE_VIDEO, handler, reinterpret_cast<LPARAM>(file), nullptr,
                            ICINSTALL_DRIVER),
                  1);
    }

    // Writes the value without ICInstall's check of the name. The key is opened and not created,
    // so it has to exist already.
    static LONG SetDriverValue(const char* name, const std::string& file) {
        HKEY key = nullptr;
        LONG error = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_ALL_ACCESS, &key);
        if (error == ERROR_SUCCESS) {
            error = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                                  static_cast<DWORD>(file.size() + 1));
            RegCloseKey(key);
        }
        return error;
    }

    static std::string Handler(HIC codec) {
        ICINFO info = {};
        if (ICGetInfo(codec, &info, sizeof info) != sizeof info) {
            return "";
        }
        // The code's bytes lie in memory in reading order on a little-endian machine, so they can
        // be taken as text directly.
        return std::string(reinterpret_cast<const char*>(&info.fccHandler), 4);
    }

    std::string systemDir_;
    std::string logPath_;
};

// Two opens and two closes load the module once and send the driver
// messages in the installable-driver order.
TEST_F(CodecManagerTest, OpensShareOneLoadedModule) {
    // The type is passed in upper case to show that the value name is written with it in lower
    // case.
    ASSERT_EQ(ICInstall(mmioFOURCC('V', 'I', 'D', 'C'), kGood,
                        reinterpret_cast<LPARAM>("testdrv.so"), const_cast<LPSTR>("Test codec"),
                        ICINSTALL_DRIVER),
              1);
    char text[64];
    DWORD size = sizeof text;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueEx(key, "testdrv.so", nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                              &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "Test codec");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_READ, &key), ERROR_SUCCESS);
    // The query above replaced `size` with the length of its data, so the full buffer size is set
    // again.
    size = sizeof text;
    ASSERT_EQ(RegEnumValue(key, 0, text, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(text, "vidc.GOOD");  // the type as the manager spells it
    RegCloseKey(key);

    HIC first = ICOpen(ICTYPE_VIDEO, kGood, ICMODE_DECOMPRESS);
    HIC second = ICOpen(ICTYPE_VIDEO, kGood, ICMODE_DECOMPRESS);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(ICClose(first), ICERR_OK);
    EXPECT_EQ(ICClose(second), ICERR_OK);
    // The 2 is ICMODE_DECOMPRESS, handed over in ICOPEN. The second open adds no LOAD, and DISABLE
    // and FREE wait for the second close.
    EXPECT_EQ(TakeLog(), (Log{"LOAD", "ENABLE", "OPEN GOOD 2", "OPEN GOOD 2", "CLOSE GOOD",
                              "CLOSE GOOD", "DISABLE", "FREE"}));
    // A closed handle is refused by the lookup among the open codecs, for closing and for messages
    // alike.
    EXPECT_EQ(ICClose(first), ICERR_BADHANDLE);
    EXPECT_EQ(ICSendMessage(first, ICM_ABOUT, static_cast<DWORD_PTR>(-1), 0), ICERR_BADHANDLE);

    // A driver that refuses the open, and one that refuses to load.
    Install(kShut);
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, kShut, ICMODE_DECOMPRESS), nullptr);
    // No codec was opened, so there is no CLOSE; the module was loaded for this open alone and is
    // unloaded at once.
    EXPECT_EQ(TakeLog(), (Log{"LOAD", "ENABLE", "OPEN SHUT 2", "DISABLE", "FREE"}));
    setenv("PV_TEST_DRIVER_REFUSE_LOAD", "1", 1);
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, kGood, ICMODE_DECOMPRESS), nullptr);
    // The earlier module is unloaded by now, so LOAD is sent anew. After its refusal neither
    // ENABLE nor FREE follows.
    EXPECT_EQ(TakeLog(), (Log{"LOAD"}));
}

// Only a bare file name in the system folder is ever loaded.
TEST_F(CodecManagerTest, DriverValuesOtherThanBareNamesAreRefused) {
    // Real modules wherever a refused value could lead.
    fs::copy_file(PV_TEST_DRIVER, dir_ + "/x.so");
    fs::create_directories(systemDir_ + "/sub");
    // From the system folder "../x.so" and "sub/x.so" lead to these copies, so a null codec below
    // comes from the check of the name and not from a missing file.
    fs::copy_file(PV_TEST_DRIVER, systemDir_ + "/sub/x.so");
    const std::string absolute = fs::absolute(PV_TEST_DRIVER).string();
    for (const std::string& value : {std::string("../x.so"), absolute, std::string("sub/x.so"),
                                     std::string("."), std::string(".."), std::string("")}) {
        EXPECT_EQ(ICInstall(ICTYPE_VIDEO, kGood, reinterpret_cast<LPARAM>(value.c_str()), nullptr,
                            ICINSTALL_DRIVER),
                  0)
            << value;
        // ICInstall has just refused this value; planting it directly shows that ICOpen checks the
        // name on its own.
        ASSERT_EQ(SetDriverValue("vidc.GOOD", value), ERROR_SUCCESS);
        EXPECT_EQ(ICOpen(ICTYPE_VIDEO, kGood, ICMODE_DECOMPRESS), nullptr) << value;
        // An empty log means that the module did not even receive DRV_LOAD.
        EXPECT_EQ(TakeLog(), Log{}) << value;
    }
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, mmioFOURCC('N', 'O', 'N', 'E'), ICMODE_DECOMPRESS), nullptr);
}

// ICLocate tries the named handler, then every driver of the type, and keeps
// the first that accepts the formats.
TEST_F(CodecManagerTest, LocateSkipsDriversThatRefuseTheFormat) {
    Install(kFail);
    BITMAPINFOHEADER in = {};
    EXPECT_EQ(ICLocate(ICTYPE_VIDEO, kFail, &in, nullptr, ICMODE_DECOMPRESS), nullptr);
    // FAIL is both the named handler and the only registered one, yet it is opened once: the pass
    // over the registry skips it.
    EXPECT_EQ(TakeLog(), (Log{"LOAD", "ENABLE", "OPEN FAIL 2", "CLOSE FAIL", "DISABLE", "FREE"}));

    Install(kShut);
    Install(kGood);
    // The search starts from a handler that refuses the format, from none at all and from the
    // right one. With SHUT registered too, it also has to get past a driver that does not open.
    for (DWORD named : {kFail, DWORD{0}, kGood}) {
        HIC codec = ICLocate(ICTYPE_VIDEO, named, &in, nullptr, ICMODE_DECOMPRESS);
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(Handler(codec), "GOOD");
        ICClose(codec);
    }
}

// The decompress calls hand the driver their records with every field in
// place; ICGetInfo names the driver's file.
TEST_F(CodecManagerTest, CallsCarryTheirRecords) {
    Install(kGood);
    HIC codec = ICOpen(ICTYPE_VIDEO, kGood, ICMODE_DECOMPRESS);
    ASSERT_NE(codec, nullptr);
    // Drops the lines of the load and open, so that the comparison below sees only the decompress
    // messages.
    TakeLog();
    BITMAPINFOHEADER in = {};
    // Matches the four bytes of `frame`, which the driver is expected to copy to `picture`.
    in.biSizeImage = 4;
    BITMAPINFOHEADER out = {};
    out.biWidth = 320;
    char frame[4] = {'a', 'b', 'c', 'd'};
    char picture[4] = {};
    EXPECT_EQ(ICDecompress(codec, ICDECOMPRESS_HURRYUP, &in, frame, &out, picture), ICERR_OK);
    EXPECT_EQ(memcmp(picture, frame, 4), 0);
    // The rectangle values are all different, so a swapped or shifted field would show up in the
    // log.
    EXPECT_EQ(ICDecompressEx(codec, ICDECOMPRESS_HURRYUP | ICDECOMPRESS_NOTKEYFRAME, &in, frame, 1,
                             2, 3, 4, &out, picture, 5, 6, 7, 8),
              ICERR_OK);
    // The first line gives the flags in decimal, 2147483648 being 0x80000000, and the output width
    // 320. The second gives them in hexadecimal: 0x80000000 | 0x08000000 = 0x88000000.
    EXPECT_EQ(TakeLog(), (Log{"DECOMPRESS 2147483648 320",
                              "DECOMPRESSEX 88000000 src 1 2 3 4 dst 5 6 7 8"}));

    ICINFO info = {};
    ASSERT_EQ(ICGetInfo(codec, &info, sizeof info), static_cast<LRESULT>(sizeof info));
    EXPECT_EQ(std::u16string(info.szName), u"Test");
    EXPECT_EQ(std::u16string(info.szDriver), u"testdrv.so");
    // A buffer one byte short of the record gets 0, not a partial record.
    EXPECT_EQ(ICGetInfo(codec, &info, sizeof info - 1), 0);
    ICClose(codec);
    // On a closed codec the answer is 0, not ICERR_BADHANDLE, because the result is a count of
    // bytes.
    EXPECT_EQ(ICGetInfo(codec, &info, sizeof info), 0);
}

// The callbacks reach this record through the `context` pointer of the owner window.
struct HostLog {
    std::string shown;
    std::vector<WPARAM> buttons;  // pressed in the dialog, in order
};

int HostMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Joins caption, text and style into one string, so a single comparison checks all three.
    static_cast<HostLog*>(owner->context)->shown =
        std::string(caption) + "|" + text + "|" + std::to_string(type);
    return IDOK;
}

// Plays the user of a modal dialog: presses the listed buttons until the
// procedure ends the dialog.
INT_PTR HostDialogBox(HWND owner, HINSTANCE, LPCSTR templateName, DLGPROC proc, LPARAM param) {
    auto* log = static_cast<HostLog*>(owner->context);
    // The name is a resource number carried in a pointer, so it is printed as a number and never
    // read as text.
    log->shown = "dialog " + std::to_string(reinterpret_cast<uintptr_t>(templateName));
    // A zeroed record of the dialog's own, so `dialogEnded` starts at 0 and EndDialog marks this
    // record and not the owner's.
    HostWindow dialog = {};
    proc(&dialog, WM_INITDIALOG, 0, param);
    for (WPARAM button : log->buttons) {
        // Tested before each button, so a dialog that ends while it is being set up receives none.
        if (dialog.dialogEnded) {
            break;
        }
        proc(&dialog, WM_COMMAND, button, 0);
    }
    // When the buttons run out before the dialog ends, the answer is -1, as for a dialog that
    // could not run.
    return dialog.dialogEnded ? dialog.dialogResult : -1;
}

// A driver shows its About box and dialog through the host's owner window,
// and without one falls back to standard error and -1.
TEST_F(CodecManagerTest, DriverUiGoesThroughTheOwnerWindow) {
    Install(kGood);
    HIC codec = ICOpen(ICTYPE_VIDEO, kGood, ICMODE_DECOMPRESS);
    ASSERT_NE(codec, nullptr);
    HostLog log;
    // The values follow the field order of HostWindow: the two callbacks, the context, then the
    // two dialog fields at 0.
    HostWindow owner = {HostMessageBox, HostDialogBox, &log, 0, 0};

    EXPECT_TRUE(ICQueryAbout(codec));
    EXPECT_EQ(ICAbout(codec, &owner), ICERR_OK);
    // 64 is 0x40, MB_ICONINFORMATION; MB_OK adds nothing to it.
    EXPECT_EQ(log.shown, "Test driver|About the test driver|64");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ICAbout(codec, nullptr), ICERR_OK);
    // The null caption is printed as "Error", which the second captured line shows.
    MessageBoxA(nullptr, "icm.inf not found!", nullptr, MB_ICONERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Test driver: About the test driver\nError: icm.inf not found!\n");

    EXPECT_TRUE(ICQueryConfigure(codec));
    // Buttons are pressed in this order until the dialog ends. OK is expected to give 1, Cancel 0
    // and a missing owner -1, so a cancelled dialog and one that could not run stay distinct.
    log.buttons = {7, IDOK};
    EXPECT_EQ(ICConfigure(codec, &owner), 1);
    EXPECT_EQ(log.shown, "dialog 101");
    log.buttons = {IDCANCEL};
    EXPECT_EQ(ICConfigure(codec, &owner), 0);
    EXPECT_EQ(ICConfigure(codec, nullptr), -1);
    ICClose(codec);
}

// The module exports its DriverProc and none of the helpers it links.
TEST(DriverModuleTest, ExportsOnlyDriverProc) {
    // Loaded directly and not through the manager, so DRV_LOAD is not sent and only the exported
    // symbols are examined.
    void* module = dlopen(PV_TEST_DRIVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "DriverProc"), nullptr);
    // These are the C++ linker names of DefDriverProc, MessageBoxA, DialogBoxParam and EndDialog.
    // They encode the parameter types, so a changed signature needs a new string here: a name that
    // exists nowhere gives null too.
    for (const char* hidden :
         {"_Z13DefDriverProcmP12DriverHandlejll", "_Z11MessageBoxAP10HostWindowPKcS2_j",
          "_Z14DialogBoxParamPvPKcP10HostWindowPFlS3_jmlEl", "_Z9EndDialogP10HostWindowl"}) {
        EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
    }
    dlclose(module);
}

// The system folder comes from the environment, else the data folder, and is
// made when missing.
TEST_F(CodecManagerTest, SystemDirectoryIsMadeWhenMissing) {
    const std::string wanted = dir_ + "/new/system";
    // The added slash must not appear in the result, so the expected lengths are those of `wanted`
    // without it.
    setenv("PV_SYSTEM_DIR", (wanted + "/").c_str(), 1);
    char buffer[512];
    // Four bytes are too few, so the answer is the size needed with the NUL; the next call returns
    // the length without it.
    EXPECT_EQ(GetSystemDirectory(buffer, 4), wanted.size() + 1);
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), wanted.size());
    EXPECT_EQ(std::string(buffer), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));

    unsetenv("PV_SYSTEM_DIR");
    const char* oldData = getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = oldData != nullptr ? oldData : "";
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    ASSERT_GT(GetSystemDirectory(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), dir_ + "/data/PuppetVoice/System");
    EXPECT_TRUE(fs::is_directory(buffer));
    // A variable that was unset before is removed again and not left as an empty string.
    if (oldData != nullptr) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
