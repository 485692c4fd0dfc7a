/*
 * Draws speech as a waveform and can save it as a BMP. DrawWaveform opens the speech, clears a new
 * picture, draws the centre line and then one vertical line per column through WaveCanvas, which
 * turns drawing coordinates into bottom-up memory rows. Once opened, the speech is closed on each
 * return path, so the same show can be drawn again.
 */
#include "Waveform.h"

#include <algorithm>
#include <cstring>

#include "BmpFile.h"
#include "PictureHeader.h"

namespace {

// Pixels in drawing coordinates (y down from the top) on a bottom-up picture.
class WaveCanvas {
public:
    explicit WaveCanvas(DibSection& picture)
        : bits_(static_cast<uint8_t*>(picture.GetBits())), width_(picture.GetWidth()),
          height_(picture.GetHeight()) {}

    void Plot(int32_t x, int32_t y) {
        if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
        // Rows are stored bottom-up: in a picture 40 high, y = 0 is memory row 39.
        uint8_t* p = bits_ + (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
        p[0] = kWaveformBlue;
        p[1] = kWaveformGreen;
        p[2] = kWaveformRed;
        p[3] = 0;
    }
    // As a pen line: the end point is not drawn.
    void HorizontalLine(int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x) Plot(x, y);
    }
    // With y0 equal to y1 nothing is drawn, so a silent column shows only the centre line.
    void VerticalLine(int32_t x, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) Plot(x, y);
    }

private:
    uint8_t* bits_;
    int32_t width_, height_;
};

}  // namespace

std::unique_ptr<DibSection> DrawWaveform(ShowData& show, const BITMAPINFOHEADER& header, void** bits) {
    if (!show.OpenWave()) return nullptr;
    std::unique_ptr<DibSection> picture = PictureBytes(header) ? DibSection::Create(header) : nullptr;
    if (!picture) {
        show.CloseWave();
        return nullptr;
    }
    std::memset(picture->GetBits(), 0, picture->GetHeader().biSizeImage);  // black
    WaveCanvas canvas(*picture);
    const int32_t width = picture->GetWidth();
    const int32_t height = picture->GetHeight();
    const int32_t centre = height / 2;
    const int32_t half = height / 2;
    canvas.HorizontalLine(centre, 0, width);

    const WaveFormat& format = show.GetWaveFormat();
    uint32_t read = 0;
    std::unique_ptr<int16_t[]> samples = show.ReadSamples(format.avgBytesPerSec * kWaveformSeconds, read);
    if (samples) {
        const uint32_t limit = format.samplesPerSec * kWaveformSeconds;
        // The block holds what was read; past it nothing can raise a column.
        const uint32_t held = read / 2;
        const uint32_t count = static_cast<uint32_t>(std::max(show.GetSampleCount(), 0));
        const uint32_t perColumn = limit / static_cast<uint32_t>(width);
        // Looks at no more than 64 samples a column. At 16 kHz and width 100 a column is 160000 /
        // 100 = 1600 samples and the stride 26, so 62 are read.
        const uint32_t stride = perColumn / 64 + 1;
        for (int32_t x = 0; x < width; ++x) {
            const uint64_t first = uint64_t{static_cast<uint32_t>(x)} * perColumn;
            // Speech shorter than ten seconds leaves the columns to its right with the centre line
            // alone.
            if (first >= count || first >= limit) break;
            int32_t high = 0, low = 0;
            const uint64_t end = std::min<uint64_t>(first + perColumn, held);
            for (uint64_t s = first; s < end; s += stride) {
                high = std::max<int32_t>(high, samples[s]);
                low = std::min<int32_t>(low, samples[s]);
            }
            // At height 40 full scale gives (32767 * 20) >> 15 = 19 and (-32768 * 20) >> 15 = -20,
            // a line from y = 1 to 39.
            canvas.VerticalLine(x, centre - ((high * half) >> 15), centre - ((low * half) >> 15));
        }
    }
    show.CloseWave();
    if (bits) *bits = picture->GetBits();
    return picture;
}

int32_t WriteWaveformBmp(ShowData& show, int32_t width, int32_t height, const char* bmpPath, int* writeError) {
    const BITMAPINFOHEADER header = MakePictureHeader(width, height);
    std::unique_ptr<DibSection> picture = DrawWaveform(show, header);
    if (!picture) return 0;
    return WriteBmpFile(bmpPath, picture->GetHeader(), picture->GetBits(), writeError);
}
