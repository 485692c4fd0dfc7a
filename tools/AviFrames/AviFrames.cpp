// aviframes [-ppm] <file.avi> <folder>
//
// Finds a decompressor for the file's video stream through the codec
// manager, asks it for its output format, and decompresses every frame into
// one 32-bit picture, written as <folder>/frame000000.png (or .ppm, P6),
// top row first. Each frame goes to the decompressor with biSizeImage set to
// its own chunk's size. Exit status 0 when every frame was written; else 1,
// with what failed and the decompressor's reason. Without a decompressor
// for PV10 video it says to run codecsetup.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "AviReader.h"
#include "CodecCalls.h"
#include "CodecManager.h"
#include "PngFile.h"

namespace {

constexpr FOURCC kPv10 = MakeFourCC('P', 'V', '1', '0');

int Fail(const std::string& message) {
    std::fprintf(stderr, "aviframes: %s\n", message.c_str());
    return 1;
}

// What a decompressor's result code means, for the message that names it.
std::string ReasonOf(LRESULT result) {
    switch (result) {
    case ICERR_BADFORMAT:
        return "the data is damaged or in a format the decompressor does not read "
               "(ICERR_BADFORMAT)";
    case ICERR_MEMORY:
        return "there is not enough memory (ICERR_MEMORY)";
    case ICERR_BADPARAM:
        return "the decompressor was given a bad parameter (ICERR_BADPARAM)";
    case ICERR_UNSUPPORTED:
        return "the decompressor does not support it (ICERR_UNSUPPORTED)";
    case ICERR_ERROR:
        return "the decompressor failed (ICERR_ERROR)";
    default:
        return "the decompressor answered " + std::to_string(result);
    }
}

// The picture as red, green, blue rows, top row first.
std::vector<uint8_t> ToRgb(const BITMAPINFOHEADER& format, const std::vector<uint8_t>& pixels) {
    int32_t width = format.biWidth;
    int32_t height = std::abs(format.biHeight);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int32_t row = 0; row < height; ++row) {
        int32_t source = format.biHeight > 0 ? height - 1 - row : row;
        const uint8_t* in = &pixels[static_cast<size_t>(source) * width * 4];
        uint8_t* out = &rgb[static_cast<size_t>(row) * width * 3];
        for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return rgb;
}

bool WritePpm(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint8_t>& rgb) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<bool>(out.flush());
}

// Decodes every frame of the open file with the codec.
int DecodeFrames(HIC codec, AviReader& avi, BITMAPINFOHEADER* input, const std::string& path,
                 const std::string& folder, bool ppm) {
    BITMAPINFOHEADER output{};
    LRESULT result = ICDecompressGetFormat(codec, input, &output);
    if (result != ICERR_OK) {
        return Fail(path + ": the decompressor gives no output format: " + ReasonOf(result));
    }
    if (output.biBitCount != 32 || output.biCompression != BI_RGB || output.biWidth < 1 ||
        output.biHeight == 0) {
        return Fail(path + ": the output format is not a 32-bit picture");
    }
    result = ICDecompressBegin(codec, input, &output);
    if (result != ICERR_OK) {
        return Fail(path + ": the decompressor refuses to begin: " + ReasonOf(result));
    }
    int32_t width = output.biWidth;
    int32_t height = std::abs(output.biHeight);
    size_t pictureBytes = static_cast<size_t>(width) * height * 4;
    std::vector<uint8_t> pixels(std::max<size_t>(pictureBytes, output.biSizeImage), 0);
    std::vector<uint8_t> frame;
    int status = 0;
    for (int32_t n = 0; n < avi.GetFrameCount() && status == 0; ++n) {
        if (!avi.ReadFrame(n, frame)) {
            status = Fail(path + ": cannot read frame " + std::to_string(n));
            break;
        }
        input->biSizeImage = static_cast<DWORD>(frame.size());
        result = ICDecompress(codec, 0, input, frame.data(), &output, pixels.data());
        if (result != ICERR_OK) {
            status = Fail(path + ": frame " + std::to_string(n) +
                          " does not decompress: " + ReasonOf(result));
            break;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame%06d.%s", n, ppm ? "ppm" : "png");
        std::vector<uint8_t> rgb = ToRgb(output, pixels);
        bool written = ppm ? WritePpm(folder + name, width, height, rgb)
                           : pngfile::WritePng(folder + name, width, height, rgb);
        if (!written) {
            status = Fail("cannot write " + folder + name);
        }
    }
    ICDecompressEnd(codec);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    bool ppm = argc > 1 && std::strcmp(argv[1], "-ppm") == 0;
    if (argc != (ppm ? 4 : 3)) {
        std::fprintf(stderr, "usage: aviframes [-ppm] <file.avi> <folder>\n");
        return 2;
    }
    std::string path = argv[ppm ? 2 : 1];
    std::string folder = argv[ppm ? 3 : 2];

    AviReader avi;
    if (!avi.Open(path)) {
        return Fail(path + ": " + avi.GetError());
    }
    // The codec gets its own copy of the format, whose biSizeImage changes per frame.
    std::vector<uint8_t> format = avi.GetFormat();
    auto* input = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
    FOURCC handler = avi.GetHandler() != 0 ? avi.GetHandler() : input->biCompression;
    HIC codec = ICLocate(ICTYPE_VIDEO, handler, input, nullptr, ICMODE_DECOMPRESS);
    if (codec == nullptr) {
        // PV10 is ours: its decompressor is installed by codecsetup.
        if (handler == kPv10) {
            return Fail(path + ": no decompressor for PV10 video is installed; run codecsetup in the "
                        "PuppetVoice program folder to install it");
        }
        return Fail(path + ": no decompressor for this video");
    }
    int status = DecodeFrames(codec, avi, input, path, folder, ppm);
    ICClose(codec);
    return status;
}
