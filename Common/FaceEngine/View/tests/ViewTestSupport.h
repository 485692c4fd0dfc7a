// What the preview tests share: a Qt application on the offscreen platform
// for the whole program, and waiting on the event loop.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>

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
