// Messages of the gallery dialog's start-up.
#pragma once

#include "AfxTypes.h"

// Posted by the start-up worker to the gallery dialog: open the database.
inline constexpr UINT WM_GALLERY_OPEN_DATABASE = WM_USER + 100;
// Posted to the main window once the gallery dialog has started its worker:
// the splash screen may close.
inline constexpr UINT WM_SPLASH_CLOSE = 0x7411;
