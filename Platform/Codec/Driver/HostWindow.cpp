/*
 * Passes a driver's message boxes and dialogs to the callbacks in the host's window record, with a
 * fixed answer when there is no callback to use.
 */
#include "HostWindow.h"

#include <cstdio>

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner != nullptr && owner->messageBox != nullptr) {
        return owner->messageBox(owner, text, caption, type);
    }
    fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "Error", text != nullptr ? text : "");
    return IDOK;
}

INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM param) {
    // -1 keeps a dialog that could not run apart from one that ended with 0.
    if (owner == nullptr || owner->dialogBox == nullptr || proc == nullptr) {
        return -1;
    }
    return owner->dialogBox(owner, module, templateName, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (dialog == nullptr) {
        return 0;
    }
    // This only marks the record; the host's dialog loop has to look at the mark after each
    // message and stop.
    dialog->dialogEnded = 1;
    dialog->dialogResult = result;
    return 1;
}
