/*
 * Fits a window's frame onto the screens, moving it first and foremost and shrinking it only where
 * it is larger than the chosen area. PlaceOnScreens does the arithmetic on plain rectangles.
 * FramedPlacement filters the window's events until the decorations can be measured, then passes
 * them on with the application's screens and applies what differs.
 */
#include "ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace {

QRect Area(const ScreenArea& screen) {
    return screen.available.isValid() ? screen.available : screen.geometry;
}

// Squared distance between two rectangles, 0 when they meet.
int64_t Distance(const QRect& a, const QRect& b) {
    // At most one of the two gaps per axis is positive. The 64-bit type keeps differences and
    // squares from overflowing on extreme saved coordinates.
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left()} - a.right(), int64_t{a.left()} - b.right()});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top()} - a.bottom(), int64_t{a.top()} - b.bottom()});
    return dx * dx + dy * dy;
}

int64_t Overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : int64_t{common.width()} * common.height();
}

// The screen whose area holds most of `frame`, or the nearest when none does.
const ScreenArea& TargetScreen(const QRect& frame, const std::vector<ScreenArea>& screens) {
    // Needs at least one screen. The comparisons are strict, so the earlier screen wins a tie.
    const ScreenArea* best = &screens.front();
    for (const ScreenArea& screen : screens) {
        const int64_t overlap = Overlap(Area(screen), frame), bestOverlap = Overlap(Area(*best), frame);
        if (overlap > bestOverlap ||
            (overlap == 0 && bestOverlap == 0 && Distance(Area(screen), frame) < Distance(Area(*best), frame)))
            best = &screen;
    }
    return *best;
}

// `from` moved by as little as lets it lie within [low, low + room).
int Clamp(int from, int size, int low, int room) {
    // The lower bound is applied last and so wins if the size exceeds the room. From 1800, size
    // 400 in a room of 1920 from 0 gives 1520.
    return std::max(low, std::min(from, low + room - size));
}

}  // namespace

QRect PlaceOnScreens(const QRect& saved, const QMargins& decorations, const std::vector<ScreenArea>& screens) {
    if (screens.empty()) return saved;
    const int extraWidth = decorations.left() + decorations.right();
    const int extraHeight = decorations.top() + decorations.bottom();
    const QRect frame(saved.topLeft(), QSize(saved.width() + extraWidth, saved.height() + extraHeight));
    // Tested against the union of all areas, so a frame spanning two adjoining screens stays where
    // it is.
    QRegion free;
    for (const ScreenArea& screen : screens) free += Area(screen);
    if (QRegion(frame).subtracted(free).isEmpty()) return saved;

    const QRect area = Area(TargetScreen(frame, screens));
    // Limits the whole frame, then takes the decorations off again: a client 2000 wide with
    // borders of 4 and 4 makes a frame of 2008, which an area of 1920 cuts to a client of 1912.
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    return QRect(Clamp(frame.left(), width, area.left(), area.width()),
                 Clamp(frame.top(), height, area.top(), area.height()), std::max(0, width - extraWidth),
                 std::max(0, height - extraHeight));
}

std::vector<ScreenArea> ApplicationScreens() {
    std::vector<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    return screens;
}

FramedPlacement::FramedPlacement(QWidget* window) : window_(window) {
    // The filter is given no parent and does not own the window.
    window_->installEventFilter(this);
}

bool FramedPlacement::eventFilter(QObject*, QEvent* event) {
    // Framed as it is shown, or by the window manager's move after.
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
    if (!window_->isVisible()) return false;
    if (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        window_->removeEventFilter(this);  // the window manager places it
        return false;
    }
    const QRect frame = window_->frameGeometry(), client = window_->geometry();
    // QRect's right and bottom are inclusive, but the one-pixel offset cancels out in these
    // differences.
    const QMargins decorations(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
    if (decorations.isNull()) return false;  // not framed yet
    // Removed before the resize and move below, whose events would otherwise come back here.
    window_->removeEventFilter(this);
    // pos() includes the frame and size() does not, which are the terms PlaceOnScreens expects.
    const QRect saved(window_->pos(), window_->size());
    const QRect place = PlaceOnScreens(saved, decorations, ApplicationScreens());
    if (place.size() != saved.size()) window_->resize(place.size());
    if (place.topLeft() != saved.topLeft()) window_->move(place.topLeft());
    return false;
}
