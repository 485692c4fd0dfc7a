// An AVI file as a player opens it: its headers, its video format, then
// every frame it lists read out.
#include <vector>

#include "AviReader.h"
#include "FuzzSupport.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "input.avi");
    AviReader reader;
    if (!reader.Open(path)) {
        return;
    }
    if (reader.GetFormat().size() > AviReader::kMaxFormatSize) {
        FuzzFinding("a format larger than the reader's cap");
    }
    std::vector<uint8_t> frame;
    for (int32_t i = 0; i < reader.GetFrameCount(); ++i) {
        if (reader.ReadFrame(i, frame) && frame.size() > size) {
            FuzzFinding("a frame larger than the file");
        }
    }
    reader.ReadFrame(reader.GetFrameCount(), frame);
}
