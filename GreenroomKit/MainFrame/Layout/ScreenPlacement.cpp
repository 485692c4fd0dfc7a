#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdint>

namespace {

// Squared distance between two rectangles, 0 when they meet.
int64_t Distance(const QRect& a, const QRect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left()} - a.right(), int64_t{a.left()} - b.right()});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top()} - a.bottom(), int64_t{a.top()} - b.bottom()});
    return dx * dx + dy * dy;
}

// `from` moved by as little as lets it lie within [low, low + room).
int Clamp(int from, int size, int low, int room) {
    return std::max(low, std::min(from, low + room - size));
}

}  // namespace

QRect PlaceOnScreens(const QRect& saved, const std::vector<ScreenArea>& screens) {
    if (screens.empty()) return saved;
    const ScreenArea* nearest = &screens.front();
    for (const ScreenArea& screen : screens) {
        if (screen.geometry.intersects(saved)) return saved;
        if (Distance(screen.geometry, saved) < Distance(nearest->geometry, saved)) nearest = &screen;
    }
    const QRect area = nearest->available.isValid() ? nearest->available : nearest->geometry;
    const int width = std::min(saved.width(), area.width());
    const int height = std::min(saved.height(), area.height());
    return QRect(Clamp(saved.left(), width, area.left(), area.width()),
                 Clamp(saved.top(), height, area.top(), area.height()), width, height);
}

std::vector<ScreenArea> ApplicationScreens() {
    std::vector<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    return screens;
}
