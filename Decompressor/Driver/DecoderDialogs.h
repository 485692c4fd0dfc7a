// The decompressor's About box and its Configure dialog, shown over the
// host's owner window.
#pragma once

#include "DialogTemplate.h"
#include "WinTypes.h"

constexpr WORD kConfigureDialogId = 101;

// The driver module's resources: the handle its dialogs are loaded from.
HINSTANCE DecoderModuleHandle();

// The description under the full name, with an information icon; ICERR_OK.
LRESULT ShowAboutBox(HWND owner);
// Dialog 101 modally with `param` as its parameter: 1 for OK, 0 for Cancel,
// -1 when it cannot be shown.
LRESULT ShowConfigureDialog(HWND owner, LPARAM param);
