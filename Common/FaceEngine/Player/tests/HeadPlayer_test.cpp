// The head player as its view meets it: a real player thread, a render lock,
// a memory DC whose DIB the test copies after every frame-done, and the
// default head. Frames are checked against an offline render of the same
// show at the same times.
#include "HeadPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "AllocationLimit.h"
#include "JpegWriter.h"

#include "PlayerTestSupport.h"
#include "SteadyTime.h"

namespace playertest {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;  // bytes blue, green, red, alpha

// Visemes, an expression, a blink and a head motion within five seconds.
void FillShow(FapScheduler& scheduler) {
    scheduler.AddViseme(3, 63, 200, 400);
    scheduler.AddViseme(10, 50, 700, 300);
    scheduler.AddViseme(5, 63, 1200, 600);
    scheduler.AddExpression(1, 63, 500, 2500);
    scheduler.AddBlink(1, 63, 1800, 250);
    scheduler.AddHeadMotion(20, 40, 10, 2200, 1200);
    scheduler.AddHeadMotion(0, 0, 0, 3600, 800);
}

void FillNothing(FapScheduler&) {}

void FillShortShow(FapScheduler& scheduler) {
    scheduler.AddViseme(7, 63, 0, 300);
    scheduler.AddBlink(1, 40, 100, 120);
}

TEST_F(PlayerTest, EveryFrameEqualsAnOfflineRenderUntilTheEndTime) {
    StartPlayer();
    FillShow(player_->GetScheduler());
    std::vector<PlayedFrame> frames = PlayLockStep(1, 4999);

    // The first frame whose clock is 4999 or more ends playback and is drawn.
    ASSERT_EQ(frames.size(), 5000u / HeadPlayer::kFrameMs + 1);
    EXPECT_EQ(frames.back().time, 5000);
    EXPECT_EQ(clock_.stops.load(), 1);

    OfflinePlayer offline(FillShow, kWidth, kHeight);
    std::set<Pixels> distinct;
    for (const PlayedFrame& frame : frames) {
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        ASSERT_TRUE(frame.pixels == offline.FrameAt(frame.time)) << "frame at " << frame.time;
        distinct.insert(frame.pixels);
    }
    // The show moves the head: most frames differ from the one before.
    EXPECT_GT(distinct.size(), frames.size() / 2);
}

TEST_F(PlayerTest, ArmedPlaybackEndsAtTheEndTimeOrWhenTheSchedulerRunsDry) {
    struct Case {
        const char* name;
        void (*fill)(FapScheduler&);
        int32_t endTime;
        int32_t lastTime;  // -1: the first frame whose evaluation finds no further events
    };
    const Case cases[] = {
        {"empty scheduler", FillNothing, 0, 0},
        {"short show", FillShortShow, 0, -1},
        {"end time on a frame", FillShortShow, 120, 120},
        {"end time between frames", FillNothing, 121, 160},
    };
    StartPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_.stops = 0;
        c.fill(player_->GetScheduler());
        std::vector<PlayedFrame> frames = PlayLockStep(1, c.endTime);
        ASSERT_FALSE(frames.empty());
        OfflinePlayer offline(c.fill, kWidth, kHeight);
        for (size_t k = 0; k < frames.size(); ++k) {
            int32_t more = -1;
            EXPECT_TRUE(frames[k].pixels == offline.FrameAt(frames[k].time, &more))
                << "frame " << k << " of " << frames.size() << " at " << frames[k].time;
            if (c.lastTime < 0) {
                EXPECT_EQ(more, k + 1 < frames.size() ? 1 : 0) << "frame " << k;
            }
        }
        if (c.lastTime >= 0) {
            EXPECT_EQ(frames.back().time, c.lastTime);
        } else {
            EXPECT_GT(frames.size(), 2u);
        }
        EXPECT_EQ(clock_.stops.load(), 1);
    }
}

TEST_F(PlayerTest, UnarmedPlaybackRunsUntilStopAndRestoresTheNeutralPose) {
    StartPlayer();
    SetPlainTexture(*model_, kTextureSlotBackground, kRed);
    FaceModel& model = *model_;
    std::vector<PlayedFrame> empty = PlayLockStep(0, 0, 12, [&](size_t) {
        EXPECT_EQ(player_->IsBusy(), 1);
        ModelLock guard(model);
        EXPECT_EQ(model.IsAnimating(), 1);
    });
    EXPECT_EQ(empty.size(), 12u);  // an empty scheduler does not end it
    EXPECT_EQ(player_->IsBusy(), 0);
    EXPECT_EQ(clock_.stops.load(), 1);

    player_->GetScheduler().AddViseme(3, 63, 0, 5000);
    player_->GetScheduler().AddHeadMotion(30, 30, 0, 0, 200);
    bool deformed = false;
    PlayLockStep(0, 0, 8, [&](size_t) {
        ModelLock guard(model);
        deformed = deformed || PoseOf(model) != neutral_;
        // The clock stays while playing.
        EXPECT_EQ(player_->SetClock(nullptr, nullptr, 0), 0);
    });
    EXPECT_TRUE(deformed);
    EXPECT_EQ(model.IsAnimating(), 0);
    EXPECT_TRUE(PoseOf(model) == neutral_);
    EXPECT_TRUE(SlotIsClear(model, kTextureSlotBackground));
    EXPECT_EQ(player_->SetClock(LockStepClock::Read, &clock_, 1), 1);
}

// A show that leaves the head turned: at its end, by itself or by Stop, the
// head faces the front again.
TEST_F(PlayerTest, TheHeadFacesTheFrontAgainAtTheEndOfAShow) {
    StartPlayer();
    const struct {
        const char* name;
        int32_t armEnd;
        size_t maxFrames;
    } endings[] = {{"by itself", 1, 1000}, {"by Stop", 0, 12}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        player_->GetScheduler().AddHeadMotion(20, 40, 10, 0, 200);
        bool turned = false;
        PlayLockStep(ending.armEnd, 0, ending.maxFrames, [&](size_t) {
            ModelLock guard(*model_);
            Vec3f angles;
            model_->GetHeadRotation(angles);
            turned = turned || angles.x != 0 || angles.y != 0;
        });
        EXPECT_TRUE(turned);
        ModelLock guard(*model_);
        Vec3f angles;
        model_->GetHeadRotation(angles);
        EXPECT_EQ(angles.x, 0.0f);
        EXPECT_EQ(angles.y, 0.0f);
        EXPECT_EQ(angles.z, 0.0f);
        EXPECT_TRUE(PoseOf(*model_) == neutral_);
    }
}

TEST_F(PlayerTest, DuePicturesShowAFrameApartAndWrongSizesAreSkipped) {
    StartPlayer();
    const std::string data = PV_TEST_DATA_DIR "/data/";
    MediaQueue& media = player_->GetMediaQueue();
    media.AddImage((data + "red_256.jpg").c_str(), 0);
    media.AddImage((data + "blue_256.jpg").c_str(), 0);
    media.AddImage((data + "green_128.jpg").c_str(), 40);
    std::vector<PlayedFrame> frames = PlayLockStep(0, 0, 4);
    ASSERT_EQ(frames.size(), 4u);

    // The lower left corner shows the background: the mask hides the face
    // picture there.
    const char* expected[] = {"red", "blue", "blue", "blue"};
    for (size_t k = 0; k < frames.size(); ++k) {
        uint32_t corner = frames[k].pixels[0];
        int32_t red = (corner >> 16) & 0xFF;
        int32_t green = (corner >> 8) & 0xFF;
        int32_t blue = corner & 0xFF;
        std::string seen = red > 200 && green < 40 && blue < 40   ? "red"
                           : blue > 200 && red < 40 && green < 40 ? "blue"
                                                                  : "other";
        EXPECT_EQ(seen, expected[k]) << "frame " << k << " corner " << std::hex << corner;
    }
}

// A background of another size is refused by its header: the player never
// asks for the memory its pixels would take.
TEST_F(PlayerTest, AnOversizedBackgroundIsRefusedBeforeItIsDecoded) {
    StartPlayer();
    std::string folder = (std::filesystem::temp_directory_path() / "pvplayerXXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string picture = folder + "/huge.jpg";
    RgbImage huge(2048, 2048);
    std::fill(huge.rgb.begin(), huge.rgb.end(), 0x40);
    ASSERT_TRUE(WriteJpeg(picture, huge));
    SetPlainTexture(*model_, kTextureSlotBackground, kRed);
    {
        ScopedAllocationLimit limit(size_t{4} << 20);  // far below its 12 MiB of rows
        player_->LoadBackground(picture.c_str());
        EXPECT_EQ(limit.Refused(), 0u) << "the picture was decoded";
    }
    const auto* texels = reinterpret_cast<const uint32_t*>(model_->GetTexture(kTextureSlotBackground));
    EXPECT_EQ(texels[0], kRed) << "the background stays";
    std::filesystem::remove_all(folder);
}

TEST_F(PlayerTest, ResizeTakesEffectInTheNextFrameWithinTheSideLimits) {
    StartPlayer();
    std::vector<PlayedFrame> frames = PlayLockStep(0, 0, 4, [&](size_t k) {
        if (k == 1) {
            player_->Resize(100, 80);
        }
    });
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1].width, kWidth);
    EXPECT_EQ(frames[2].width, 100);
    EXPECT_EQ(frames[2].height, 80);
    OfflinePlayer offline(FillNothing, 100, 80);
    EXPECT_TRUE(frames[2].pixels == offline.FrameAt(frames[2].time));

    struct Case {
        int32_t width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {{0, 0, 1, 1}, {9000, 10, 8192, 10}, {-4, 9000, 1, 8192}, {7, 3, 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        player_->Resize(c.width, c.height);
        player_->GetFrameDoneEvent().Reset();
        player_->RequestRepaint();
        ASSERT_TRUE(player_->GetFrameDoneEvent().Wait(kWaitMs));
        PlayedFrame frame = CopySurface();
        EXPECT_EQ(frame.width, c.expectedWidth);
        EXPECT_EQ(frame.height, c.expectedHeight);
        // Copies: the packed header's fields bind to no reference.
        const BITMAPINFOHEADER& h = frame.header;
        EXPECT_EQ(uint32_t{h.biSize}, 40u);
        EXPECT_EQ(int32_t{h.biHeight}, c.expectedHeight);  // positive: bottom-up
        EXPECT_EQ(uint32_t{h.biPlanes}, 1u);
        EXPECT_EQ(uint32_t{h.biBitCount}, 32u);
        EXPECT_EQ(uint32_t{h.biCompression}, BI_RGB);
        EXPECT_EQ(uint32_t{h.biSizeImage},
                  static_cast<uint32_t>(c.expectedWidth * c.expectedHeight * 4));
        EXPECT_EQ(int32_t{h.biXPelsPerMeter}, 100);
        EXPECT_EQ(int32_t{h.biYPelsPerMeter}, 100);
    }
}

// A free-running clock: base + 40 ms per reading. With a player it calls the
// player back from the player thread at the third reading.
struct CallingClock {
    HeadPlayer* player = nullptr;
    uint32_t base = 0;
    std::atomic<int32_t> readings{0};
    Event stopped{true, false};

    static int Read(int command, void* data) {
        auto* clock = static_cast<CallingClock*>(data);
        if (command == CLOCK_STOP) {
            clock->stopped.Set();
            return 0;
        }
        int32_t reading = ++clock->readings;
        if (clock->player != nullptr && reading == 3) {
            clock->player->Play(0, 0);  // refused on the player thread
            clock->player->SetModel(nullptr);
            clock->player->Stop();  // only sets stop
        }
        return static_cast<int>(clock->base +
                                static_cast<uint32_t>(reading) * HeadPlayer::kFrameMs);
    }
};

TEST_F(PlayerTest, StopFromTheClockEndsPlaybackWithoutHanging) {
    StartPlayer();
    CallingClock clock;
    clock.player = player_.get();
    ASSERT_EQ(player_->SetClock(CallingClock::Read, &clock, 1), 1);
    player_->Play(0, 0);
    ASSERT_TRUE(clock.stopped.Wait(kWaitMs));
    player_->Stop();
    EXPECT_EQ(clock.readings.load(), 3);
    // The model stayed: the end of playback found it and restored it.
    EXPECT_EQ(model_->IsAnimating(), 0);
    EXPECT_TRUE(PoseOf(*model_) == neutral_);
}

TEST_F(PlayerTest, EndTimeCountsFromTheClockValueAtTheStart) {
    StartPlayer();
    CallingClock clock;
    clock.base = 0x7FFFFFFFu - 100;  // the raw values wrap past the int range
    ASSERT_EQ(player_->SetClock(CallingClock::Read, &clock, 0), 1);
    player_->Play(1, 200);
    ASSERT_TRUE(clock.stopped.Wait(kWaitMs));
    player_->Stop();
    // The start reading, then frames at show times 40 to 200.
    EXPECT_EQ(clock.readings.load(), 6);
}

TEST_F(PlayerTest, WithoutAModelPlayDoesNothingAndIdleFramesAreClearedOnly) {
    StartPlayer(0, false);
    player_->Play(0, 0);
    EXPECT_EQ(player_->IsBusy(), 0);
    player_->GetFrameDoneEvent().Reset();
    player_->RequestRepaint();
    ASSERT_TRUE(player_->GetFrameDoneEvent().Wait(kWaitMs));
    PlayedFrame frame = CopySurface();

    SoftHeadRenderer bare(nullptr, CPU_PATH_GENERIC);
    bare.SetViewport(kWidth, kHeight, nullptr);
    bare.BeginFrame();
    bare.EndFrame();
    Pixels cleared(static_cast<size_t>(kWidth) * kHeight);
    bare.ReadFrame(cleared.data());
    EXPECT_TRUE(frame.pixels == cleared);
    // Unasked, the idle view is redrawn once a second.
    EXPECT_TRUE(player_->GetFrameDoneEvent().Wait(3 * HeadPlayer::kIdleRedrawMs));
}

TEST_F(PlayerTest, QuitDuringPlaybackNeitherStopsTheClockNorRestoresThePose) {
    StartPlayer();
    player_->GetScheduler().AddViseme(3, 63, 0, 400);
    player_->Play(0, 0);
    player_->GetFrameDoneEvent().Reset();
    // Up to the viseme's midpoint; it lasts a few frames more than that.
    for (int frame = 0; frame < 6; ++frame) {
        clock_.step.Set();
        ASSERT_TRUE(player_->GetFrameDoneEvent().Wait(kWaitMs));
    }
    clock_.release.Set();
    player_.reset();
    EXPECT_EQ(clock_.stops.load(), 0);
    EXPECT_EQ(model_->IsAnimating(), 1);
    EXPECT_FALSE(PoseOf(*model_) == neutral_);
    EXPECT_EQ(dc_.GetSelectedBitmap(), nullptr);  // the DIB went back out of the DC
}

TEST_F(PlayerTest, OpenGLModeWithoutItsRendererDrawsNothing) {
    StartPlayer(1);
    player_->Play(1, 0);
    clock_.release.Set();
    player_->Stop();
    player_->RequestRepaint();
    player_->Stop();
    EXPECT_EQ(dc_.GetSelectedBitmap(), nullptr);
    EXPECT_FALSE(player_->GetFrameDoneEvent().IsSet());
}

// A Stop from a second thread returns once the playback it found has
// stopped, however a Play on another thread races it: the Play's own stop
// and restart neither lose it nor make it wait for the new playback.
TEST_F(PlayerTest, AStopFromASecondThreadReturnsWhateverAPlayStarts) {
    StartPlayer();
    clock_.release.Set();
    for (int trial = 0; trial < 200; ++trial) {
        player_->Play(0, 0);  // runs until stopped
        std::atomic<bool> go{false};
        std::promise<void> stopped;
        std::future<void> done = stopped.get_future();
        std::thread stopper([&] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            player_->Stop();
            stopped.set_value();
        });
        go = true;
        player_->Play(0, 0);
        const bool returned = done.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready;
        if (!returned) {
            player_->Stop();  // lets the lost Stop return, so the thread can be joined
        }
        stopper.join();
        ASSERT_TRUE(returned) << "trial " << trial << ": the Stop waited for the next playback";
    }
    player_->Stop();
    EXPECT_FALSE(player_->IsBusy());
}

// A player whose thread is slow to start (its renderer takes a while) is
// asked to play and stop before the thread first waits: Stop returns only
// once that playback has run and stopped its clock, never while the thread
// is still on its way in.
std::unique_ptr<PlayerGlRenderer> SlowNoRenderer(DeviceContext*, FaceModel*, int32_t) {
    Sleep(300);
    return nullptr;
}

TEST_F(PlayerTest, PlayBeforeTheThreadFirstWaitsStaysBusyUntilItsStop) {
    const PlayerGlRendererFactory old = GetPlayerGlRendererFactory();
    SetPlayerGlRendererFactory(SlowNoRenderer);
    clock_.release.Set();
    player_ = std::make_unique<HeadPlayer>(&renderLock_, &dc_, 1, 32, CPU_PATH_GENERIC, LockStepClock::Read,
                                           &clock_, 1);
    player_->SetModel(model_.get());
    player_->Play(0, 0);
    EXPECT_TRUE(player_->IsBusy());
    player_->Stop();
    EXPECT_EQ(clock_.stops.load(), 1) << "Stop returned before the playback ended";
    EXPECT_FALSE(player_->IsBusy());
    SetPlayerGlRendererFactory(old);
}

}  // namespace
}  // namespace playertest
