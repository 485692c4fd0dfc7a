// A still of a face model, rendered off-screen with the generic rasterizer
// whatever processor path the program runs the players on, so a thumbnail
// comes out the same on every machine. The model's lock is the caller's.
#pragma once

#include <cstdint>
#include <memory>

#include "BitmapInfo.h"
#include "FaceModel.h"

// The background quad, the head and the overlay quad at the header's size
// (a 32-bit picture), with the projection fitted to its aspect and the
// standard camera. 1 with a new buffer of the header's image size in
// `pixels`, 0 (pixels untouched) when the header is not a 32-bit picture or
// no renderer can be made.
int32_t RenderHeadStill(FaceModel& model, const BITMAPINFOHEADER& header, std::unique_ptr<uint8_t[]>& pixels);

// Renders a still of width x height (each at least 1) and writes it as a BMP.
// 0 when it cannot be rendered, or written: then `writeError`, when given,
// holds the system's error of the write.
int32_t WriteHeadStillBmp(FaceModel& model, int32_t width, int32_t height, const char* bmpPath,
                          int* writeError = nullptr);
