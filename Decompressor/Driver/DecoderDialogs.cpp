/*
 * Keeps the Configure dialog as constant tables and shows it, along with the About box, over the
 * owner window. The module handle is a pointer to those tables, so the dialog call carries both
 * the tables and the number that selects a template in them.
 */
#include "DecoderDialogs.h"

#include <string>

#include "CodecTypes.h"
#include "DecoderTexts.h"

namespace {

constexpr DialogControl kConfigureControls[] = {
    {"OK", IDOK, BS_DEFPUSHBUTTON, 35, 72, 50, 14},
    {"Cancel", IDCANCEL, BS_PUSHBUTTON, 101, 72, 50, 14},
};

constexpr DialogTemplate kDialogs[] = {
    {kConfigureDialogId, "Configure", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
     0, 0, 186, 93, 8, "Tahoma", kConfigureControls,
     static_cast<int32_t>(sizeof kConfigureControls / sizeof kConfigureControls[0])},
};

constexpr DialogModule kModule = {kDialogs, static_cast<int32_t>(sizeof kDialogs / sizeof kDialogs[0])};

// Nothing is configured: the buttons only end the dialog.
INT_PTR ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Returning 1 here lets the dialog manager give the focus to its default control.
    if (message == WM_INITDIALOG) {
        return 1;
    }
    if (message == WM_COMMAND) {
        // The control id is the low word of wParam; the high word holds a notification code and
        // must not take part in the comparison.
        WORD id = static_cast<WORD>(wParam & 0xFFFF);
        if (id == IDOK) {
            EndDialog(dialog, 1);
            return 1;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
    }
    return 0;
}

}  // namespace

HINSTANCE DecoderModuleHandle() {
    // HINSTANCE is not a const pointer, hence the cast; the table is constant and must not be
    // written through the handle.
    return const_cast<DialogModule*>(&kModule);
}

LRESULT ShowAboutBox(HWND owner) {
    std::string text = WideToUtf8(kDecoderDescription);
    std::string caption = WideToUtf8(kDecoderFullName);
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_ICONINFORMATION);
    return ICERR_OK;
}

LRESULT ShowConfigureDialog(HWND owner, LPARAM param) {
    return DialogBoxParam(DecoderModuleHandle(), MAKEINTRESOURCE(kConfigureDialogId), owner,
                          ConfigureDialogProc, param);
}
