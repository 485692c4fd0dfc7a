// A window that follows a playing show: the player thread asks it to repaint
// whenever the play position moves. Implementations only schedule the paint
// (they are called off the window's own thread).
#pragma once

class RepaintTarget {
public:
    virtual ~RepaintTarget() = default;
    virtual void RequestRepaint() = 0;
};
