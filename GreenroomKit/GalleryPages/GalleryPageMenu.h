// A context menu of the resource library: its first submenu, shown at a
// screen point until the user picks a command or dismisses it.
#pragma once

#include <QPoint>
#include <set>

#include "AfxTypes.h"

class QWidget;

// The id of the command picked, 0 when none was (or the menu is missing).
// Items whose id is in `marked` carry a radio mark.
UINT TrackResourceMenu(UINT menuId, const std::set<UINT>& marked, QPoint screen, QWidget* parent);
