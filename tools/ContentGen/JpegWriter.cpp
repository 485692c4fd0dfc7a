/*
 * Pictures are compressed in memory and written to disk only once encoding has succeeded. An error
 * in libjpeg jumps back into EncodeJpeg, which cleans up and returns an empty vector, and
 * WriteJpeg turns that into false.
 */
#include "JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "OutputFile.h"

namespace {

struct ErrorManager {
    // Must stay the first member: OnJpegError casts a pointer to it back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf recovery;
};

// Replaces libjpeg's default handler, which ends the process. It must not return to the library.
void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->recovery, 1);
}

uint8_t ToByte(float v) {
    // Written as a negation so that NaN also becomes 0.
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(v + 0.5f);
}

}  // namespace

void RgbImage::Set(int x, int y, float r, float g, float b) {
    uint8_t* p = At(x, y);
    p[0] = ToByte(r);
    p[1] = ToByte(g);
    p[2] = ToByte(b);
}

std::vector<uint8_t> EncodeJpeg(const RgbImage& image, int quality) {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    // Set before the first libjpeg call that can fail, because OnJpegError jumps here.
    if (setjmp(errors.recovery) != 0) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            &image.rgb[static_cast<size_t>(cinfo.next_scanline) * image.width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocated this buffer through jpeg_mem_dest and leaves freeing it to the caller.
    std::free(buffer);
    return out;
}

bool WriteJpeg(const std::string& path, const RgbImage& image, int quality) {
    std::vector<uint8_t> bytes = EncodeJpeg(image, quality);
    return !bytes.empty() && WriteFileBytes(path, bytes.data(), bytes.size());
}
