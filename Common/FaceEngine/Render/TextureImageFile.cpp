// The picture read from a file: apart from the rest of TextureImage, so that
// the decompressor, which never reads files, links no file loader.
#include "JpegLoader.h"
#include "TextureImage.h"

TextureImage::TextureImage(const char* path, int32_t alphaMode, int32_t exactWidth,
                           int32_t exactHeight)
    : m_alphaMode(alphaMode != 0) {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> rows = LoadJpegFile(path, 0, width, height, exactWidth, exactHeight);
    if (rows) {
        TakeRows(rows.get(), width, height);
    }
}
