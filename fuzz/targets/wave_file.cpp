// A PCM wave read as the players read one: its format, then its data chunk
// to the end in blocks.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "WaveFile.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "input.wav");
    std::unique_ptr<RiffFile> file;
    std::unique_ptr<WaveFormat> format;
    RiffChunk riff;
    if (WaveOpenForRead(path.c_str(), file, format, riff) != 0) {
        return;
    }
    RiffChunk dataChunk;
    if (WaveSeekToData(*file, dataChunk, riff) != 0) {
        return;
    }
    std::vector<uint8_t> block(3200);
    uint32_t total = 0;
    for (;;) {
        uint32_t read = 0;
        if (WaveReadData(*file, static_cast<uint32_t>(block.size()), block.data(), dataChunk,
                         read) != 0 ||
            read == 0) {
            break;
        }
        total += read;
        if (total > size) {
            FuzzFinding("more wave data read than the file holds");
        }
    }
}
