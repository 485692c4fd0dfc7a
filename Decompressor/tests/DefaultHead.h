// The default head of the staged content as PV10 stream data (its elements
// by tag, their package, a format header that carries it), scheduler frames
// to play, and the reference picture of a head drawn directly with the
// software head renderer in the player's frame order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FaceModelFiles.h"
#include "FapScheduler.h"
#include "HeadQuads.h"
#include "Pv10Builder.h"
#include "SoftDeviceGeneric.h"
#include "SoftHeadRenderer.h"
#include "TextureImage.h"

namespace decodertest {

using pv10::Bytes;
using Picture = std::vector<uint8_t>;  // 32-bit pixels as the renderer leaves them

inline const std::string kWork = PV_CONTENT_DIR;
inline const std::string kStage = PV_STAGE_DIR;

// The head elements by tag.
using Elements = std::map<std::string, Bytes>;

inline Elements DefaultHeadElements() {
    return {{"MESH", pv10::ReadFile(kWork + "/MaleHead.mesh")},
            {"FTXJ", pv10::ReadFile(kWork + "/Face.jpg")},
            {"MSKJ", pv10::ReadFile(kWork + "/FaceMask.jpg")},
            {"BGRJ", pv10::ReadFile(kWork + "/Background.jpg")},
            {"TTTJ", pv10::ReadFile(kStage + "/Teeth/TopTeeth.jpg")},
            {"BTTJ", pv10::ReadFile(kStage + "/Teeth/BottomTeeth.jpg")}};
}

inline Bytes Package(const Elements& elements) {
    Bytes package;
    for (const auto& [tag, data] : elements) {
        pv10::Append(package, pv10::Chunk(tag.c_str(), data));
    }
    return package;
}

// The format header of a stream of the default head.
inline Bytes DefaultHeadHeader(int32_t width, int32_t height) {
    return pv10::FormatHeader(width, height, pv10::MonoExtension(Package(DefaultHeadElements())));
}

// The head drawn straight through the renderer, as the player draws it.
class DirectHead {
public:
    // On the generic device unless another is given.
    DirectHead(const Elements& elements, int32_t width, int32_t height,
               std::unique_ptr<SoftDevice> device = std::make_unique<SoftDeviceGeneric>())
        : width_(width), height_(height) {
        auto find = [&](const char* tag) {
            auto it = elements.find(tag);
            return it == elements.end() ? Bytes{} : it->second;
        };
        Bytes mesh = find("MESH");
        model_.reset(LoadBinaryFaceModel(mesh.data(), 1, 0, static_cast<int64_t>(mesh.size())));
        if (model_ == nullptr) {
            return;
        }
        model_->SaveVertices(1);
        Bytes face = find("FTXJ"), mask = find("MSKJ");
        TextureImage faceImage(face.data(), face.size(), 0, 256, 256);
        TextureImage maskImage(mask.data(), mask.size(), 1, 256, 256);
        faceImage.MergeMask(maskImage);
        SetSlot(faceImage, kTextureSlotFace);
        struct {
            const char* tag;
            int32_t width, height;
            TextureSlot slot;
        } others[] = {{"TTTJ", 64, 16, kTextureSlotTopTeeth},
                      {"BTTJ", 64, 16, kTextureSlotBottomTeeth},
                      {"BGRJ", 256, 256, kTextureSlotBackground}};
        for (const auto& o : others) {
            Bytes data = find(o.tag);
            SetSlot(TextureImage(data.data(), data.size(), 0, o.width, o.height), o.slot);
        }
        renderer_ = std::make_unique<SoftHeadRenderer>(model_.get(), std::move(device));
        renderer_->SetPerspective(0);
        renderer_->SetSquareOrtho(0);
        renderer_->ResetCamera();
        renderer_->SetViewport(width, height, nullptr);
    }

    bool Loaded() const { return renderer_ != nullptr; }

    Picture Draw(const FapFrame& faps) {
        Picture picture(static_cast<size_t>(width_) * height_ * 4);
        Draw(faps, picture.data());
        return picture;
    }

    // Into width x height 32-bit pixels. FAPs 1 and 2 are selectors and are
    // not applied.
    void Draw(const FapFrame& faps, void* pixels) {
        for (int32_t fap = 0; fap < kFapCount; ++fap) {
            model_->SetFap(fap, fap < 2 ? 0 : faps[fap]);
        }
        model_->ApplyFaps();
        SoftHeadRenderer& r = *renderer_;
        r.BeginFrame();
        r.EnableDepthTest(0);
        for (const FaceTriangle& t : BackgroundQuad) {
            r.DrawTriangle(t, 255, 255, 255, kTextureSlotBackground);
        }
        r.ApplyHeadTransform();
        r.EnableDepthTest(1);
        r.DrawModel();
        r.EnableBlend(1);
        for (const FaceTriangle& t : OverlayQuad) {
            r.DrawTriangle(t, 255, 255, 255, kTextureSlotFace);
        }
        r.EnableBlend(0);
        r.EndFrame();
        r.ReadFrame(pixels);
    }

    FaceModel& Model() { return *model_; }

private:
    void SetSlot(const TextureImage& image, TextureSlot slot) {
        int32_t w = 0, h = 0;
        image.GetSize(w, h);
        if (image.IsLoaded()) {
            model_->SetTexture(image.GetPixels(), w, h, slot);
        }
    }

    int32_t width_, height_;
    std::unique_ptr<FaceModel> model_;
    std::unique_ptr<SoftHeadRenderer> renderer_;
};

// `count` frames of a scheduler playing visemes, expressions, blinks and
// head motions, 40 ms apart.
inline std::vector<FapFrame> SchedulerFrames(int32_t count) {
    FapScheduler scheduler(kBuiltInFapTables);
    for (int32_t i = 0; i < 10; ++i) {
        scheduler.AddViseme(1 + i % 14, 63, static_cast<uint32_t>(i * 200), 200);
    }
    scheduler.AddExpression(1, 63, 0, 1000);
    scheduler.AddExpression(6, 50, 1000, 1000);
    scheduler.AddBlink(1, 63, 600, 160);
    scheduler.AddHeadMotion(20, -40, 10, 0, 800);
    scheduler.AddHeadMotion(-10, 30, 0, 800, 1200);
    std::vector<FapFrame> frames(count);
    for (FapFrame& frame : frames) {
        scheduler.Evaluate(frame);
        scheduler.AdvanceClock(40);
    }
    return frames;
}

}  // namespace decodertest
