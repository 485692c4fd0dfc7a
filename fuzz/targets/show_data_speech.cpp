// The speech of a show: copied, opened as 16 kHz mono 16-bit PCM, read in the
// player's blocks, sought to the end and read again, then drawn as the
// thumbnail maker draws a head animation pack's waveform.
#include <memory>

#include "FuzzSupport.h"
#include "PictureHeader.h"
#include "ShowData.h"
#include "Waveform.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "speech.wav");
    ShowData show;
    if (show.CopyWaveFile(path.c_str()) != 1 || show.OpenWave() != 1) {
        return;
    }
    if (static_cast<uint64_t>(show.GetSampleCount()) * 2 > size) {
        FuzzFinding("more samples counted than the file holds");
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int block = 0; block < 64; ++block) {
            uint32_t read = 0;
            std::unique_ptr<int16_t[]> samples = show.ReadSamples(3201, read);
            if (read == 0) {
                break;
            }
            if (read > 3201) {
                FuzzFinding("a block read more bytes than asked for");
            }
        }
        show.SeekSamples(show.GetSampleCount(), 0);
    }
    DrawWaveform(show, MakePictureHeader(128, 128));
}
