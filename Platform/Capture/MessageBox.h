// A modal message box with an OK button, where a display is available.
#pragma once

// True when the box was shown (and closed by the user).
bool ShowMessageBox(const char* text, const char* caption, bool error);
