// What the OpenGL renderer tests share: the default head with its pictures,
// a renderer drawing into a DIB of a memory DC, the software renderer's frame
// of the same head, their difference, and PNG pictures of both side by side.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GlHeadRenderer.h"
#include "HeadFrame.h"
#include "MemoryDC.h"
#include "PlayerTestSupport.h"
#include "PngFile.h"

namespace gltest {

using playertest::Pixels;

// The default head with its face, teeth and background pictures.
inline std::unique_ptr<FaceModel> MakeStagedHead() {
    std::unique_ptr<FaceModel> model = playertest::MakeHead();
    if (model && !playertest::SetSlot(*model, *playertest::Decode(PaintBackground(), 0),
                                      kTextureSlotBackground)) {
        return nullptr;
    }
    return model;
}

// The scheduler's frame at time `at` of a show filled by fill, into the model.
template <class Fill>
void PoseAt(FaceModel& model, Fill fill, int32_t at) {
    if (!model.IsAtSavedPose(1)) {
        model.SaveVertices(1);  // the neutral pose deformations start from
    }
    FapScheduler scheduler;
    fill(scheduler);
    scheduler.AdvanceClock(at);
    FapFrame faps{};
    scheduler.Evaluate(faps);
    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        model.SetFap(fap, faps[fap]);
    }
    model.ApplyFaps();
}

inline std::unique_ptr<DibSection> MakeDib(int32_t width, int32_t height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return DibSection::Create(header);
}

// A GlHeadRenderer in bitmap mode set up as the player sets up its renderer,
// drawing straight into a DIB.
class BitmapRenderer {
public:
    BitmapRenderer(FaceModel* model, int32_t width, int32_t height)
        : width_(width), height_(height), dib_(MakeDib(width, height)) {
        dc_.SelectBitmap(dib_.get());
        initResult_ = renderer_.Init(&dc_, model, 1, 32);
        renderer_.SetPolygonMode(GlHeadRenderer::kTextured);
        renderer_.SetPerspective(0);
        renderer_.SetSquareOrtho(0);
        renderer_.ResetCamera();
        renderer_.Resize(width, height);
    }
    ~BitmapRenderer() {
        renderer_.Release();
        dc_.SelectBitmap(nullptr);
    }

    // One head frame, read back from the DIB.
    Pixels Draw(bool withQuads = true) {
        renderer_.BeginFrame();
        DrawHeadFrameSteps(renderer_, withQuads);
        renderer_.EndFrame(0);
        return Bits();
    }
    Pixels Bits() const {
        const auto* bits = static_cast<const uint32_t*>(dib_->GetBits());
        return Pixels(bits, bits + static_cast<size_t>(width_) * height_);
    }

    GlHeadRenderer& Renderer() { return renderer_; }
    MemoryDC& DC() { return dc_; }
    int32_t InitResult() const { return initResult_; }

private:
    int32_t width_;
    int32_t height_;
    std::unique_ptr<DibSection> dib_;
    MemoryDC dc_;
    GlHeadRenderer renderer_;
    int32_t initResult_ = 0;
};

// The software renderer's frame of the same head, set up the same way.
inline Pixels SoftFrame(FaceModel* model, int32_t width, int32_t height) {
    SoftHeadRenderer renderer(model, CPU_PATH_GENERIC);
    renderer.SetPerspective(0);
    renderer.SetSquareOrtho(0);
    renderer.ResetCamera();
    Pixels pixels(static_cast<size_t>(width) * height);
    renderer.SetViewport(width, height, pixels.data());
    DrawHeadFrame(renderer, true);
    return pixels;
}

struct Difference {
    double mean = 0.0;        // mean absolute difference per colour channel
    double beyondShare = 0.0;  // share of pixels with a channel off by more than the bound
};

// Blue, green and red only: alpha is not shown.
inline Difference Compare(const Pixels& a, const Pixels& b, int bound) {
    Difference d;
    if (a.size() != b.size() || a.empty()) {
        d.mean = d.beyondShare = 1e9;
        return d;
    }
    double sum = 0.0;
    size_t beyond = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int diff = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                static_cast<int>((b[i] >> shift) & 0xFF));
            sum += diff;
            worst = std::max(worst, diff);
        }
        beyond += worst > bound ? 1 : 0;
    }
    d.mean = sum / (3.0 * a.size());
    d.beyondShare = static_cast<double>(beyond) / a.size();
    return d;
}

// Bottom-up frames side by side, left to right, as a PNG under the build
// tree's glrender/ folder; the path written.
inline std::string SaveSideBySide(const std::string& name, int32_t width, int32_t height,
                                  const std::vector<const Pixels*>& frames) {
    const int32_t total = width * static_cast<int32_t>(frames.size());
    std::vector<uint8_t> rgb(static_cast<size_t>(total) * height * 3);
    for (size_t f = 0; f < frames.size(); ++f) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t p = (*frames[f])[static_cast<size_t>(height - 1 - y) * width + x];
                uint8_t* out = &rgb[(static_cast<size_t>(y) * total + f * width + x) * 3];
                out[0] = static_cast<uint8_t>(p >> 16);
                out[1] = static_cast<uint8_t>(p >> 8);
                out[2] = static_cast<uint8_t>(p);
            }
        }
    }
    std::filesystem::path dir = std::filesystem::path(PV_BINARY_DIR) / "glrender";
    std::filesystem::create_directories(dir);
    std::string path = (dir / (name + ".png")).string();
    std::ofstream(path, std::ios::binary) << pngfile::EncodePng(total, height, rgb);
    return path;
}

}  // namespace gltest
