// The tool tip of a command: its string's text after the first line feed
// (the whole string when it has none), fitted to the 80-character buffer of
// a tool-tip request. The new-file command's tip names the file of the
// current gallery view.
#pragma once

#include <QString>

#include "AfxTypes.h"

inline constexpr int kToolTipBufferSize = 80;    // characters, with the terminator
inline constexpr UINT kNewFileTipFirst = 34000;  // 34000 + view (GalleryPageIndex)

// The string that holds the tip of a tool with this id; 0 for none (id 0 is
// not answered, nor the new-file command outside the three views).
UINT ToolTipStringId(UINT id, int currentView);

// The tip in a command's string.
QString ToolTipFromString(const QString& text);
