// The JPEG loader over a file: apart from the memory form, so that the
// decompressor, which never reads files, links none of it.
#include <sys/stat.h>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "JpegDecode.h"
#include "JpegLoader.h"
#include "RegularFile.h"

namespace {

void SetFileSource(j_decompress_ptr cinfo, const void* file, size_t) {
    jpeg_stdio_src(cinfo, static_cast<FILE*>(const_cast<void*>(file)));
}

}  // namespace

std::unique_ptr<uint8_t[]> LoadJpegFile(const char* path, int32_t padRows, int32_t& width,
                                        int32_t& height, int32_t exactWidth, int32_t exactHeight) {
    width = 0;
    height = 0;
    if (path == nullptr) {
        return nullptr;
    }
    FILE* file = OpenRegularStream(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(file);
        return nullptr;
    }
    JpegInput input = {SetFileSource, file, static_cast<size_t>(st.st_size), exactWidth,
                       exactHeight};
    uint8_t* rows = DecodeJpeg(input, padRows, width, height);
    fclose(file);
    return std::unique_ptr<uint8_t[]>(rows);
}
