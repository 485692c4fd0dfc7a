// The built module through the codec manager, installed into registries and
// a system folder of the test's own: every message of the driver's dispatch,
// its opens, state, info, About box and Configure dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CodecCalls.h"
#include "CodecManager.h"
#include "DecoderInstance.h"
#include "DialogTemplate.h"
#include "HostWindow.h"
#include "InstalledDriver.h"

namespace {

// Messages go through the codec manager to the installed module, and each answer is compared with
// a fixed value or a recorded string. The fixture opens one decompression codec before every test
// and closes it afterwards, so state set by one test does not reach the next through that codec.
// Send passes raw messages to it. For the dialogs, a HostWindow stands in for the desktop: its two
// callbacks find a HostLog through the window's context, write down what they were asked to show
// and answer as a user would.
class DecoderMessagesTest : public InstalledDriverTest {
protected:
    void SetUp() override {
        InstalledDriverTest::SetUp();
        // The base SetUp runs first because this open has to find the module that it installs.
        codec_ = ICOpen(ICTYPE_VIDEO, kFourCCPv10, ICMODE_DECOMPRESS);
        ASSERT_NE(codec_, nullptr);
    }
    void TearDown() override {
        // TearDown still runs after a failed assertion in SetUp, so the handle can be null here.
        if (codec_ != nullptr) {
            ICClose(codec_);
        }
        InstalledDriverTest::TearDown();
    }

    LRESULT Send(UINT message, LPARAM p1 = 0, LPARAM p2 = 0) {
        // The casts keep the bits, so a -1 sent as p1 is still -1 when read back as an LPARAM.
        return ICSendMessage(codec_, message, static_cast<DWORD_PTR>(p1), static_cast<DWORD_PTR>(p2));
    }

    HIC codec_ = nullptr;
};

// Every message of the module's and the decoder's dispatch, with null
// arguments: what each answers on an open codec that has not begun.
TEST_F(DecoderMessagesTest, EveryMessageAnswersAsDispatched) {
    // Rows are sent in this order to the same codec, so DRV_DISABLE and DRV_FREE come before the
    // ICM messages, which must still be answered. With null arguments the state and info messages
    // report a size, 8 and 568 bytes.
    struct {
        UINT message;
        LRESULT expected;
    } cases[] = {
        {DRV_LOAD, 1},
        {DRV_ENABLE, 1},
        {DRV_DISABLE, 1},
        {DRV_FREE, 1},
        {DRV_CONFIGURE, 1},
        {DRV_QUERYCONFIGURE, 0},
        {DRV_INSTALL, 1},
        {DRV_REMOVE, 1},
        {DRV_OPEN, 1},  // without an ICOPEN
        {0x0800, 0},    // any other driver message: DefDriverProc
        {ICM_COMPRESS_GET_FORMAT, ICERR_UNSUPPORTED},
        {ICM_COMPRESS_QUERY, ICERR_UNSUPPORTED},
        {ICM_COMPRESS, ICERR_UNSUPPORTED},
        {ICM_DECOMPRESS_GET_FORMAT, ICERR_BADFORMAT},
        {ICM_DECOMPRESS_QUERY, ICERR_BADFORMAT},
        {ICM_DECOMPRESS_BEGIN, ICERR_BADFORMAT},
        {ICM_DECOMPRESS, ICERR_BADPARAM},
        {ICM_DECOMPRESS_END, ICERR_ERROR},
        {ICM_DRAW_BEGIN, ICERR_UNSUPPORTED},
        {ICM_DRAW_START, 0},
        {ICM_DRAW_STOP, 0},
        {ICM_DRAW_END, ICERR_UNSUPPORTED},
        {ICM_DECOMPRESS_GET_PALETTE, ICERR_UNSUPPORTED},
        {ICM_DRAW_QUERY, ICERR_UNSUPPORTED},
        {ICM_DRAW, ICERR_UNSUPPORTED},
        {ICM_GETDEFAULTKEYFRAMERATE, ICERR_UNSUPPORTED},
        {ICM_DRAW_SUGGESTFORMAT, 0},
        {ICM_DECOMPRESSEX_BEGIN, ICERR_BADPARAM},
        {ICM_DECOMPRESSEX_QUERY, ICERR_BADPARAM},
        {ICM_DECOMPRESSEX, ICERR_BADPARAM},
        {ICM_DECOMPRESSEX_END, ICERR_ERROR},
        {ICM_SET_STATUS_PROC, ICERR_OK},
        {ICM_GETSTATE, 8},
        {ICM_SETSTATE, 8},
        {ICM_GETINFO, 568},
        {ICM_GETDEFAULTQUALITY, ICERR_UNSUPPORTED},
        {ICM_GETQUALITY, ICERR_UNSUPPORTED},
        {ICM_SETQUALITY, ICERR_UNSUPPORTED},
        {0x4100, ICERR_UNSUPPORTED},
        {0x6000, ICERR_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.message), c.expected) << std::hex << c.message;
    }
    // The queries of About and Configure show nothing.
    EXPECT_EQ(Send(ICM_ABOUT, -1), ICERR_OK);
    EXPECT_EQ(Send(ICM_CONFIGURE, -1), ICERR_OK);
}

// Opens for decompression only: any mode with the compress bit is refused.
TEST_F(DecoderMessagesTest, OpensForDecompressionOnly) {
    // ICMODE_FASTDECOMPRESS is refused despite its name: its value 3 is ICMODE_DECOMPRESS (2) plus
    // the compress bit (1).
    struct {
        UINT mode;
        bool opens;
    } cases[] = {{ICMODE_DECOMPRESS, true}, {ICMODE_QUERY, true}, {ICMODE_DRAW, true},
                 {ICMODE_COMPRESS, false}, {ICMODE_FASTDECOMPRESS, false},
                 {ICMODE_FASTCOMPRESS, false}};
    for (const auto& c : cases) {
        // The fixture's codec stays open meanwhile, so each successful open here is a second
        // instance beside it.
        HIC codec = ICOpen(ICTYPE_VIDEO, kFourCCPv10, c.mode);
        EXPECT_EQ(codec != nullptr, c.opens) << c.mode;
        if (codec != nullptr) {
            ICClose(codec);
        }
    }
    // Another type is refused with the ICOPEN untouched.
    ICOPEN open{};
    open.fccType = mmioFOURCC('a', 'u', 'd', 'c');
    open.dwFlags = ICMODE_DECOMPRESS;
    // The marker differs from the record's initial zero, so writing either ICERR_OK or an error
    // code would show.
    open.dwError = 77;
    EXPECT_EQ(DecoderInstance::Open(&open, nullptr, 0), nullptr);
    EXPECT_EQ(open.dwError, 77);
}

TEST_F(DecoderMessagesTest, StateIsKeptAndChecked) {
    DecoderState state{};
    EXPECT_EQ(ICGetState(codec_, nullptr, 0), 8);
    // Four bytes cannot hold the 8-byte state, so nothing is reported as copied.
    EXPECT_EQ(ICGetState(codec_, &state, 4), 0);
    ASSERT_EQ(ICGetState(codec_, &state, sizeof state), 8);
    EXPECT_EQ(state.fourcc, kFourCCPv10);
    EXPECT_EQ(state.reserved, 0);

    DecoderState seven = {kFourCCPv10, 7};
    EXPECT_EQ(ICSetState(codec_, &seven, sizeof seven), 8);
    // The size is right but the fourcc is foreign. Its reserved value of 1 would show in the later
    // read if this state were taken.
    DecoderState other = {mmioFOURCC('X', 'V', 'I', 'D'), 1};
    EXPECT_EQ(ICSetState(codec_, &other, sizeof other), 0);
    EXPECT_EQ(ICSetState(codec_, &seven, 7), 0);
    ASSERT_EQ(ICGetState(codec_, &state, sizeof state), 8);
    EXPECT_EQ(state.reserved, 7);

    // A null state is accepted and puts the reserved value back to 0.
    EXPECT_EQ(ICSetState(codec_, nullptr, 0), 8);
    ASSERT_EQ(ICGetState(codec_, &state, sizeof state), 8);
    EXPECT_EQ(state.reserved, 0);
}

TEST_F(DecoderMessagesTest, InfoNamesTheDecompressor) {
    ICINFO info;
    // The non-zero fill proves that fields expected to be 0, such as dwFlags, were really written.
    std::memset(&info, 0x11, sizeof info);
    // One byte short of the full record: six 4-byte fields and 16 + 128 + 128 two-byte characters
    // make 24 + 544 = 568.
    EXPECT_EQ(Send(ICM_GETINFO, reinterpret_cast<LPARAM>(&info), 567), 0);
    ASSERT_EQ(Send(ICM_GETINFO, reinterpret_cast<LPARAM>(&info), sizeof info), 568);
    EXPECT_EQ(info.dwSize, 568u);
    EXPECT_EQ(info.fccType, ICTYPE_VIDEO);
    EXPECT_EQ(info.fccHandler, kFourCCPv10);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(info.dwVersion, 0u);
    EXPECT_EQ(info.dwVersionICM, 0x104u);
    EXPECT_EQ(std::u16string(info.szName), u"PuppetVoice Dec");
    EXPECT_EQ(std::u16string(info.szDescription), u"Morvantis PuppetVoice Decompressor [pv10]");
    EXPECT_EQ(info.szDriver[0], 0x1111);  // not written by the driver
}

// Shared by both callbacks. A test changes button between calls to choose how the next dialog is
// closed.
struct HostLog {
    std::vector<std::string> shown;
    WPARAM button = IDOK;
};

int RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    static_cast<HostLog*>(owner->context)->shown.push_back(std::string(caption) + "|" + text + "|" +
                                                          std::to_string(type));
    return IDOK;
}

// Records the template it is asked to run and presses one button.
INT_PTR RecordDialogBox(HWND owner, HINSTANCE module, LPCSTR name, DLGPROC proc, LPARAM param) {
    auto* log = static_cast<HostLog*>(owner->context);
    const DialogTemplate* t = FindDialogTemplate(module, name);
    if (t == nullptr) {
        log->shown.push_back("no template");
        return -1;
    }
    std::string record = std::to_string(t->id) + " " + t->caption + " " + std::to_string(t->width) +
                         "x" + std::to_string(t->height) + " " + std::to_string(t->fontSize) + " " +
                         t->fontName;
    for (int32_t i = 0; i < t->controlCount; ++i) {
        const DialogControl& c = t->controls[i];
        record += std::string(" [") + c.text + " " + std::to_string(c.id) + " at " +
                  std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) +
                  "x" + std::to_string(c.height) + (c.style & BS_DEFPUSHBUTTON ? " default" : "") +
                  "]";
    }
    // All three styles are needed for the suffix, so a template lacking one of them no longer
    // matches the expected text.
    record += (t->style & DS_MODALFRAME) && (t->style & WS_CAPTION) && (t->style & WS_SYSMENU)
                  ? " modal"
                  : "";
    // Logged before the procedure runs, so the template is on record even if the dialog then
    // fails.
    log->shown.push_back(record);
    HostWindow dialog = {};
    if (proc(&dialog, WM_INITDIALOG, 0, param) != 1) {
        return -1;
    }
    proc(&dialog, WM_COMMAND, log->button, 0);
    return dialog.dialogEnded ? dialog.dialogResult : -1;
}

TEST_F(DecoderMessagesTest, AboutAndConfigureShowThroughTheOwner) {
    HostLog log;
    HostWindow owner = {RecordMessageBox, RecordDialogBox, &log, 0, 0};
    EXPECT_EQ(ICAbout(codec_, &owner), ICERR_OK);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0],
              "PuppetVoice Decompressor|Morvantis PuppetVoice Decompressor [pv10]|64");

    const std::string dialog =
        "101 Configure 186x93 8 Tahoma [OK 1 at 35,72 50x14 default] "
        "[Cancel 2 at 101,72 50x14] modal";
    // The log's button is still IDOK here, which must come back as 1; IDCANCEL below must give 0.
    EXPECT_EQ(ICConfigure(codec_, &owner), 1);
    log.button = IDCANCEL;
    EXPECT_EQ(ICConfigure(codec_, &owner), 0);
    // The first entry was checked above and is only repeated here. The comparison proves that
    // exactly two dialogs followed, both with the same layout.
    EXPECT_EQ(log.shown, (std::vector<std::string>{log.shown[0], dialog, dialog}));

    log.shown.clear();
    EXPECT_TRUE(ICQueryAbout(codec_));
    EXPECT_TRUE(ICQueryConfigure(codec_));
    EXPECT_TRUE(log.shown.empty());
}

}  // namespace
