// The management program's larger pictures: the About box's and the splash
// screen's (a speaking head and the program's name) and the program icon.
#pragma once

#include <QImage>

// The About box: the texts the program paints go right of the head from
// (255, 107) and along the bottom from 50 pixels above it; the links at
// (253, 237) and (253, 250).
QImage AboutPicture();
QImage SplashPicture();
QImage ProgramIcon(int size);
