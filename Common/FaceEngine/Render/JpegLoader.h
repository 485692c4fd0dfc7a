// Baseline JPEG decoding into packed blue, green, red rows.
//
// Only 8-bit, three-component YCbCr, non-progressive pictures are accepted,
// and a picture on which libjpeg warned (a cut-off or corrupt file) is
// refused. Every call keeps its state on the stack, so threads may decode at
// the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Largest width or height accepted. Every picture of a show is 256 x 256 or
// smaller; the cap keeps a forged header from asking for gigabytes.
constexpr int32_t kMaxJpegSide = 4096;

// Decodes the JPEG file at `path`. Returns width x height pixels of 3 bytes
// (blue, green, red), rows top to bottom; with padRows non-zero each row is
// rounded up to a multiple of 4 bytes (padding zeroed). Returns null, with
// width and height 0, when the file cannot be read or is refused. With
// exactWidth and exactHeight above 0, a picture of any other size is refused
// as soon as its header is read, before anything is allocated.
//
// Arithmetic-coded pictures are refused, and so is a header that claims more
// 8 x 8 blocks than the file's bytes could code (each Huffman-coded block
// takes at least two bits), so what a picture may allocate stays in
// proportion to its size on disk or in memory.
std::unique_ptr<uint8_t[]> LoadJpegFile(const char* path, int32_t padRows, int32_t& width,
                                        int32_t& height, int32_t exactWidth = 0,
                                        int32_t exactHeight = 0);

// The same for a JPEG held in memory. Running out of data reads as an EOI
// marker, so a cut-off picture ends early (and is refused by its warning).
std::unique_ptr<uint8_t[]> LoadJpegFromMemory(const uint8_t* data, size_t length, int32_t padRows,
                                              int32_t& width, int32_t& height,
                                              int32_t exactWidth = 0, int32_t exactHeight = 0);
