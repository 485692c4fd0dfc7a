// The preview's one copy of a frame: from the 32-bit DIB selected into the
// player's memory DC to the window's front image.
#pragma once

#include <QImage>
#include <QRect>

#include "MemoryDC.h"

// Copies the top-left area that the DIB, the client rectangle and the image
// all cover, turning bottom-up rows over. false when the DC holds no DIB or
// the image is not a 32-bit one.
bool BlitFrame(const MemoryDC& dc, QImage& image, const QRect& client);

// The same copy from width x height 32-bit pixels, rows bottom-up unless
// topDown (an OpenGL window's back buffer, say).
bool BlitPixels(const void* pixels, int width, int height, bool topDown, QImage& image,
                const QRect& client);
