// Where a saved frame rectangle is shown again: where it was, unless it
// meets no screen (a screen taken away, a profile edited by hand); then
// inside the screen nearest to it, its size kept when it fits there.
#pragma once

#include <QRect>
#include <vector>

struct ScreenArea {
    QRect geometry;   // the whole screen
    QRect available;  // less the panels
};

// `saved` unchanged when it meets a screen's geometry or there are none.
QRect PlaceOnScreens(const QRect& saved, const std::vector<ScreenArea>& screens);

// The screens of the running application.
std::vector<ScreenArea> ApplicationScreens();
