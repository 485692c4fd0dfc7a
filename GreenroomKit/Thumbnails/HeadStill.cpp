/*
 * Draws a face model into a memory picture and can save it as a BMP. WriteHeadStillBmp makes the
 * header, has RenderHeadStill fill a buffer of that size and hands both to WriteBmpFile. The
 * caller's pointer is replaced only after the frame has been read back.
 */
#include "HeadStill.h"

#include <new>

#include "BmpFile.h"
#include "CpuPath.h"
#include "HeadFrame.h"
#include "PictureHeader.h"
#include "SoftHeadRenderer.h"

int32_t RenderHeadStill(FaceModel& model, const BITMAPINFOHEADER& header, std::unique_ptr<uint8_t[]>& pixels) {
    const uint32_t bytes = PictureBytes(header);
    if (bytes == 0) return 0;
    SoftHeadRenderer renderer(&model, CPU_PATH_GENERIC);
    // nothrow turns a failed allocation into the 0 return below, and the closing () zeroes the
    // buffer.
    std::unique_ptr<uint8_t[]> frame(new (std::nothrow) uint8_t[bytes]());
    if (renderer.GetDevice() == nullptr || !frame) return 0;

    renderer.SetPerspective(0);
    renderer.SetSquareOrtho(0);
    renderer.ResetCamera();
    renderer.SetViewport(header.biWidth, header.biHeight, nullptr);
    renderer.SetModel(&model);
    renderer.ResetCamera();
    DrawHeadFrame(renderer, true);
    renderer.ReadFrame(frame.get());
    pixels = std::move(frame);
    return 1;
}

int32_t WriteHeadStillBmp(FaceModel& model, int32_t width, int32_t height, const char* bmpPath, int* writeError) {
    const BITMAPINFOHEADER header = MakePictureHeader(width, height);
    std::unique_ptr<uint8_t[]> pixels;
    if (!RenderHeadStill(model, header, pixels)) return 0;
    return WriteBmpFile(bmpPath, header, pixels.get(), writeError);
}
