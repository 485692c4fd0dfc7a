// A JPEG held in memory, of any size up to the cap, with padded rows; the
// caller then reads every row.
#include <memory>

#include "FuzzSupport.h"
#include "JpegLoader.h"

PV_FUZZ_TARGET(data, size) {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> rows = LoadJpegFromMemory(data, size, 1, width, height);
    if (!rows) {
        return;
    }
    if (width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide) {
        FuzzFinding("a decoded picture has a size outside the cap");
    }
    size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < rowBytes * static_cast<size_t>(height); ++i) {
        sum = sum + rows[i];
    }
}
