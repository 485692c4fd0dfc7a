// The default show played end to end as the Project Window plays it: the
// staged head in the preview, the show's visemes in its player, the speech
// streamed through the sound device, and the stream's elapsed time as the
// player's clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "CpuPath.h"
#include "FaceModelFiles.h"
#include "HeadFrame.h"
#include "HeadView.h"
#include "PlayerTestSupport.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "SoftHeadRenderer.h"
#include "SoundStream.h"
#include "SoundTestSupport.h"
#include "SteadyTime.h"
#include "TextureImage.h"
#include "TrackReaders.h"
#include "ViewTestSupport.h"

namespace {

using playertest::SetSlot;
using viewtest::Pixels;

constexpr int kSide = 192;
const std::string kStage = PV_STAGE_DIR;
const int kWindow = 0;

std::string ElementPath(const ShowPackage& package, int32_t slot) {
    char path[kMaxPath];
    package.GetElementPath(path, sizeof path, slot, 0);
    return path;
}

// The project's head in the program's default model with its pictures.
std::unique_ptr<FaceModel> LoadHead(const ShowPackage& package) {
    std::unique_ptr<FaceModel> model(LoadTextFaceModel((kStage + "/Models/MaleHead.pvm").c_str()));
    std::string mesh = ElementPath(package, ELEM_MESH);
    if (!model || ReadBinaryFaceModel(model.get(), mesh.c_str(), 0, 0, 0) != model.get()) {
        return nullptr;
    }
    TextureImage face(ElementPath(package, ELEM_FACE_TEXTURE).c_str(), 0);
    face.MergeMask(TextureImage(ElementPath(package, ELEM_FACE_MASK).c_str(), 1));
    if (!SetSlot(*model, face, kTextureSlotFace) ||
        !SetSlot(*model, TextureImage(ElementPath(package, ELEM_TOP_TEETH).c_str(), 0),
                 kTextureSlotTopTeeth) ||
        !SetSlot(*model, TextureImage(ElementPath(package, ELEM_BOTTOM_TEETH).c_str(), 0),
                 kTextureSlotBottomTeeth)) {
        return nullptr;
    }
    return model;
}

// Show playback's rule: sample times shifted right by 4 are ms; a viseme's
// intensity grows with its length up to 63.
void QueueVisemes(const ShowData& show, FapScheduler& scheduler) {
    for (int32_t n = 0; n < show.GetVisemeCount(); ++n) {
        const VisemeCue* cue = show.GetViseme(n);
        uint32_t samples = static_cast<uint32_t>(cue->duration);
        uint32_t weighted = static_cast<uint32_t>(cue->value * 63 / 100) * samples / 1600;
        scheduler.AddViseme(cue->viseme, static_cast<int32_t>(std::min<uint32_t>(weighted, 63)),
                            static_cast<uint32_t>(cue->start) >> 4, samples >> 4);
    }
}

// The clock the show plays by: the stream's elapsed ms as show times. Each
// reading waits until the view has shown the frame of the reading before, so
// every frame the view shows pairs with the time it was drawn for.
struct ShowClock {
    SoundStream* stream = nullptr;
    std::atomic<int> shown{0};
    std::atomic<int> stops{0};
    std::mutex lock;
    std::vector<int32_t> readings;

    static int Call(int command, void* data) {
        auto* clock = static_cast<ShowClock*>(data);
        if (command == CLOCK_STOP) {
            ++clock->stops;
            return 0;
        }
        if (command != CLOCK_GET_TIME) {
            return 0;
        }
        std::lock_guard<std::mutex> guard(clock->lock);
        uint32_t start = timeGetTime();
        while (clock->shown < static_cast<int>(clock->readings.size()) &&
               timeGetTime() - start < 2000) {
            Sleep(1);
        }
        clock->readings.push_back(static_cast<int32_t>(clock->stream->GetElapsedMs()));
        return clock->readings.back();
    }
};

// The same head and visemes drawn without a player at given times.
class OfflineShow {
public:
    OfflineShow(std::unique_ptr<FaceModel> model, const ShowData& show, const char* background)
        : model_(std::move(model)) {
        QueueVisemes(show, scheduler_);
        model_->SaveVertices(1);
        SetSlot(*model_, TextureImage(background, 0), kTextureSlotBackground);
        renderer_ = std::make_unique<SoftHeadRenderer>(model_.get(), CPU_PATH_GENERIC);
        renderer_->SetPerspective(0);
        renderer_->SetSquareOrtho(0);
        renderer_->ResetCamera();
        renderer_->SetViewport(kSide, kSide, nullptr);
    }

    // Times must not fall from call to call.
    Pixels FrameAt(int32_t time) {
        scheduler_.AdvanceClock(time - static_cast<int32_t>(scheduler_.GetClock()));
        FapFrame faps{};
        scheduler_.Evaluate(faps);
        for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
            model_->SetFap(fap, faps[fap]);
        }
        model_->ApplyFaps();
        return Draw();
    }

    Pixels Neutral() {
        model_->RestoreVertices(1);
        return Draw();
    }

private:
    Pixels Draw() {
        DrawHeadFrame(*renderer_, true);
        Pixels pixels(static_cast<size_t>(kSide) * kSide);
        renderer_->ReadFrame(pixels.data());
        return viewtest::TopDown(pixels, kSide, kSide);
    }

    FapScheduler scheduler_;
    std::unique_ptr<FaceModel> model_;
    std::unique_ptr<SoftHeadRenderer> renderer_;
};

// Per frame, how many pixels of the mouth region (those the visemes ever
// change) differ from the neutral face.
std::vector<double> MouthMeasure(const std::vector<Pixels>& frames, const Pixels& neutral,
                                 const std::vector<bool>& region) {
    std::vector<double> measure;
    for (const Pixels& frame : frames) {
        int changed = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            changed += region[i] && frame[i] != neutral[i];
        }
        measure.push_back(changed);
    }
    return measure;
}

// The lag (in frames, within ±maxLag) at which b best matches a.
int BestLag(const std::vector<double>& a, const std::vector<double>& b, int maxLag) {
    auto normalise = [](std::vector<double> v) {
        double mean = 0;
        for (double x : v) mean += x;
        mean /= static_cast<double>(v.size());
        double spread = 0;
        for (double& x : v) {
            x -= mean;
            spread += x * x;
        }
        spread = std::sqrt(spread / static_cast<double>(v.size()));
        for (double& x : v) x /= spread > 0 ? spread : 1;
        return v;
    };
    std::vector<double> na = normalise(a);
    std::vector<double> nb = normalise(b);
    int best = 0;
    double bestScore = -1e9;
    const int n = static_cast<int>(na.size());
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0;
        int count = 0;
        for (int k = 0; k < n; ++k) {
            if (k + lag >= 0 && k + lag < n) {
                sum += na[k] * nb[k + lag];
                ++count;
            }
        }
        double score = count > 0 ? sum / count : -1e9;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST(ShowPlayback, TheDefaultShowSpeaksOnceWithTheMouthInTimeWithItsVisemes) {
    DiskAudio disk;
    ShowPackage package;
    ASSERT_EQ(package.ReadProject((kStage + "/Default/Male.pvx").c_str(), READ_PROJECT_ALL), 1);
    std::unique_ptr<FaceModel> model = LoadHead(package);
    ASSERT_NE(model, nullptr);
    ShowData show;
    std::string speech = ElementPath(package, ELEM_SPEECH);
    ASSERT_EQ(show.CopyWaveFile(speech.c_str()), 1);
    ASSERT_EQ(show.OpenWave(), 1);
    ASSERT_EQ(ReadVisemeTrack(ElementPath(package, ELEM_VISEME_TRACK).c_str(), show), 1);
    ASSERT_EQ(ReadActionTrack(ElementPath(package, ELEM_ACTION_TRACK).c_str(), show), 1);
    ASSERT_GT(show.GetVisemeCount(), 5);
    const ActionCue* backgroundCue = show.FindBackgroundCue(0);
    ASSERT_NE(backgroundCue, nullptr);
    char background[kMaxPath];
    ASSERT_EQ(package.FindBackgroundPath(background, sizeof background, backgroundCue->payload.text),
              1);
    const int32_t endMs = show.GetSampleCount() / 16;

    // The wave the stream plays: the speech, then half a second of zeros so
    // a device running late is not cut off.
    std::vector<uint8_t> speechData = soundtest::DataOf(soundtest::ReadFile(speech));
    std::vector<uint8_t> padded = speechData;
    padded.resize(padded.size() + 16000, 0);
    std::string wave = disk.Folder() + "/show.wav";
    ASSERT_TRUE(soundtest::WriteFile(wave, soundtest::Wave(soundtest::kPreviewFormat, padded)));

    QWidget parent;
    parent.resize(kSide, kSide);
    auto* view = new CHeadView(0, CPU_PATH_GENERIC, &parent);
    ASSERT_NE(view->GetPlayer(), nullptr);
    view->SetModel(model.get());
    view->setGeometry(0, 0, kSide, kSide);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    HeadPlayer& player = *view->GetPlayer();
    // The view's first idle frame comes before playback.
    int idleFrames = 0;
    const auto idle = QObject::connect(view, &CHeadView::frameShown, [&] { ++idleFrames; });
    ASSERT_TRUE(viewtest::RunUntil([&] { return idleFrames > 0; }, 30000))
        << "awaited the view's first frame";
    QObject::disconnect(idle);

    ShowClock clock;
    std::vector<Pixels> frames;
    // One frame a reading: the last may be shown after the player ended.
    QObject::connect(view, &CHeadView::frameShown, [&] {
        if (frames.size() < clock.readings.size()) {
            frames.push_back(viewtest::PixelsOf(view->GrabFrame()));
            ++clock.shown;
        }
    });

    SoundDevice device;
    SoundStream stream;
    ASSERT_EQ(device.Open(&kWindow, &soundtest::kPreviewFormat), 1);
    ASSERT_EQ(stream.Open(wave.c_str(), &device), 1);
    clock.stream = &stream;
    player.GetScheduler().Reset();
    player.GetMediaQueue().Reset();
    QueueVisemes(show, player.GetScheduler());
    ASSERT_EQ(player.GetMediaQueue().AddImage(background, backgroundCue->start >> 4), 1);
    ASSERT_EQ(player.SetClock(ShowClock::Call, &clock, 1), 1);
    stream.Play();
    player.Play(1, endMs - 1);

    ASSERT_TRUE(viewtest::RunUntil([&] { return !player.IsBusy(); }, 60000));
    ASSERT_TRUE(viewtest::RunUntil([&] { return !stream.IsPlaying(); }, 30000));
    stream.Close();
    device.Release();
    EXPECT_TRUE(viewtest::RunUntil([&] { return clock.stops > 0; }, 30000))
        << "awaited the clock's stop";
    EXPECT_EQ(clock.stops, 1);
    EXPECT_EQ(soundtest::FindPlays(disk.Output(), speechData, 0).size(), 1u) << "the speech once";

    // The times cover the speech, frame after frame.
    std::vector<int32_t> times;
    {
        std::lock_guard<std::mutex> guard(clock.lock);
        times.assign(clock.readings.begin(),
                     clock.readings.begin() + static_cast<std::ptrdiff_t>(frames.size()));
    }
    // A frame every 40 ms at most, from the start to the end. How far apart
    // they come is the machine's: a loaded one wakes the player's thread late,
    // and a late frame is not caught up.
    ASSERT_GT(frames.size(), 5u);
    EXPECT_LT(times.front(), endMs / 2) << "from the start, not part-way";
    EXPECT_GE(times.back(), endMs - 1);
    double step = double(times.back() - times.front()) / double(times.size() - 1);
    EXPECT_GT(step, 30.0);
    for (size_t k = 1; k < times.size(); ++k) {
        ASSERT_GE(times[k], times[k - 1]);
    }

    // The frames move the mouth as offline renders at their times do.
    OfflineShow offline(LoadHead(package), show, background);
    std::vector<Pixels> expected;
    for (int32_t t : times) {
        expected.push_back(offline.FrameAt(t));
    }
    Pixels neutral = offline.Neutral();
    std::vector<bool> region(neutral.size(), false);
    for (const Pixels& frame : expected) {
        for (size_t i = 0; i < frame.size(); ++i) {
            region[i] = region[i] || frame[i] != neutral[i];
        }
    }
    std::vector<double> shownMeasure = MouthMeasure(frames, neutral, region);
    std::vector<double> expectedMeasure = MouthMeasure(expected, neutral, region);
    double most = *std::max_element(expectedMeasure.begin(), expectedMeasure.end());
    ASSERT_GT(most, 50.0) << "the visemes open the mouth";
    int lag = BestLag(shownMeasure, expectedMeasure, 5);
    EXPECT_LE(std::abs(lag), 1) << "the mouth runs " << lag << " frames off the visemes";
}

}  // namespace

PV_QT_TEST_MAIN()
