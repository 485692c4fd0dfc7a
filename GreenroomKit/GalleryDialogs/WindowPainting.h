// Painting the windows of long work that runs on the user-interface thread
// (a scan, the inserts of a build, a database open), which pumps no
// messages. Under X11 a window is drawn only once the server has mapped and
// exposed it, and a repaint before that draws nothing; so these handle the
// window-system events that map, expose and paint, and nothing else: user
// input, timers and sockets wait in their queues, and the program's posted
// messages are held and posted again afterwards, in their order.
#pragma once

class QWidget;

// Handles the pending paint, expose and geometry events of every window.
void PaintPendingWindows();

// Shows the window's content at once: waits (a little while at most) until
// the window is mapped and exposed, then paints it.
void PaintWindowNow(QWidget* window);
