// The decoding behind both JPEG loaders, the file and the memory form.
#pragma once

#include <cstddef>
#include <cstdint>

struct jpeg_decompress_struct;

// Where the compressed bytes come from: `setSource` puts libjpeg's source
// manager over `source`, `length` bytes (what a header may claim is bounded
// by it). A required size of 0 x 0 accepts any size within the cap.
struct JpegInput {
    void (*setSource)(jpeg_decompress_struct* cinfo, const void* source, size_t length);
    const void* source;
    size_t length;
    int32_t exactWidth;
    int32_t exactHeight;
};

// The picture's rows in a new[] buffer as LoadJpegFile describes them, or
// null; width and height are set only on success.
uint8_t* DecodeJpeg(const JpegInput& input, int32_t padRows, int32_t& width, int32_t& height);
