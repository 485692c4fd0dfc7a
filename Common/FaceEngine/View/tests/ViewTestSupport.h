// What the preview tests share: a Qt application on the offscreen platform
// for the whole program, and waiting on the event loop.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace viewtest {

// Runs the event loop until done() holds or ms have passed; done()'s last value.
inline bool RunUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
    return true;
}

// Runs the event loop for ms.
inline void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

using Pixels = std::vector<uint32_t>;

// A bottom-up frame as the view's front image shows it, rows top-down.
inline Pixels TopDown(const Pixels& bottomUp, int width, int height) {
    Pixels out(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.begin() + (height - 1 - y) * width, width, out.begin() + y * width);
    }
    return out;
}

inline Pixels PixelsOf(const QImage& image) {
    Pixels out(static_cast<size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy_n(row, image.width(), out.begin() + y * image.width());
    }
    return out;
}

}  // namespace viewtest

// Each test program makes its application before any test runs. Test
// discovery runs the program outside the test environment, so the offscreen
// platform is chosen here too.
#define PV_QT_TEST_MAIN()                                   \
    int main(int argc, char** argv) {                       \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);          \
        QApplication app(argc, argv);                       \
        ::testing::InitGoogleTest(&argc, argv);             \
        return RUN_ALL_TESTS();                             \
    }
