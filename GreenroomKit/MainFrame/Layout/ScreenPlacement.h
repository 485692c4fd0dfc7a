// Where a saved frame is shown again: where it was while the whole frame,
// its decorations included, lies on the screens' available areas; else
// inside the screen it meets most (the nearest when it meets none), as large
// as fits there. A profile keeps a place and size of another screen, of a
// screen taken away or edited by hand.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <vector>

class QWidget;

struct ScreenArea {
    QRect geometry;   // the whole screen
    QRect available;  // less the panels
};

// `saved` is the frame's top-left with the client's size, as the profile
// keeps them; `decorations` what the window manager draws around the client
// (none before the window is shown). The result is in the same terms;
// `saved` unchanged without screens.
QRect PlaceOnScreens(const QRect& saved, const QMargins& decorations, const std::vector<ScreenArea>& screens);

// The screens of the running application.
std::vector<ScreenArea> ApplicationScreens();

// The window manager's decorations are known only once it has framed a
// window: then the frame is placed on the screens once more, with them.
class FramedPlacement : public QObject {
public:
    explicit FramedPlacement(QWidget* window);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
