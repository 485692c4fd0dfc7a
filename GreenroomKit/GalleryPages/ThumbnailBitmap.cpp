/*
 * Loads a whole bitmap file into memory through a descriptor and lets Qt decode the bytes.
 */
#include "ThumbnailBitmap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

#include "FileIo.h"
#include "RegularFile.h"

namespace {

// Far above the 64 KB of a 128 x 128 picture of 32 bits.
constexpr off_t kMaxBitmapBytes = off_t{16} << 20;

}  // namespace

QImage ReadThumbnailBitmap(const std::string& path) {
    const int fd = OpenRegularFile(path.c_str());
    if (fd < 0) {
        return {};
    }
    QByteArray bytes;
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size <= kMaxBitmapBytes) {
        bytes.resize(static_cast<qsizetype>(info.st_size));
        // A short read, as when the file shrinks after fstat, empties the buffer so that no
        // partial picture is decoded.
        if (ReadFully(fd, bytes.data(), static_cast<size_t>(bytes.size())) != bytes.size()) {
            bytes.clear();
        }
    }
    close(fd);
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "BMP");
}
