#include "BmpFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ByteOrder.h"
#include "PictureHeader.h"
#include "SafeFileWriter.h"

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int32_t WriteBmpFile(const char* path, const BITMAPINFOHEADER& header, const void* pixels, int* writeError) {
    auto fail = [writeError](int error) {
        if (writeError) *writeError = error != 0 ? error : EIO;
        return 0;
    };
    const uint32_t imageBytes = PictureBytes(header);
    if (path == nullptr || pixels == nullptr || imageBytes == 0) return fail(EINVAL);

    uint8_t fileHeader[14] = {'B', 'M'};
    StoreU32(fileHeader + 2, kBmpPixelOffset + imageBytes);
    StoreU32(fileHeader + 10, kBmpPixelOffset);
    BITMAPINFOHEADER info = header;
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biSizeImage = imageBytes;

    // Each failing call leaves its reason in errno; what the writer does
    // after it succeeds and leaves errno alone.
    errno = 0;
    SafeFileWriter writer;
    if (!writer.Begin(path)) return fail(errno);
    if (!WriteAll(writer.fd(), fileHeader, sizeof fileHeader) || !WriteAll(writer.fd(), &info, sizeof info) ||
        !WriteAll(writer.fd(), pixels, imageBytes)) {
        const int error = errno;
        writer.Abandon();
        return fail(error);
    }
    // A thumbnail is made again from its file: no waiting for the disk.
    return writer.Commit(false) ? 1 : fail(errno);
}
