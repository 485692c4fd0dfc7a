/*
 * Maps a system colour index to a role in the application's current palette and returns that
 * role's colour as a COLORREF.
 */
#include "SysColors.h"

#include <QApplication>
#include <QPalette>

COLORREF GetSysColor(int index) {
    const QPalette palette = QApplication::palette();
    QPalette::ColorRole role;
    switch (index) {
        case COLOR_WINDOW: role = QPalette::Base; break;
        case COLOR_WINDOWTEXT: role = QPalette::WindowText; break;
        case COLOR_HIGHLIGHT: role = QPalette::Highlight; break;
        case COLOR_HIGHLIGHTTEXT: role = QPalette::HighlightedText; break;
        case COLOR_BTNFACE: role = QPalette::Button; break;
        case COLOR_BTNSHADOW: role = QPalette::Dark; break;
        case COLOR_BTNHIGHLIGHT: role = QPalette::Light; break;
        case COLOR_3DDKSHADOW: role = QPalette::Shadow; break;
        case COLOR_INFOBK: role = QPalette::ToolTipBase; break;
        default: return 0;
    }
    // The Active group is named outright, so the colours stay the same when the window loses
    // focus.
    return ColorRefOf(palette.color(QPalette::Active, role));
}
