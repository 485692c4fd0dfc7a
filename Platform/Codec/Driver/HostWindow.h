// Windows as a driver sees them. A driver has no windows of its own: the
// owner window (HWND) that a host passes with a message is a HostWindow, a
// record of the host's callbacks through which a message box or a modal
// dialog is shown in the host's own user interface. The record is plain data,
// so a driver module with its own copy of these functions works on the
// host's records.
#pragma once

#include "WinTypes.h"

struct HostWindow;
using HWND = HostWindow*;
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct HostWindow {
    // Shows `text` under `caption` with the MB_* style `type`; the button
    // chosen (IDOK, IDCANCEL, ...).
    int (*messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    // Runs dialog `templateName` of `module` modally: the host makes the
    // dialog's own HostWindow, sends `proc` WM_INITDIALOG with `param` and
    // then WM_COMMAND with the id of each button pressed until the procedure
    // calls EndDialog; returns the EndDialog result, -1 when it cannot.
    INT_PTR (*dialogBox)(HWND owner, HINSTANCE module, LPCSTR templateName, DLGPROC proc,
                         LPARAM param);
    void* context;  // the host's own data
    // Set by EndDialog on a dialog's record.
    BOOL dialogEnded;
    INT_PTR dialogResult;
};

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;

// A resource named by number.
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id));
}

// Through the owner's callback; without an owner (or callback) "<caption>:
// <text>" goes to standard error (caption "Error" when null) and IDOK is the
// answer.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Through the owner's callback; -1 without an owner or callback.
INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM param);

// Ends a dialog run by DialogBoxParam with `result`; 0 for a null dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
