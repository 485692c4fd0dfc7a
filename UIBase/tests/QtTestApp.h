// The one Qt application of a test program (offscreen in the test
// environment), made on first use and kept to the end of the process.
#pragma once

#include <QApplication>

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Fontconfig keeps its caches to the end of the process, which the leak
// checker would count against every test program that draws text; so does
// D-Bus in a test on a real X server.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
