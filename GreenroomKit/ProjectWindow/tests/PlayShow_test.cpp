// Playing a show as the Project Window does: the events a 10-s show and a
// selection of it queue, the temporary wave read back by sox, and playback
// through SDL's disk driver into the preview of the default head, stopped
// and played again; the three tests on the player's own clock.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CpuPath.h"
#include "DiskAudio.h"
#include "FaceModelFiles.h"
#include "HeadView.h"
#include "QtTestApp.h"
#include "ScratchFolder.h"
#include "ShowClock.h"
#include "ShowFileFormat.h"
#include "ShowPlayback.h"
#include "ShowSchedule.h"
#include "TemporaryWave.h"
#include "ProjectWindowHarness.h"
#include "ResourceIds.h"
#include "ThumbnailMakers.h"
#include "SoundTestSupport.h"
#include "ViewTestSupport.h"

namespace {

const std::string kDefault = std::string(PV_STAGE_DIR) + "/Default/";

struct Event {
    char kind;  // e expression, v viseme, b blink, h head motion, i image, c clip
    int32_t id, intensity;
    uint32_t start, duration;
    std::string path;
    int32_t yaw = 0, roll = 0;  // head motions; id holds the pitch
    bool operator==(const Event&) const = default;
};

class RecordingSink : public ShowEventSink {
public:
    void AddExpression(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) override {
        events.push_back({'e', id, intensity, start, duration, {}});
    }
    void AddViseme(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) override {
        events.push_back({'v', id, intensity, start, duration, {}});
    }
    void AddBlink(int32_t state, int32_t intensity, uint32_t start, uint32_t duration) override {
        events.push_back({'b', state, intensity, start, duration, {}});
    }
    void AddHeadMotion(int32_t pitch, int32_t yaw, int32_t roll, uint32_t start, uint32_t duration) override {
        events.push_back({'h', pitch, 0, start, duration, {}, yaw, roll});
    }
    void AddImage(const char* path, int32_t time) override {
        events.push_back({'i', 0, 0, static_cast<uint32_t>(time), 0, path});
    }
    void AddSoundClip(const char* path, int32_t volume, int32_t start, int32_t length) override {
        events.push_back({'c', 0, volume, static_cast<uint32_t>(start), static_cast<uint32_t>(length), path});
    }
    std::vector<Event> Of(char kind) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    std::vector<Event> events;
};

class RecordingMessages : public MessageSink {
public:
    void ShowMessage(int32_t stringId, const std::vector<std::string>&) override { ids.push_back(stringId); }
    void ShowFileError(FileErrorCause, const std::string&) override {}
    std::vector<int32_t> ids;
};

// The show's window: only counts the repaints the player thread asks for.
class CountingTarget : public RepaintTarget {
public:
    void RequestRepaint() override { ++requests; }
    std::atomic<int> requests{0};
};

std::string Sox(const ScratchFolder& folder, const char* name, const char* seconds) {
    const std::string path = folder.Path(name);
    const std::string command =
        std::string("sox -n -r 16000 -c 1 -b 16 ") + path + " synth " + seconds + " sine 300 vol 0.5";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
}

// What sox reads of a wave: "rate channels bits samples".
std::string SoxInfo(const ScratchFolder& folder, const std::string& wave) {
    const std::string info = folder.Path("info.txt");
    std::string command;
    for (const char* field : {"-r", "-c", "-b", "-s"})
        command += std::string(command.empty() ? "" : " && ") + "sox --i " + field + " " + wave + " >> " + info;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(info);
    std::string out, word;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    std::remove(info.c_str());
    return out;
}

void AddViseme(ShowData& show, int32_t start, int32_t duration, uint16_t viseme, int32_t value) {
    const int32_t n = show.GetVisemeCount();
    ASSERT_EQ(show.SetVisemeCount(n + 1), 1);
    VisemeCue& cue = *show.GetViseme(n);
    std::memset(&cue, 0, sizeof cue);
    cue.start = start;
    cue.end = start + duration;
    cue.duration = duration;
    cue.viseme = viseme;
    cue.value = value;
}

// A 10-s show: an expression of 50 percent, visemes of 3,200 and 800 samples
// at value 100 and one near the end, backgrounds at 1 s and 5 s (the second
// naming no picture), a clip at 9 s.
class TenSecondShow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(show.CopyWaveFile(Sox(folder, "speech.wav", "10").c_str()), 1);
        ASSERT_EQ(show.OpenWave(), 1);
        show.CloseWave();
        ASSERT_EQ(show.SetExpressionCount(1), 1);
        *show.GetExpression(0) = ExpressionCue{16000, 48000, 32000, 2, "", 50};
        AddViseme(show, 32000, 3200, 5, 100);
        AddViseme(show, 80000, 800, 7, 100);
        AddViseme(show, 150000, 1600, 9, 50);
        ASSERT_EQ(show.SetActionType1Count(2), 1);
        const char* names[] = {"sky", "nowhere"};
        for (int32_t i = 0; i < 2; ++i) {
            ActionCue& cue = *show.GetActionCue(i);
            std::memset(&cue, 0, sizeof cue);
            cue.start = 16000 + i * 64000;
            cue.end = cue.start + 16000;
            cue.duration = 16000;
            cue.type = ACTION_BACKGROUND;
            std::strcpy(cue.payload.text, names[i]);
        }
        ASSERT_EQ(show.SetSoundClipCount(1), 1);
        SoundClipCue& clip = *show.GetSoundClip(0);
        std::memset(&clip, 0, sizeof clip);
        clip = {144000, 160000, 16000, 0, "", 80};
        std::strcpy(clip.name, "bell");

        sky = folder.Path("sky.jpg");
        std::ofstream(sky) << "picture";
        ASSERT_EQ(package.AddBackground(sky.c_str(), false), 1);
        bell = Sox(folder, "bell.wav", "1");
        ASSERT_EQ(package.AddAudioClip(bell.c_str(), false), 1);
    }

    ScratchFolder folder;
    ShowData show;
    ShowPackage package;
    std::string sky, bell;
};

TEST_F(TenSecondShow, WholeShowQueuesEveryCueWithItsIntensityAndBlinksWithinTheRange) {
    const PlayRange range = ShowPlayRange(show);
    EXPECT_EQ(range.startMs, 0u);
    EXPECT_EQ(range.endMs, 10000u);  // played to end time 9,999
    RecordingSink sink;
    QueueShowEvents(show, package, range, sink);

    const auto expressions = sink.Of('e');
    ASSERT_EQ(expressions.size(), 1u);
    EXPECT_EQ(expressions[0].intensity, 31);
    EXPECT_EQ(expressions[0].start, 1000u);
    EXPECT_EQ(expressions[0].duration, 2000u);
    const auto visemes = sink.Of('v');
    ASSERT_EQ(visemes.size(), 3u);
    EXPECT_EQ(visemes[0].intensity, 63);  // 126, capped
    EXPECT_EQ(visemes[0].start, 2000u);
    EXPECT_EQ(visemes[0].duration, 200u);
    EXPECT_EQ(visemes[1].intensity, 31);
    EXPECT_EQ(visemes[2].intensity, 31);  // 100 ms at value 50

    const auto blinks = sink.Of('b');
    ASSERT_GE(blinks.size(), 6u);
    ASSERT_EQ(blinks.size() % 2, 0u);
    uint32_t previous = 0;
    for (size_t i = 0; i < blinks.size(); i += 2) {
        EXPECT_EQ(blinks[i].id, 1);
        EXPECT_EQ(blinks[i + 1].id, 0);
        EXPECT_EQ(blinks[i].duration, 180u);
        EXPECT_EQ(blinks[i + 1].start, blinks[i].start + 180);
        EXPECT_GE(blinks[i].start, previous + 400);
        EXPECT_LE(blinks[i].start, previous + 2500);
        previous = blinks[i].start;
    }
    EXPECT_LE(blinks[blinks.size() - 2].start, 9639u);
    EXPECT_LE(blinks.back().start + blinks.back().duration, 9999u);

    const auto images = sink.Of('i');
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].path, sky);
    EXPECT_EQ(images[0].start, 1000u);
    EXPECT_EQ(images[1].path, "");  // no picture: the background is cleared
    const auto clips = sink.Of('c');
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].path, bell);
    EXPECT_EQ(clips[0].intensity, 80);
    EXPECT_EQ(clips[0].start, 9000u);
}

// Track values a crafted pack may hold, at the ends of 32 bits, give the
// scheduler intensities within 0 to 63, never a product that overflows.
TEST_F(TenSecondShow, CueValuesAtTheEndsOfTheirRangeGiveIntensitiesWithinTheScale) {
    const struct {
        int32_t value;
        int32_t viseme;      // of the first viseme, 3,200 samples long
        int32_t expression;  // as the expression's percentage
    } cases[] = {
        {INT32_MAX, 63, 63}, {INT32_MIN, 0, 0}, {-1, 0, 0}, {50, 62, 31}, {25, 30, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        show.GetViseme(0)->value = c.value;
        show.GetExpression(0)->intensity = c.value;
        RecordingSink sink;
        QueueShowEvents(show, package, ShowPlayRange(show), sink);
        ASSERT_FALSE(sink.Of('v').empty());
        ASSERT_FALSE(sink.Of('e').empty());
        EXPECT_EQ(sink.Of('v')[0].intensity, c.viseme);
        EXPECT_EQ(sink.Of('e')[0].intensity, c.expression);
    }
}

TEST_F(TenSecondShow, SelectionKeepsOnlyCuesWithinItButEveryClip) {
    show.SetPlayRange(48000, 96000);  // 3 s to 6 s
    const PlayRange range = ShowPlayRange(show);
    EXPECT_EQ(range.startMs, 3000u);
    EXPECT_EQ(range.endMs, 6000u);
    RecordingSink sink;
    QueueShowEvents(show, package, range, sink);
    EXPECT_EQ(sink.Of('e').size(), 1u);  // ends at 3 s: still overlapping
    ASSERT_EQ(sink.Of('v').size(), 1u);
    EXPECT_EQ(sink.Of('v')[0].start, 5000u);
    ASSERT_EQ(sink.Of('i').size(), 1u);
    EXPECT_EQ(sink.Of('i')[0].start, 5000u);
    EXPECT_EQ(sink.Of('c').size(), 1u);
    for (const Event& b : sink.Of('b')) {
        EXPECT_GE(b.start, 3400u);
        EXPECT_LT(b.start + b.duration, 6000u);
    }
}

TEST_F(TenSecondShow, TemporaryWaveHoldsTheSelectionAndTheClipMixedIn) {
    MediaQueue media;
    show.SetPlayRange(128000, 160000);  // 8 s to 10 s; the clip comes in at 9 s
    const PlayRange range = ShowPlayRange(show);
    ASSERT_EQ(media.AddSoundClip(bell.c_str(), 100, 9000, 1000), 1);
    const std::string out = folder.Path("mix.wav");
    ASSERT_EQ(MakeTemporaryWave(show, media, PreviewWaveFormat(), range.startMs, range.endMs, out.c_str()), 1);

    EXPECT_EQ(SoxInfo(folder, out), "16000 1 16 32000");

    // The first second is the speech alone at half weight; the clip changes
    // the second.
    const std::vector<uint8_t> mix = soundtest::DataOf(soundtest::ReadFile(out));
    const std::vector<uint8_t> speech = soundtest::DataOf(soundtest::ReadFile(folder.Path("speech.wav")));
    ASSERT_EQ(mix.size(), 64000u);
    auto sample = [](const std::vector<uint8_t>& d, size_t i) {
        return static_cast<int16_t>(d[2 * i] | (d[2 * i + 1] << 8));
    };
    for (size_t i = 0; i < 16000; i += 397) EXPECT_EQ(sample(mix, i), sample(speech, 128000 + i) * 50 / 100);
    int differ = 0;
    for (size_t i = 16000; i < 32000; ++i) differ += sample(mix, i) != sample(speech, 128000 + i) * 50 / 100;
    EXPECT_GT(differ, 8000);
}

TEST_F(TenSecondShow, RangesWithoutLengthAreEmpty) {
    show.SetPlayRange(1008, 1020);  // a selection within one millisecond
    EXPECT_TRUE(ShowPlayRange(show).IsEmpty());
    show.SetPlayRange(0, 0);
    EXPECT_FALSE(ShowPlayRange(show).IsEmpty());
}

// The program's default model with the default pack's head and face picture,
// as the program loads it (without the picture the head renders black).
std::unique_ptr<FaceModel> LoadDefaultHead(ShowPackage& head) {
    char mesh[kMaxPath] = "";
    std::unique_ptr<FaceModel> model(LoadTextFaceModel((std::string(PV_STAGE_DIR) + "/Models/MaleHead.pvm").c_str()));
    if (!model || head.ReadPack((kDefault + "Male.hdx").c_str(), 1) != 1) return nullptr;
    head.GetElementPath(mesh, sizeof mesh, ELEM_MESH, 0);
    if (ReadBinaryFaceModel(model.get(), mesh, 0, 0, 0) != model.get() || SetFaceTextureFromPackage(head, *model) != 1)
        return nullptr;
    return model;
}

// The preview of the default head, its player and a playback of the show.
class Preview : public TenSecondShow {
protected:
    void SetUp() override {
        TestApp();
        TenSecondShow::SetUp();
        model = LoadDefaultHead(head);
        ASSERT_TRUE(model);
        parent = std::make_unique<QWidget>();
        view = new CHeadView(0, CPU_PATH_GENERIC, parent.get());
        ASSERT_NE(view->GetPlayer(), nullptr);
        view->GetPlayer()->GetReadyEvent().Wait(kWaitInfinite);
        view->SetModel(model.get());
        view->setGeometry(0, 0, 96, 96);
        parent->resize(96, 96);
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
        ASSERT_EQ(playback.Create(), 1);
    }
    void TearDown() override {
        if (view) view->SetModel(nullptr);
    }

    ShowPackage head;
    std::unique_ptr<FaceModel> model;
    std::unique_ptr<QWidget> parent;
    CHeadView* view = nullptr;
    RecordingMessages messages;
    CShowPlayback playback{&messages};
    const int window = 0;
};

TEST_F(Preview, PlaysTheMixOnceWithFramesStopsAndPlaysAgain) {
    DiskAudio disk;
    HeadPlayer& player = *view->GetPlayer();
    show.SetPlayRange(0, 40000);  // 2.5 s: the expression and a viseme
    CountingTarget target;
    show.SetRepaintTarget(&target);
    playback.Play(&window, model.get(), &show, &package, &player);
    ASSERT_TRUE(player.IsBusy());
    std::vector<QImage> frames;
    QObject::connect(view, &CHeadView::frameShown, [&] { frames.push_back(view->GrabFrame()); });
    // Idle again once the clock's stop has released the device: the output is whole.
    ASSERT_TRUE(viewtest::RunUntil([&] { return !player.IsBusy(); }, 30000));
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_EQ(playback.GetStream()->GetBufferBytes(), 0u) << "closed at the end";
    EXPECT_EQ(show.GetPlayPosition(), 0);
    EXPECT_GT(target.requests.load(), 5) << "the window follows the play position";
    const std::vector<uint8_t> wave = soundtest::DataOf(soundtest::ReadFile(playback.GetTemporaryWavePath()));
    ASSERT_EQ(wave.size(), 80000u);
    EXPECT_EQ(soundtest::FindPlays(disk.Output(), wave, 0).size(), 1u) << "the mix once between silence";
    // The preview shows frames while it plays.
    ASSERT_GT(frames.size(), 5u);

    // The whole show, stopped early: the stream closes and the position
    // goes back to the start; then it plays again.
    show.SetPlayRange(0, 0);
    playback.Play(&window, model.get(), &show, &package, &player);
    ASSERT_TRUE(player.IsBusy());
    EXPECT_TRUE(viewtest::RunUntil([&] { return show.GetPlayPosition() > 0; }, 30000))
        << "awaited the play position past the start";
    CShowPlayback::Stop(&player);
    EXPECT_FALSE(player.IsBusy());
    EXPECT_EQ(playback.GetStream()->GetBufferBytes(), 0u);
    EXPECT_EQ(show.GetPlayPosition(), 0);
    playback.Play(&window, model.get(), &show, &package, &player);
    EXPECT_TRUE(player.IsBusy());
    CShowPlayback::Stop(&player);
    show.SetRepaintTarget(nullptr);
}

// A play range shorter than one refill of the sound stream is heard once.
TEST_F(Preview, AShortRangeIsHeardOnce) {
    DiskAudio disk;
    HeadPlayer& player = *view->GetPlayer();
    show.SetPlayRange(16000, 16480);  // 30 ms at 1 s
    playback.Play(&window, model.get(), &show, &package, &player);
    ASSERT_TRUE(player.IsBusy());
    ASSERT_TRUE(viewtest::RunUntil([&] { return !player.IsBusy(); }, 30000));
    const std::vector<uint8_t> wave = soundtest::DataOf(soundtest::ReadFile(playback.GetTemporaryWavePath()));
    ASSERT_EQ(wave.size(), 960u);
    EXPECT_EQ(soundtest::FindPlays(disk.Output(), wave, 0).size(), 1u);
}

TEST_F(Preview, NothingPlaysForAnEmptyRangeOrUnmetPreconditions) {
    DiskAudio disk;
    HeadPlayer& player = *view->GetPlayer();
    show.SetPlayRange(1008, 1020);
    playback.Play(&window, model.get(), &show, &package, &player);
    EXPECT_FALSE(player.IsBusy());
    show.SetPlayRange(0, 0);
    playback.Play(&window, nullptr, &show, &package, &player);
    playback.Play(&window, model.get(), &show, nullptr, &player);
    playback.Play(&window, model.get(), nullptr, &package, &player);
    EXPECT_FALSE(player.IsBusy());
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(Preview, WithoutASoundDriverEveryPlayWarnsOnceAndNothingPlays) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    HeadPlayer& player = *view->GetPlayer();
    for (size_t click = 1; click <= 2; ++click) {
        playback.Play(&window, model.get(), &show, &package, &player);
        EXPECT_FALSE(player.IsBusy());
        EXPECT_EQ(messages.ids, std::vector<int32_t>(click, IDS_SOUND_DEVICE_FAILED));
    }
    unsetenv("SDL_AUDIODRIVER");
}

// What each test button schedules, entry by entry.
TEST(TestSequences, ScheduleTheirVisemesBlinksAndHeadMotions) {
    const struct {
        TestSequence test;
        std::vector<Event> events;
    } cases[] = {
        {TestSequence::Speech, {{'v', 10, 31, 100, 500, {}}, {'v', 0, 31, 600, 500, {}}}},
        {TestSequence::Blink, {{'b', 1, 63, 100, 500, {}}, {'b', 0, 63, 600, 500, {}}}},
        {TestSequence::HeadMotion,
         {{'h', 40, 0, 100, 500, {}, 0, 0},
          {'h', -40, 0, 600, 500, {}, 0, 0},
          {'h', 0, 0, 1100, 500, {}, 0, 0},
          {'h', 0, 0, 1600, 500, {}, 40, 0},
          {'h', 0, 0, 2100, 500, {}, -40, 0},
          {'h', 0, 0, 2600, 500, {}, 0, 0}}},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        QueueTestSequence(c.test, sink);
        EXPECT_TRUE(sink.events == c.events) << static_cast<int>(c.test);
    }
}

TEST_F(Preview, TestsRunOnThePlayersOwnClockAndEndByThemselves) {
    HeadPlayer& player = *view->GetPlayer();
    using Test = void (*)(HeadPlayer*);
    const Test tests[] = {CShowPlayback::SpeechTest, CShowPlayback::BlinkTest, CShowPlayback::HeadMotionTest};
    for (Test test : tests) {
        test(&player);
        EXPECT_TRUE(player.IsBusy());
        EXPECT_TRUE(viewtest::RunUntil([&] { return !player.IsBusy(); }, 20000));
    }
}

// Playback as the user starts it: the Project Window's own toolbar buttons.
class ProjectWindowPlay : public TenSecondShow {
protected:
    void SetUp() override {
        TenSecondShow::SetUp();
        window = std::make_unique<ProjectWindowHarness>();
        ASSERT_TRUE(window->created && window->exposed);
        model = LoadDefaultHead(head);
        ASSERT_TRUE(model);
        window->bar->SetModel(model.get());
        window->bar->SetShowData(&show);
        window->bar->SetShowPackage(&package);
        view = window->Dialog().GetPreview();
        player = view->GetPlayer();
    }
    void TearDown() override { window.reset(); }

    bool Enabled(UINT id) {
        window->IdleUpdate();
        return window->Action(id)->isEnabled();
    }

    ShowPackage head;
    std::unique_ptr<FaceModel> model;
    std::unique_ptr<ProjectWindowHarness> window;
    CHeadView* view = nullptr;
    HeadPlayer* player = nullptr;
};

TEST_F(ProjectWindowPlay, PlayButtonPlaysTheMixOnceWithMovingFramesAndStopEndsIt) {
    // The pictures took the model and the speech.
    EXPECT_TRUE(window->Dialog().GetHeadPicture()->HasPicture());
    EXPECT_TRUE(window->Dialog().GetWavePicture()->HasPicture());
    DiskAudio disk;
    show.SetPlayRange(0, 40000);  // 2.5 s: the expression, a viseme, blinks
    std::vector<QImage> frames;
    QObject::connect(view, &CHeadView::frameShown, [&] {
        if (player->IsBusy()) frames.push_back(view->GrabFrame());
    });
    window->Press(ID_PLAY);
    ASSERT_TRUE(player->IsBusy());
    EXPECT_FALSE(Enabled(ID_SPEECH_TEST)) << "the tests wait for the player";
    EXPECT_TRUE(window->Action(ID_PLAY)->isChecked());
    // Idle again once the clock's stop has released the device: the output is whole.
    ASSERT_TRUE(viewtest::RunUntil([&] { return !player->IsBusy(); }, 30000));
    // The buttons follow the end by themselves, no input needed.
    EXPECT_TRUE(viewtest::RunUntil(
        [&] { return !window->Action(ID_PLAY)->isChecked() && window->Action(ID_SPEECH_TEST)->isEnabled(); }, 30000))
        << "Play stayed pressed or the tests grey after the show ended";

    const std::string wave = window->Dialog().GetPlayback().GetTemporaryWavePath();
    EXPECT_EQ(SoxInfo(folder, wave), "16000 1 16 40000");
    const std::vector<uint8_t> data = soundtest::DataOf(soundtest::ReadFile(wave));
    EXPECT_EQ(soundtest::FindPlays(disk.Output(), data, 0).size(), 1u) << "the mix once between silence";

    // The face moves: most frames differ from the first, and none is black.
    // (A loaded machine shows fewer of them: late frames are not caught up.)
    ASSERT_GT(frames.size(), 5u);
    size_t moved = 0;
    for (const QImage& frame : frames) {
        moved += frame != frames.front();
        EXPECT_NE(frame.pixel(frame.width() / 2, frame.height() / 2) & 0xFFFFFF, 0u) << "the head is drawn";
    }
    EXPECT_GT(moved, frames.size() / 2);

    // The whole show, stopped by its button, then played again.
    show.SetPlayRange(0, 0);
    window->Press(ID_PLAY);
    ASSERT_TRUE(player->IsBusy());
    EXPECT_TRUE(viewtest::RunUntil([&] { return show.GetPlayPosition() > 0; }, 30000))
        << "awaited the play position past the start";
    window->Press(ID_STOP);
    EXPECT_FALSE(player->IsBusy());
    EXPECT_EQ(window->Dialog().GetPlayback().GetStream()->GetBufferBytes(), 0u) << "closed";
    EXPECT_EQ(show.GetPlayPosition(), 0);
    window->Press(ID_PLAY);
    EXPECT_TRUE(player->IsBusy());
    window->Press(ID_STOP);
    EXPECT_FALSE(player->IsBusy());
}

TEST_F(ProjectWindowPlay, WithoutASoundDriverEveryClickWarnsOnceAndNothingPlays) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    for (int click = 0; click < 2; ++click) {
        const std::vector<QString> boxes = WatchBoxes([&] { window->Press(ID_PLAY); });
        EXPECT_EQ(boxes, std::vector<QString>{AfxLoadString(IDS_SOUND_DEVICE_FAILED)});
        EXPECT_FALSE(player->IsBusy());
    }
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(AfxLoadString(IDS_SOUND_DEVICE_FAILED).isEmpty());
}

TEST_F(ProjectWindowPlay, TestButtonsRunOnThePlayersClockAndEndByThemselves) {
    for (UINT test : {ID_SPEECH_TEST, ID_BLINK_TEST, ID_HEAD_MOTION_TEST}) {
        ASSERT_TRUE(Enabled(test));
        window->Press(test);
        EXPECT_TRUE(player->IsBusy());
        EXPECT_FALSE(Enabled(test));
        EXPECT_TRUE(viewtest::RunUntil([&] { return !player->IsBusy(); }, 20000)) << test;
        EXPECT_TRUE(viewtest::RunUntil([&] { return window->Action(test)->isEnabled(); }, 20000))
            << test << " stayed grey after its end";
    }
}

}  // namespace
