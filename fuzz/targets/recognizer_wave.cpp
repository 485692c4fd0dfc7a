// The recognizer's own wave reader, as a recognition reads its input: the
// header, the format and data size, then the data in blocks from the start,
// and once more at offsets at and beyond the data's end.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "WaveFile.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "input.wav");
    WaveFile wave;
    if (wave.Open(path.c_str()) != 0) {
        if (wave.IsOpen()) {
            FuzzFinding("a refused wave left open");
        }
        return;
    }
    WaveFileFormat format;
    uint32_t dataSize = 0;
    if (wave.GetFormat(&format) != 0 || wave.GetDataSize(&dataSize) != 0) {
        FuzzFinding("an open wave without its format or size");
    }
    std::vector<uint8_t> block(4096);
    uint32_t total = 0;
    for (uint32_t offset = 0;; offset += static_cast<uint32_t>(block.size())) {
        uint32_t read = 0;
        if (wave.Read(block.data(), offset, static_cast<uint32_t>(block.size()), &read) != 0 ||
            read == 0) {
            break;
        }
        if (read > block.size()) {
            FuzzFinding("more bytes read than asked");
        }
        total += read;
        if (total > size || total > dataSize) {
            FuzzFinding("more wave data read than the file or its data chunk holds");
        }
        if (offset > UINT32_MAX - block.size()) {
            break;
        }
    }
    for (uint32_t offset : {dataSize, dataSize + 1, UINT32_MAX}) {
        if (offset < dataSize) {
            continue;  // dataSize + 1 wrapped
        }
        uint32_t read = 1;
        if (wave.Read(block.data(), offset, 16, &read) != 0 || read != 0) {
            FuzzFinding("data read at or beyond the end of the data chunk");
        }
    }
    wave.Close();
}
