// What the player tests share: the default head with its painted pictures,
// a clock that steps in lock with the test, a player fixture that copies
// every frame out of the DIB, and an offline render of the same frames.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "CpuPath.h"
#include "Event.h"
#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "FaceModelWriter.h"
#include "FapScheduler.h"
#include "HeadFrame.h"
#include "HeadMesh.h"
#include "HeadPictures.h"
#include "HeadPlayer.h"
#include "MemoryDC.h"
#include "SoftHeadRenderer.h"
#include "TextureImage.h"

namespace playertest {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr uint32_t kWaitMs = 30000;  // for a frame that must come: only a hang reaches it

using Pixels = std::vector<uint32_t>;  // bottom-up, bytes blue, green, red, alpha

inline bool SetSlot(FaceModel& model, const TextureImage& image, TextureSlot slot) {
    int32_t width = 0;
    int32_t height = 0;
    image.GetSize(width, height);
    return image.IsLoaded() && model.SetTexture(image.GetPixels(), width, height, slot) == 1;
}

inline std::unique_ptr<TextureImage> Decode(const RgbImage& picture, int32_t alphaMode) {
    std::vector<uint8_t> jpeg = EncodeJpeg(picture);
    return std::make_unique<TextureImage>(jpeg.data(), jpeg.size(), alphaMode);
}

// The default head with its face (the mask as alpha) and teeth pictures, as
// a head definition loads it; no pose saved yet.
inline std::unique_ptr<FaceModel> MakeHead() {
    static const std::vector<uint8_t> bytes = EncodeBinaryFaceModel(BuildHeadMesh());
    std::unique_ptr<FaceModel> model(
        LoadBinaryFaceModel(bytes.data(), 1, 0, static_cast<int64_t>(bytes.size())));
    if (!model) {
        return nullptr;
    }
    auto face = Decode(PaintFace(), 0);
    face->MergeMask(*Decode(PaintFaceMask(), 1));
    if (!SetSlot(*model, *face, kTextureSlotFace) ||
        !SetSlot(*model, *Decode(PaintTeeth(true), 0), kTextureSlotTopTeeth) ||
        !SetSlot(*model, *Decode(PaintTeeth(false), 0), kTextureSlotBottomTeeth)) {
        return nullptr;
    }
    return model;
}

inline void SetPlainTexture(FaceModel& model, TextureSlot slot, uint32_t texel) {
    std::vector<uint32_t> texels(256 * 256, texel);
    model.SetTexture(texels.data(), 256, 256, slot);
}

inline bool SlotIsClear(const FaceModel& model, TextureSlot slot) {
    const uint8_t* texels = model.GetTexture(slot);
    for (size_t i = 0; i < 256 * 256 * 4; ++i) {
        if (texels[i] != 0) {
            return false;
        }
    }
    return true;
}

inline std::vector<Vec3f> PoseOf(const FaceModel& model) {
    std::vector<Vec3f> pose(static_cast<size_t>(model.GetVertexCount()));
    for (int32_t n = 0; n < model.GetVertexCount(); ++n) {
        model.GetVertex(n, pose[static_cast<size_t>(n)]);
    }
    return pose;
}

// Hands out show times 0, 40, 80, ..., each only once the test has released
// the clock (after copying the frame before). CLOCK_STOP waits the same way,
// so the redraw after the last frame cannot overwrite it before the copy.
// Release lets it run free, so a player can always be ended.
struct LockStepClock {
    Event step{false, false};
    Event release{true, false};
    std::atomic<int32_t> readings{0};
    std::atomic<int32_t> stops{0};

    static int Read(int command, void* data) {
        auto* clock = static_cast<LockStepClock*>(data);
        if (command != CLOCK_GET_TIME && command != CLOCK_STOP) {
            return 0;
        }
        WaitAny({&clock->step, &clock->release}, kWaitInfinite);
        if (command == CLOCK_STOP) {
            ++clock->stops;
            return 0;
        }
        return clock->readings++ * static_cast<int32_t>(HeadPlayer::kFrameMs);
    }
};

struct PlayedFrame {
    int32_t time = 0;
    int32_t width = 0;
    int32_t height = 0;
    BITMAPINFOHEADER header{};
    Pixels pixels;
};

// The default head in a player that draws kWidth x kHeight frames by the
// lock-step clock, show times without offset.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_ = MakeHead();
        ASSERT_NE(model_, nullptr);
        neutral_ = PoseOf(*model_);
    }

    void TearDown() override {
        clock_.release.Set();
        player_.reset();
    }

    void StartPlayer(int32_t useOpenGL = 0, bool withModel = true) {
        player_ = std::make_unique<HeadPlayer>(&renderLock_, &dc_, useOpenGL, 32, CPU_PATH_GENERIC,
                                               LockStepClock::Read, &clock_, 1);
        ASSERT_TRUE(player_->GetReadyEvent().Wait(kWaitMs));
        // The thread's first wait draws at once: nothing is drawn from now
        // on unless asked for, or after a second of idling.
        if (!useOpenGL) {
            ASSERT_TRUE(player_->GetFrameDoneEvent().Wait(kWaitMs));
        }
        if (withModel) {
            player_->SetModel(model_.get());
        }
        player_->Resize(kWidth, kHeight);
    }

    // The surface as the view's blit would copy it, under the render lock.
    PlayedFrame CopySurface() {
        std::lock_guard<std::recursive_mutex> guard(renderLock_);
        PlayedFrame frame;
        const DibSection* dib = dc_.GetSelectedBitmap();
        if (dib != nullptr) {
            frame.header = dib->GetHeader();
            frame.width = dib->GetWidth();
            frame.height = dib->GetHeight();
            const auto* bits = static_cast<const uint32_t*>(dib->GetBits());
            frame.pixels.assign(bits, bits + static_cast<size_t>(frame.width) * frame.height);
        }
        return frame;
    }

    // Plays in lock step and copies every frame drawn. Ends when playback
    // ends by itself, or after maxFrames frames by Stop. afterFrame runs
    // after each copy while the thread waits for its next show time.
    std::vector<PlayedFrame> PlayLockStep(
        int32_t armEnd, int32_t endTime, size_t maxFrames = 1000,
        const std::function<void(size_t)>& afterFrame = [](size_t) {}) {
        std::vector<PlayedFrame> frames;
        clock_.step.Reset();
        clock_.readings = 0;  // the player is idle: nobody reads the clock
        player_->Play(armEnd, endTime);
        player_->GetFrameDoneEvent().Reset();
        clock_.step.Set();
        for (;;) {
            if (!player_->GetFrameDoneEvent().Wait(kWaitMs)) {
                ADD_FAILURE() << "no frame after " << frames.size();
                break;
            }
            // A frame without a new clock reading is an idle redraw: one
            // from before the start while the player is busy, else the one
            // after the end.
            if (static_cast<size_t>(clock_.readings.load()) == frames.size()) {
                if (player_->IsBusy()) {
                    continue;
                }
                break;
            }
            frames.push_back(CopySurface());
            frames.back().time = static_cast<int32_t>((frames.size() - 1) * HeadPlayer::kFrameMs);
            afterFrame(frames.size() - 1);
            clock_.step.Set();
            if (frames.size() == maxFrames) {
                // Free, so the stop need not wait for a step.
                clock_.release.Set();
                player_->Stop();
                clock_.release.Reset();
                break;
            }
        }
        return frames;
    }

    std::recursive_mutex renderLock_;
    MemoryDC dc_;
    LockStepClock clock_;
    std::unique_ptr<FaceModel> model_;
    std::vector<Vec3f> neutral_;
    std::unique_ptr<HeadPlayer> player_;  // last: ended before what it borrows
};

// The player's frames drawn again without a player: the same head and show,
// evaluated at the same times, rendered by a bare software head renderer.
class OfflinePlayer {
public:
    OfflinePlayer(const std::function<void(FapScheduler&)>& fillShow, int32_t width, int32_t height)
        : model_(MakeHead()), width_(width), height_(height) {
        fillShow(scheduler_);
        model_->SaveVertices(1);
        std::vector<uint32_t> clear(256 * 256, 0);
        model_->SetTexture(clear.data(), 256, 256, kTextureSlotBackground);
        renderer_ = std::make_unique<SoftHeadRenderer>(model_.get(), CPU_PATH_GENERIC);
        renderer_->SetPerspective(0);
        renderer_->SetSquareOrtho(0);
        renderer_->ResetCamera();
        renderer_->SetViewport(width, height, nullptr);
    }

    // Evaluates at time (times must rise from call to call, as the player's
    // do); the evaluation's result (1: further events) goes to moreEvents.
    Pixels FrameAt(int32_t time, int32_t* moreEvents = nullptr) {
        scheduler_.AdvanceClock(time - static_cast<int32_t>(scheduler_.GetClock()));
        FapFrame faps{};
        int32_t more = scheduler_.Evaluate(faps);
        if (moreEvents != nullptr) {
            *moreEvents = more;
        }
        for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
            model_->SetFap(fap, faps[fap]);
        }
        model_->ApplyFaps();
        DrawHeadFrame(*renderer_, true);
        Pixels pixels(static_cast<size_t>(width_) * height_);
        renderer_->ReadFrame(pixels.data());
        return pixels;
    }

private:
    FapScheduler scheduler_;
    std::unique_ptr<FaceModel> model_;
    std::unique_ptr<SoftHeadRenderer> renderer_;
    int32_t width_;
    int32_t height_;
};

}  // namespace playertest
