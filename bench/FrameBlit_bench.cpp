// The preview's copy of a 640 x 480 frame from the player's bottom-up DIB
// into the window's front image, rows turned over, against one plain copy of
// the same bytes. The blit's overhead is the ratio of the two rows.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>
#include <memory>
#include <vector>

#include "DibSection.h"
#include "FrameBlit.h"
#include "MemoryDC.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::unique_ptr<DibSection> MakeFrame() {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    auto dib = DibSection::Create(header);
    auto* bits = static_cast<uint32_t*>(dib->GetBits());
    for (int i = 0; i < kWidth * kHeight; ++i) {
        bits[i] = 0xFF000000u | static_cast<uint32_t>(i);
    }
    return dib;
}

void BM_BlitIntoFrontImage(benchmark::State& state) {
    auto dib = MakeFrame();
    MemoryDC dc;
    dc.SelectBitmap(dib.get());
    QImage front(kWidth, kHeight, QImage::Format_RGB32);
    const QRect client(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        BlitFrame(dc, front, client);
        benchmark::DoNotOptimize(front.constBits());
        benchmark::ClobberMemory();
    }
    dc.SelectBitmap(nullptr);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BlitIntoFrontImage);

void BM_PlainCopy(benchmark::State& state) {
    auto dib = MakeFrame();
    std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        std::memcpy(target.data(), dib->GetBits(), target.size() * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_PlainCopy);

}  // namespace
