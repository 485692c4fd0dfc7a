// Thumbnail bitmaps read by the bytes of their paths: Qt's own file access
// takes a path as text, and a folder or name that is not UTF-8 does not
// survive the trip.
#pragma once

#include <QImage>
#include <string>

// The BMP file at `path`; a null image when no regular file is there, it
// cannot be read, it is larger than any thumbnail or it is no picture.
QImage ReadThumbnailBitmap(const std::string& path);
